/*
 * Shows a print as pictures in a dialog with a button bar. The constructor builds the bar and two
 * page frames, then draws through Rebuild, which asks for the page count, and Show, which asks for
 * the pictures. The paging, zoom and page-mode buttons all end in Show, which brings pictures,
 * frames and button states in line with the fields. Buttons are found again by object name, so
 * Show needs the next, previous and pages buttons to exist.
 */
#include "platform/ui/print_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Multiplied by the zoom level, so the three sizes are drawn at 96, 192 and 288 dots per inch.
constexpr int kPreviewDpi = 96;
constexpr int kMaxZoom = 3;

} // namespace

CPreviewWnd::CPreviewWnd(QWidget* parent, const PreviewCaptions& captions, PageCount count,
                         PageRenderer render)
    : QDialog(parent), captions_(captions), count_(std::move(count)), render_(std::move(render)) {
    setWindowTitle(captions.title);
    auto* layout = new QVBoxLayout(this);
    // Must exist before the first MakeButton call, which adds to it; the order of those calls is
    // the order in the bar.
    bar_ = new QHBoxLayout;
    QPushButton* print = MakeButton(kPreviewPrintButton, captions.print);
    QPushButton* next = MakeButton(kPreviewNextButton, captions.next);
    QPushButton* previous = MakeButton(kPreviewPreviousButton, captions.previous);
    QPushButton* two = MakeButton(kPreviewPagesButton, captions.twoPages);
    if (!captions.zoomIn.isEmpty()) {
        connect(MakeButton(kPreviewZoomInButton, captions.zoomIn), &QPushButton::clicked, this, [this] {
            zoom_ = std::min(zoom_ + 1, kMaxZoom);
            Show(page_);
        });
    }
    if (!captions.zoomOut.isEmpty()) {
        connect(MakeButton(kPreviewZoomOutButton, captions.zoomOut), &QPushButton::clicked, this, [this] {
            zoom_ = std::max(zoom_ - 1, 1);
            Show(page_);
        });
    }
    QPushButton* close = MakeButton(kPreviewCloseButton, captions.close);
    bar_->addStretch();
    layout->addLayout(bar_);
    auto* scroll = new QScrollArea(this);
    auto* sheet = new QWidget;
    auto* row = new QHBoxLayout(sheet);
    // Each page's frame holds its picture and nothing more: a frame stretched to the window's width
    // would show the window's background beside the sheet, and one squeezed into half of it would
    // cut the sheet; the pages stand in the middle and the window scrolls when they do not fit.
    row->addStretch();
    for (QLabel*& label : labels_) {
        label = new QLabel(sheet);
        label->setFrameStyle(QFrame::Box);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(label, 0, Qt::AlignTop);
    }
    row->addStretch();
    scroll->setWidget(sheet);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    connect(print, &QPushButton::clicked, this, [this] {
        printed_ = true;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, [this] { Show(page_ + 1); });
    connect(previous, &QPushButton::clicked, this, [this] { Show(page_ - 1); });
    connect(two, &QPushButton::clicked, this, [this] {
        twoPages_ = !twoPages_;
        Show(page_);
    });
    resize(900, 700);
    Rebuild();
}

QPushButton* CPreviewWnd::MakeButton(int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    // A push button in a dialog is auto-default unless told otherwise, and Enter would then press
    // one.
    button->setAutoDefault(false);
    bar_->addWidget(button);
    return button;
}

QPushButton* CPreviewWnd::AddButton(int id, const QString& text) {
    QPushButton* button = MakeButton(id, text);
    // Before the stretch at the bar's end.
    bar_->removeWidget(button);
    // With seven standard buttons and the stretch, the bar counts 8 items once the button is taken
    // out, so it goes in at index 7 and the stretch moves behind it.
    bar_->insertWidget(bar_->count() - 1, button);
    return button;
}

QPushButton* CPreviewWnd::Button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

void CPreviewWnd::Rebuild() {
    // At least 1, because the clamp in Show needs an upper bound not below its lower one. If a
    // print shrinks from 8 pages to 5 while page 8 is shown, Show falls back to page 5.
    pages_ = std::max<int32_t>(1, count_ ? count_() : 1);
    Show(page_);
}

void CPreviewWnd::Show(int32_t page) {
    page_ = std::clamp(page, 1, pages_);
    for (int i = 0; i < 2; ++i) {
        const int32_t shown = page_ + i;
        const bool visible = i == 0 || (twoPages_ && shown <= pages_);
        pictures_[i] = visible && render_ ? render_(shown, kPreviewDpi * zoom_) : QImage();
        labels_[i]->setPixmap(visible ? QPixmap::fromImage(pictures_[i]) : QPixmap());
        labels_[i]->setVisible(visible);
    }
    // Next moves by one page even with two shown: of 5 pages in two-page mode it works on page 3
    // (3 + 2 <= 5) and stops on page 4, where 4 and 5 are both in view.
    Button(kPreviewNextButton)->setEnabled(page_ + (twoPages_ ? 2 : 1) <= pages_);
    Button(kPreviewPreviousButton)->setEnabled(page_ > 1);
    Button(kPreviewPagesButton)->setText(twoPages_ ? captions_.onePage : captions_.twoPages);
    if (QPushButton* in = Button(kPreviewZoomInButton)) in->setEnabled(zoom_ < kMaxZoom);
    if (QPushButton* out = Button(kPreviewZoomOutButton)) out->setEnabled(zoom_ > 1);
    // Comes last so that fixed states override those set just above.
    ApplyFixedButtons();
}

void CPreviewWnd::FixButton(int id, bool enabled, const QString& text) {
    // Entries add up and are applied in order, so for one id the latest decides the state, and the
    // caption if it has text.
    fixed_.push_back({id, enabled, text});
    ApplyFixedButtons();
}

void CPreviewWnd::ApplyFixedButtons() {
    for (const FixedButton& fixed : fixed_) {
        QPushButton* button = Button(fixed.id);
        if (!button) continue;
        button->setEnabled(fixed.enabled);
        if (!fixed.text.isEmpty()) button->setText(fixed.text);
    }
}
