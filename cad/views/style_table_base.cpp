/*
 * Runs the dialog in which a module's styles of one kind are listed, previewed, edited, chosen, or
 * loaded from and saved to a file. OnInitDialog copies the module's table into a private working
 * table. New, apply, delete, move and file loading change that copy, and OnOKButton carries it
 * back in the edit mode after an undo record is taken, while Cancel drops it. The list shows one
 * sample for each entry past the hidden ones, so row r stands for table position r + hidden + 1.
 * Choosing a row loads its entry into m_current, which the panel fields, the preview and the
 * delete check then work from. UpdateData moves values between controls and members through
 * DoDataExchange, and handlers consult m_bExchange so as not to act on a half-finished exchange.
 */
#include "cad/views/style_table_base.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstring>
#include <utility>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_files.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"
#include "cad/engine/render/style_previews.h"
#include "cad/shell/deferred_notices.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/left_out_notice.h"
#include "cad/shell/program_paths.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/style_record_check.h"
#include "cad/shell/style_rules.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_messages.h"
#include "cad/views/spin_button.h"
#include "cad/views/style_preview.h"
#include "cad/views/style_samples.h"
#include "cad/views/value_dialogs.h"
#include "cad/views/view_scale.h"
#include "platform/core/memory.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/whole_chars_text.h"
#include "platform/ui/window_title_width.h"
#include "uilib/window_placement.h"

namespace {

constexpr char16_t kSampleText[] = u"AaBbCc";
constexpr int32_t kSampleCentre = 5; // the middle of the nine anchor points

// Draws the items of a style list through the list's owner.
class StyleItemDelegate : public QStyledItemDelegate {
  public:
    explicit StyleItemDelegate(CTSLStyleList* owner) : QStyledItemDelegate(owner), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        owner_->DrawItem(painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    // The rows share the visible height of the list: a viewport 300 pixels high with 5 rows gives
    // items of 60. Both lower limits of 1 matter, the first against a division by zero and the
    // second against items without height in a tiny viewport.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        QWidget* viewport = owner_->List()->viewport();
        const int rows = std::max(1, owner_->m_pDlg->m_table.rows);
        return {viewport->width(), std::max(1, viewport->height() / rows)};
    }

  private:
    // The owner is also the delegate's Qt parent and deletes it, so the pointer needs no check.
    CTSLStyleList* owner_;
};

// A printf-style format of the templates ("Usato %u") with one unsigned number.
QString FormatUnsigned(const QString& format, uint32_t value) {
    // The format is interpreted at run time, so it may hold no conversion other than a single
    // unsigned one. A translation with %s or a second %u would read an argument that is not
    // passed.
    return QString::asprintf(format.toUtf8().constData(), value);
}

// nameEntry.dataSize counts bytes and a name unit takes two, so 12 bytes are 6 units. The clamp
// keeps the count within the name slot and turns a negative size into an empty name.
QString NameOf(const StyleEntryBlock& block) {
    QString name;
    WideToCString(std::clamp(block.nameEntry.dataSize / 2, 0, kSlotNomeStile), block.name, name);
    return name;
}

// The whole slot is cleared first so that nothing of a longer old name stays behind the new one.
// The cut to kMaxNomeStile goes by whole characters, and the size is stored in bytes without a
// terminator: "Muro" gives 8.
void SetName(StyleEntryBlock& block, const QString& name) {
    std::memset(block.name, 0, sizeof block.name);
    const std::u16string wide = platform::LeftWholeChars(name, kMaxNomeStile).toStdU16String();
    std::memcpy(block.name, wide.data(), wide.size() * sizeof(char16_t));
    block.nameEntry.dataSize = static_cast<int32_t>(wide.size() * sizeof(char16_t));
}

} // namespace

// ---- the style list -----------------------------------------------------------------------------

CTSLStyleList::CTSLStyleList(CTableDlg* dialog, QListWidget* list)
    : QObject(list), m_pDlg(dialog), m_pList(list) {
    list->setItemDelegate(new StyleItemDelegate(this));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // not see the drags.
    list->viewport()->installEventFilter(this);
    // A change of row is turned into the LBN_SELCHANGE command that CTableDlg::OnCommand handles.
    // It is held back during an exchange, because the dialog is then setting the row itself and
    // must not reload the entry.
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int) {
        if (m_pDlg->m_bExchange || m_pList->signalsBlocked()) return;
        const int id = GetDlgCtrlID(m_pList);
        ::SendMessage(m_pDlg->Wnd(), WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(id), LBN_SELCHANGE), 0);
    });
}

// Gives -1 outside the viewport, the row over an item, and the item count over the empty space
// below the last one. eventFilter uses that count as the insertion mark for the end of the list.
int32_t CTSLStyleList::ItemFromPoint(QPoint point) const {
    if (!m_pList->viewport()->rect().contains(point)) return -1;
    const QModelIndex index = m_pList->indexAt(point);
    return index.isValid() ? index.row() : m_pList->count();
}

void CTSLStyleList::DrawItem(QPainter* painter, const QRect& rect, int32_t row, bool selected) {
    QWidget* viewport = m_pList->viewport();
    const QColor background = viewport->palette().color(QPalette::Base);
    painter->fillRect(rect, background);
    QListWidgetItem* item = m_pList->item(row);
    const QRect frame = rect.adjusted(2, 2, -2, -2);
    if (item && frame.width() > 2 && frame.height() > 2) {
        // The item holds the one-based table position, not the row: with one hidden entry, row 0
        // carries position 2.
        const int32_t position = item->data(Qt::UserRole).toInt();
        DrawEngineCell(painter, viewport, DrawItemFrame(painter, rect),
                       [this, position](uint8_t* grc, HDC dc, const RECT& r) {
                           m_pDlg->DrawListSample(grc, dc, r, position);
                       });
    }
    if (selected && item) {
        const int32_t position = item->data(Qt::UserRole).toInt();
        // The test for 0 is needed because both codes are 0 when the view has no style of this
        // kind and the position holds no entry. Without it such a row would get the frame colour
        // of the current style.
        const bool current =
            m_pDlg->ViewStyleCode() != 0 && m_pDlg->ViewStyleCode() == m_pDlg->CodeAtPosition(position);
        const COLORREF colour = current ? kListFrameCurrent : kListFrameOther;
        painter->setPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        painter->setBrush(Qt::NoBrush);
        // Two nested one-pixel outlines make a frame two pixels thick. drawRect paints one pixel
        // past the width and height it is given, hence the extra -1 on the right and bottom.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    // The mark is a line above the row it names. The mark for the end equals the item count and
    // has no row of its own, so the last row draws it along its bottom edge.
    if (m_bDragging && m_nInsertMark >= 0) {
        painter->setPen(QPen(Qt::black, 2));
        if (m_nInsertMark == row) painter->drawLine(rect.topLeft(), rect.topRight());
        if (m_nInsertMark == m_pList->count() && row == m_pList->count() - 1)
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// Follows a drag through three states: a press notes the source row, movement past the system's
// drag distance starts the drag, and the release hands source and target rows to MoveEntry.
// Returning true keeps an event from the list, returning false lets the list handle it as usual.
bool CTSLStyleList::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_nDragSource = -1;
        m_bDragging = false;
        if (mouse->button() != Qt::LeftButton) break;
        const int32_t row = ItemFromPoint(mouse->position().toPoint());
        // Only mode 1 reorders, and the first entry is never dragged.
        if (m_pDlg->m_nMode == kTableDlgEdit && row > 0 && row < m_pList->count()) {
            m_nDragSource = row;
            m_pressPoint = mouse->position().toPoint();
        }
        // The press still goes on to the list, which selects the row. A drag therefore starts on
        // an entry that is already the current one.
        break;
    }
    case QEvent::MouseMove: {
        if (m_nDragSource < 0) break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (!m_bDragging && (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_bDragging = true;
        const int32_t target = ItemFromPoint(point);
        m_pList->viewport()->setCursor(target == 0 ? Qt::ForbiddenCursor : Qt::DragMoveCursor);
        if (target != m_nInsertMark) {
            // Row 0 takes no insertion and shows no mark, matching the refusal in MoveEntry.
            // Outside the viewport the target is already -1, which hides the mark too.
            m_nInsertMark = target == 0 ? -1 : target;
            m_pList->viewport()->update();
        }
        // The list's own drag selection would change the shown entry.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_nDragSource < 0) break;
        // Source and drag state are copied and then reset before MoveEntry runs, because MoveEntry
        // rebuilds the list and a repaint must no longer find a drag in progress.
        const int32_t source = m_nDragSource;
        const bool dragged = m_bDragging;
        m_nDragSource = -1;
        m_bDragging = false;
        m_nInsertMark = -1;
        m_pList->viewport()->unsetCursor();
        m_pList->viewport()->update();
        // A press and release without enough movement is a plain click, so the list gets the
        // release as well.
        if (!dragged) break;
        const int32_t target = ItemFromPoint(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The target may be -1 or 0 here; MoveEntry turns both away.
        m_pDlg->MoveEntry(source, target);
        return true;
    }
    default:
        break;
    }
    return false;
}

// ---- the dialog ---------------------------------------------------------------------------------

CTableDlg::CTableDlg(int32_t templateId, const TableDlgConstants& table, QWidget* parent)
    : CCADDialog(CadTemplate(templateId), parent), m_table(table) {}

// The preview goes first, since it asks this dialog to draw. ReleaseWorkingTable does nothing when
// OK or Cancel has already released the table.
CTableDlg::~CTableDlg() {
    ClosePreview();
    ReleaseWorkingTable();
}

// Null before OnInitDialog has created the table and again after ReleaseWorkingTable. The other
// methods take null as the sign that there is no table to work on, so they must go through here
// rather than read the block directly.
StiliModulo* CTableDlg::WorkingTable() const {
    return m_bTableCreated ? static_cast<StiliModulo*>(m_workingBlock.Get()) : nullptr;
}

// Returns 0 when there is no graphic context or the kind has no view value to read. Callers treat
// 0 as "no style".
int32_t CTableDlg::ViewStyleCode() const {
    if (!m_pModule || !m_pModule->grc || m_table.viewStyleCode == 0) return 0;
    int32_t code = 0;
    LoadValueGRC(*m_pModule, &code, m_table.viewStyleCode);
    return code;
}

int32_t CTableDlg::EntryCount() const {
    StiliModulo* table = WorkingTable();
    if (!table) return 0;
    int32_t count = 0;
    // Values of a table are read and stored by number: 4 is the entry count, 5 the scale and 7 the
    // code of the current entry. The count includes the hidden entries.
    LoadValueSM(*table, &count, 4);
    return count;
}

// Positions run from 1 to the count. Outside that range the result is 0, which ReadEntry refuses,
// so the two can be chained without a check between them.
int32_t CTableDlg::CodeAtPosition(int32_t position) const {
    StiliModulo* table = WorkingTable();
    if (!table || position < 1 || position > table->voci.count) return 0;
    return ElementTSCodGfromCodS(*table, position);
}

// Looks the entry up by code before touching the block, so on false the block keeps what it held.
// On success the block is zeroed before it is filled, which gives the byte comparison in
// PanelChanged a defined starting content.
bool CTableDlg::ReadEntry(int32_t code, StyleEntryBlock& block) const {
    StiliModulo* table = WorkingTable();
    if (!table || !m_pModule || code == 0 || BoxElementFind(table->voci, code) == 0) return false;
    std::memset(&block, 0, sizeof block);
    block.entry.code = code;
    AccessStiEdit(*m_pModule, *table, block.entry, block.record.byte, block.nameEntry, block.name, 0,
                  kAccessoLeggi);
    return true;
}

void CTableDlg::ShowMessage(int32_t id) {
    ShellMessageBox(id, platform::MessageIcon::Exclamation);
}

QString RangeRefusal(double low, double high) {
    return ShellString(kMsgCompresoTra)
        .replace(QStringLiteral("%1"), QString::number(low, 'g', 6))
        .replace(QStringLiteral("%2"), QString::number(high, 'g', 6));
}

// An empty result means the size is accepted. The test is written as not greater than zero so that
// NaN is refused with zero and the negatives. The upper limit is converted to the user's linear
// unit: with a factor of 0.001 a limit of 10 metres would read 10000.
QString SizeRefusal(double metres) {
    if (IsStyleSizeAccepted(metres)) return {};
    if (!(metres > 0)) return ShellString(kMsgValorePositivo);
    return RangeRefusal(0, kMaxStyleSize / ApplicationUnits().m_unitLinear.m_dFactor);
}

// value must be a member bound to the field, because UpdateData overwrites it through the
// reference; that is why the previous value is copied first. If the field held 0.2 and -1 is
// typed, value becomes -1, is refused and goes back to 0.2. The stored size steps in only when the
// previous one was not acceptable either.
void CTableDlg::CheckLeftSize(int id, double& value, double stored) {
    // Cancel also takes the focus from the field, and a value being thrown away should raise no
    // message.
    if (m_bClosing) return;
    const double previous = value;
    if (UpdateData(TRUE) && !IsStyleSizeAccepted(value)) {
        ShellMessageBox(SizeRefusal(value), platform::MessageIcon::Exclamation);
        value = IsStyleSizeAccepted(previous) ? previous : stored;
        UpdateData(FALSE);
        FocusControl(id);
    }
    StoreToData();
}

namespace {

constexpr int32_t kMsgStyleFileRefused = 61712; // %1 the file, %2 the reasons

// The family name the drawing's fonts are found by. The toolkit names a family that more than
// one foundry installs with the foundry after it ("URW Gothic [urw]", "URW Gothic [UKWN]"); no
// installed font has that name, and a style keeping it would be drawn in the stand-in face.
QString DrawableFamily(const QString& family) {
    // Only a bracketed part at the very end is removed, with the blanks before it: "URW Gothic
    // [urw]" becomes "URW Gothic". Brackets in the middle of a name stay.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]$"));
    return QString(family).remove(foundry);
}

} // namespace

// False means that no usable font was found or the combo is missing. The user has then been told
// and the dialog is set to cancel itself.
bool CTableDlg::FillFaceCombo(int id) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (combo) {
        combo->clear();
        // Outline fonts only: the drawing takes its glyphs from the font's outlines.
        QStringList faces;
        for (const QString& family : QFontDatabase::families())
            if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family))
                faces << DrawableFamily(family);
        faces.sort(Qt::CaseInsensitive);
        // Removing the foundry can make two families equal, so duplicates are dropped after the
        // names are shortened, not before.
        faces.removeDuplicates();
        combo->addItems(faces);
    }
    if (combo && combo->count() > 0) return true;
    ShowMessage(kMsgNessunTrueType);
    // The dialog is not running yet: it ends as soon as it starts.
    QMetaObject::invokeMethod(
        this, [this] { EndDialog(IDCANCEL); }, Qt::QueuedConnection);
    return false;
}

// Looks for the face as stored, then without its foundry, and then adds an unknown name as an
// extra item. A combo without items is left alone.
void CTableDlg::ShowFace(int id, const QString& face) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!combo || combo->count() == 0) return;
    int index = combo->findText(face, Qt::MatchExactly);
    // A style that kept a family with its foundry shows the family, so that OK mends it.
    if (index < 0) index = combo->findText(DrawableFamily(face), Qt::MatchExactly);
    if (index < 0 && !face.isEmpty()) {
        // A font this machine lacks stays the style's font (the texts are drawn with a fallback):
        // the field shows its name, so that OK keeps it.
        combo->addItem(face);
        index = combo->count() - 1;
    }
    // Reached without an index only for an empty face. If Arial is missing too, the index stays -1
    // and TakeFace leaves the style's face as it was.
    if (index < 0) index = combo->findText(QStringLiteral("Arial"), Qt::MatchExactly);
    combo->setCurrentIndex(index);
}

void CTableDlg::TakeFace(int id, QString& face) const {
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)); combo && combo->currentIndex() >= 0)
        face = combo->currentText();
}

RettangoloPixel CTableDlg::PreviewRect(const StylePreviewRequest& request) {
    return {request.rect.left, request.rect.top, request.rect.right, request.rect.bottom};
}

// Of the flags the preview sends, only the fixed scale passes through; the dialog flag is added
// here.
int32_t CTableDlg::PreviewFlags(const StylePreviewRequest& request) {
    return (request.flags & kPreviewScalaFissa) | kPreviewDialogo;
}

double CTableDlg::StepInUnits(double value, int32_t delta, double factor) {
    if (!(factor > 0)) factor = 1.0;
    double shown = value / factor;
    int32_t direction = delta < 0 ? 1 : -1;
    return StepValore(shown, direction) * factor;
}

// The fallback of 1 lets callers divide by the result without a check.
double CTableDlg::LinearFactor() {
    const double factor = ApplicationUnits().m_unitLinear.m_dFactor;
    return factor > 0 ? factor : 1.0;
}

void CTableDlg::FocusControl(int id) {
    // The controls focused here hold a value just refused or a name to type: the value is selected
    // whole, so that the keys typed next replace it instead of joining it.
    SelectRefusedValue(GetDlgItem(id));
}

// An id of 0 in the dialog's constants means that it has no such control.
void CTableDlg::EnableControl(int id, bool enable) {
    if (id == 0) return;
    if (QWidget* control = GetDlgItem(id)) control->setEnabled(enable);
}

// ---- start --------------------------------------------------------------------------------------

BOOL CTableDlg::OnInitDialog() {
    CCADDialog::OnInitDialog();
    // The template's title is itself a format for the entry count. It has to be kept before
    // RefreshList puts the finished text in its place.
    m_strCaptionFormat = windowTitle();
    if (QWidget* used = GetDlgItem(m_table.usedLabelId)) {
        // The label's text is a format as well; the label stays blank until an entry's use count
        // is shown.
        m_strUsedFormat = GetWindowText(used);
        SetWindowText(used, QString());
    }
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(m_table.listId)))
        m_pList = new CTSLStyleList(this, list);
    AttachSpinButtons(*this);

    if (TableLoaded() && m_pModule) {
        int64_t real = 0;
        // The block starts zeroed and m_bTableCreated is set only after the table is built in it.
        // WorkingTable gives out the pointer, and ReleaseWorkingTable terminates the table, on the
        // strength of that flag.
        m_workingBlock.Reset(platform::AllocateZeroed(static_cast<int64_t>(sizeof(StiliModulo)), real));
        auto* table = static_cast<StiliModulo*>(m_workingBlock.Get());
        CreateStiliModuloSetScala(*table, m_table.kind);
        m_bTableCreated = true;
        // From here on the work is done on the copy; the module's own table stays as it is until
        // OK.
        if (StiliModulo* own = PointerStiliModulo(*m_pModule, m_table.kind)) CopyStiliModulo(*table, *own);
        // The start entry is not known yet, so this only fills the rows. UpdateData at the end of
        // the method selects the right one.
        RefreshList();
        LoadValueSM(*table, &m_dScale, 5);
        // The starting entry depends on the mode: the table's current entry when editing, the
        // view's style when setting that, and the caller's code when choosing, with the view's
        // style as a substitute for code 0.
        if (m_nMode == kTableDlgEdit) LoadValueSM(*table, &m_nStyleCode, 7);
        if (m_nMode == kTableDlgViewStyle || (m_nMode == kTableDlgChoose && m_nStyleCode == 0))
            m_nStyleCode = ViewStyleCode();
        if (m_nStyleCode != 0) {
            int32_t position = BoxElementFind(table->voci, m_nStyleCode);
            // A code no longer in the table falls back to the first position. With one hidden
            // entry, position 3 becomes row 1 and position 1 becomes row -1, which selects
            // nothing.
            if (position == 0) position = 1;
            m_nCurrent = position - m_table.hidden - 1;
        } else {
            // With no entry to show, the row is one that LoadCurrentStyle finds no item for, so
            // m_current stays empty.
            m_nCurrent = EntryCount() > m_table.hidden ? 0 : -m_table.hidden;
        }
    }
    LoadCurrentStyle();

    // The placement of the last time, keeping the template's size.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (m_table.dialogSection) {
        LVWindowPlacement placement;
        placement.showCmd = SW_SHOW;
        // QRect::right() and bottom() name the last pixel inside, while a Windows rectangle ends
        // one past it. After loading, only left and top are used, so an old size cannot override
        // the template's.
        placement.rcNormalPosition = {geometry().x(), geometry().y(), geometry().right() + 1,
                                      geometry().bottom() + 1};
        LVLoadWindowPlacement(placement, QString::fromLatin1(m_table.dialogSection));
        MoveWindowTo(this, placement.rcNormalPosition.left, placement.rcNormalPosition.top);
    }

    // The widths of the shown part: the whole body, or the list's column alone.
    const int bodyWidth = Wnd() ? Wnd()->width() : width();
    m_nExpandedWidth = bodyWidth;
    m_nCollapsedWidth = bodyWidth;
    if (m_pList) {
        // The collapsed part ends as far right of the list as the list starts from the left: a
        // list covering pixels 10 to 189 gives 189 + 1 + 10 = 200. The result never exceeds the
        // body.
        const QRect list = m_pList->List()->geometry();
        m_nCollapsedWidth = std::min(bodyWidth, list.right() + 1 + list.left());
    }
    if (m_nMode == kTableDlgRecord) {
        // In this mode the attributes are the whole purpose of the dialog, so they are shown from
        // the start and the button that would hide them is disabled.
        m_bExpanded = 1;
        EnableControl(m_table.attributesId, false);
        SetWidth(m_nExpandedWidth);
    } else {
        m_bExpanded = 0;
        SetWidth(m_nCollapsedWidth);
    }
    SetAttributesText();

    EnableControl(m_table.scaleEditId, TableLoaded());
    EnableControl(m_table.scaleSpinId, TableLoaded());
    EnableControl(m_table.listId, TableLoaded());
    LimitTextField(GetDlgItem(m_table.nameEditId), kMaxNomeStile);
    UpdateData(FALSE);
    return TRUE;
}

void CTableDlg::SetWidth(int width) {
    // The body clips the controls right of the shown part; the dialog around it is never narrower
    // than its title, which the desktop would cut.
    if (CWnd* body = Wnd()) body->resize(width, body->height());
    setFixedSize(std::max(width, WindowTitleWidth(windowTitle())), height());
}

// Widens a tab strip whose page controls reach too close to its right edge or past it. With the
// strip at x 10 and its last pixel at 209, controls from 20 to 215 have a left margin of 10 and
// need 215 + 10 - 209 = 16 more pixels. A result of zero or less changes nothing.
void CTableDlg::FitStripToPages(int stripId, const std::vector<QWidget*>& pageControls) {
    QWidget* strip = GetDlgItem(stripId);
    if (!strip || pageControls.empty()) return;
    // The limits start at the opposite edges of the strip, so that the page controls pull them
    // outwards.
    int left = strip->geometry().right();
    int right = strip->geometry().left();
    for (const QWidget* control : pageControls) {
        left = std::min(left, control->geometry().left());
        right = std::max(right, control->geometry().right());
    }
    // The same margin on the right as on the left.
    const int wider = right + (left - strip->x()) - strip->geometry().right();
    if (wider <= 0) return;
    // The edge is noted before the strip grows, because the controls outside the pages are judged
    // by where they stood against the old edge.
    const int edge = strip->geometry().right();
    const int near = Template().MapDialogRect(0, 0, 6, 0).width();
    for (QWidget* control : Controls()) {
        if (control == strip ||
            std::find(pageControls.begin(), pageControls.end(), control) != pageControls.end())
            continue;
        // Controls ending within 6 dialog units of the old edge, or beyond it, move along and keep
        // their alignment. Those further left stay where they are.
        if (control->geometry().right() >= edge - near) control->move(control->x() + wider, control->y());
    }
    strip->resize(strip->width() + wider, strip->height());
    if (CWnd* body = Wnd()) body->resize(body->width() + wider, body->height());
    setFixedSize(width() + wider, height());
}

// The same fit for the height. With a left margin of 10, a lowest page control ending at 205 and a
// strip ending at 199, the strip grows by 205 + 10 - 199 = 16 pixels.
void CTableDlg::FitStripHeightToPages(int stripId, const std::vector<QWidget*>& pageControls) {
    QWidget* strip = GetDlgItem(stripId);
    if (!strip || pageControls.empty()) return;
    int left = strip->geometry().right();
    int bottom = strip->geometry().top();
    for (const QWidget* control : pageControls) {
        left = std::min(left, control->geometry().left());
        bottom = std::max(bottom, control->geometry().bottom());
    }
    // Below the lowest page control the margin there is left of the pages.
    const int taller = bottom + (left - strip->x()) - strip->geometry().bottom();
    if (taller <= 0) return;
    const int edge = strip->geometry().bottom();
    for (QWidget* control : Controls()) {
        if (control == strip ||
            std::find(pageControls.begin(), pageControls.end(), control) != pageControls.end())
            continue;
        // Only controls that start below the old bottom edge move down; those beside the strip
        // keep their place.
        if (control->y() > edge) control->move(control->x(), control->y() + taller);
    }
    strip->resize(strip->width(), strip->height() + taller);
    if (CWnd* body = Wnd()) body->resize(body->width(), body->height() + taller);
    setFixedSize(width(), height() + taller);
}

void CTableDlg::SetAttributesText() {
    if (QWidget* button = GetDlgItem(m_table.attributesId))
        SetWindowText(button, ShellString(m_bExpanded ? kStrAttributiAperto : kStrAttributiChiuso));
}

// Rebuilds the rows from the working table. The count in the title includes the hidden entries,
// although they get no row.
void CTableDlg::RefreshList() {
    const int32_t count = EntryCount();
    if (!m_strCaptionFormat.isEmpty()) {
        setWindowTitle(FormatUnsigned(m_strCaptionFormat, static_cast<uint32_t>(count)));
        // A longer count may need a wider dialog.
        if (m_nCollapsedWidth > 0 && Wnd()) SetWidth(Wnd()->width());
    }
    if (!m_pList) return;
    QListWidget* list = m_pList->List();
    // Clearing and selecting would otherwise send LBN_SELCHANGE and reload the panel in the middle
    // of the rebuild. The earlier blocking state is put back, not simply switched off, so a caller
    // that blocked the signals keeps them blocked.
    const bool blocked = list->blockSignals(true);
    list->clear();
    for (int32_t position = m_table.hidden + 1; position <= count; ++position) {
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, position);
    }
    list->setCurrentRow(m_nCurrent >= 0 && m_nCurrent < list->count() ? m_nCurrent : -1);
    list->blockSignals(blocked);
}

void CTableDlg::RefreshListSamples() {
    if (m_pList) m_pList->List()->viewport()->update();
}

// ---- data exchange ------------------------------------------------------------------------------

void CTableDlg::DoDataExchange(CDataExchange* pDX) {
    struct Flag {
        explicit Flag(int32_t& flag) : flag_(flag) { flag_ = 1; }
        ~Flag() { flag_ = 0; }
        int32_t& flag_;
    } exchanging(m_bExchange);
    if (m_table.listId) {
        int32_t current = m_nCurrent;
        // An index that shows no item (a hidden or missing entry) leaves the list unselected.
        if (!pDX->m_bSaveAndValidate && m_pList) {
            QListWidget* list = m_pList->List();
            const bool blocked = list->blockSignals(true);
            list->setCurrentRow(current >= 0 && current < list->count() ? current : -1);
            list->blockSignals(blocked);
        } else if (m_pList && TableLoaded()) {
            // Without a table the list says nothing about the entry, so the row is read back only
            // when one is loaded.
            m_nCurrent = m_pList->List()->currentRow();
        }
    }
    if (m_table.scaleEditId) DDX_Number(pDX, m_table.scaleEditId, m_dScale);
    DDX_Check(pDX, IDC_TABLE_USESCALE, m_bUseScale);
    if (m_table.previewId) DDX_Check(pDX, m_table.previewId, m_bPreview);
    if (m_table.nameEditId) DDX_Text(pDX, m_table.nameEditId, m_strName);
    ExchangeFields(pDX);
}

// ---- virtual operations -------------------------------------------------------------------------

void CTableDlg::DrawListSample(uint8_t* grc, HDC, const RECT& rect, int32_t itemData) {
    StyleEntryBlock block;
    if (!ReadEntry(CodeAtPosition(itemData), block)) return;
    const RettangoloPixel r{rect.left, rect.top, rect.right, rect.bottom};
    double scale = m_dScale;
    const int32_t fixed = m_bUseScale ? kPreviewScalaFissa : 0;
    const uint8_t* record = block.record.byte;
    // The record is plain bytes whose layout depends on the kind. Each case must cast to the
    // record type of its own kind, or the drawing function would read the wrong fields.
    switch (m_table.kind) {
    case kStileLinea:
        DrawStileLinea(grc, *reinterpret_cast<const RecordStileLinea*>(record), r, scale,
                       kPreviewLinea | kPreviewLista | fixed);
        break;
    case kStileTesto:
        DrawStileTesto(grc, *reinterpret_cast<const RecordStileTesto*>(record), r, scale,
                       kPreviewLista | fixed, kSampleText, kSampleCentre);
        break;
    case kStileQuota:
        DrawStileQuota(grc, *reinterpret_cast<const RecordStileQuota*>(record), r, scale,
                       kPreviewLista | fixed);
        break;
    case kStileCampitura:
        DrawStileFill(grc, *reinterpret_cast<const RecordStileTratteggio*>(record), r, scale,
                      kPreviewLista | fixed);
        break;
    case kStilePunto:
        DrawStilePunto(grc, *reinterpret_cast<const RecordStilePunto*>(record), r, scale,
                       kPreviewLista | fixed);
        break;
    default:
        break;
    }
}

// Nothing is drawn here; a kind with a preview supplies its own drawing.
void CTableDlg::DrawPreview(StylePreviewRequest*) {}

// Returns the block that PanelChanged compares and ApplyPanel stores. A dialog with its own fields
// has to write them into the record first.
StyleEntryBlock* CTableDlg::CollectFields() {
    return &m_current;
}

// The name is taken over only when editing, the mode in which its field can be typed in. SetName
// cuts it to the permitted length.
void CTableDlg::CollectName() {
    if (m_nMode == kTableDlgEdit) SetName(m_current, m_strName);
}

void CTableDlg::LoadCurrentStyle() {
    if (!TableLoaded()) return;
    // Cleared even when no row is current. The entry code is then 0, which DeleteAllowed,
    // PanelChanged and ShowNameAndUsed read as "no entry".
    std::memset(&m_current, 0, sizeof m_current);
    if (!m_pList || m_nCurrent < 0 || m_nCurrent >= m_pList->List()->count()) return;
    const int32_t position = m_pList->List()->item(m_nCurrent)->data(Qt::UserRole).toInt();
    ReadEntry(CodeAtPosition(position), m_current);
}

void CTableDlg::ShowNameAndUsed() {
    if (!TableLoaded()) return;
    m_strName = NameOf(m_current);
    if (QWidget* used = GetDlgItem(m_table.usedLabelId)) {
        const bool shown = m_current.entry.code != 0;
        // The top bit of the counter is not part of the number shown: 0x80000003 appears as 3.
        // DeleteAllowed compares the full value with 0, so an entry with only that bit set shows 0
        // and still cannot be deleted.
        SetWindowText(used, shown
                                ? FormatUnsigned(m_strUsedFormat,
                                                 static_cast<uint32_t>(m_current.entry.fourth) & 0x7FFFFFFFu)
                                : QString());
    }
}

// An entry can go only if another remains in the table, its use counter is 0 and the view is not
// using it as its style. OnDelete asks again, so the rule does not depend on the state of the
// button.
bool CTableDlg::DeleteAllowed() const {
    if (!FileButtonsEnabled() || m_nCurrent < 0 || EntryCount() < 2) return false;
    const int32_t position = m_table.hidden + m_nCurrent + 1;
    return position > m_table.hidden && m_current.entry.code != 0 && m_current.entry.fourth == 0 &&
           m_current.entry.code != ViewStyleCode();
}

void CTableDlg::StoreData() {
    if (m_pPreview) ::SendMessage(m_pPreview, WM_TSL_PREVIEW, kPreviewRepaint, 0);
}

// ---- messages and commands ----------------------------------------------------------------------

LRESULT CTableDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TSL_PREVIEW) {
        switch (wParam) {
        case kPreviewDraw:
            // A running exchange leaves the panel half read.
            if (lParam && !m_bExchange) {
                // The panel's values are collected first, so the preview shows edits that are not
                // applied yet.
                CollectFields();
                DrawPreview(reinterpret_cast<StylePreviewRequest*>(lParam));
            }
            return 0;
        // The user closed the preview window itself, so the check box has to be cleared to match.
        case kPreviewClosing:
            ClosePreview();
            m_bPreview = 0;
            UpdateData(FALSE);
            return 0;
        case kPreviewRepaint:
            StoreData();
            return 0;
        default:
            return 0;
        }
    }
    if (message == WM_NOTIFY && lParam) {
        // Other notifications arrive here under the same cast. Only the common header's code may
        // be read until it is known to be UDN_DELTAPOS.
        const auto* notify = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (notify->code == UDN_DELTAPOS) {
            if (notify->idFrom == m_table.scaleSpinId && m_table.scaleSpinId != 0) {
                OnScaleSpin(notify->iDelta);
                // A nonzero answer to UDN_DELTAPOS stops the spin control from moving its own
                // position; the dialog has already stepped the value.
                return 1;
            }
            return OnSpin(notify->idFrom, notify->iDelta);
        }
    }
    return CCADDialog::WindowProc(message, wParam, lParam);
}

// The panel is read first so that the step starts from what is typed in the field. If that value
// is refused, or an exchange is running, the click is swallowed.
BOOL CTableDlg::OnSpin(int id, int32_t delta) {
    if (m_bExchange || !UpdateData(TRUE)) return TRUE;
    if (!StepField(id, delta)) return FALSE;
    UpdateData(FALSE);
    StoreToData();
    return TRUE;
}

BOOL CTableDlg::OnCommand(int id, UINT notifyCode) {
    // Constants of controls a dialog lacks are 0, so an id of 0 would match one of them below and
    // run its handler.
    if (id == 0) return FALSE;
    if (notifyCode == BN_CLICKED) {
        const std::pair<int, void (CTableDlg::*)()> buttons[] = {
            {IDC_TABLE_OK, &CTableDlg::OnOKButton},
            {IDC_TABLE_CANCEL, &CTableDlg::OnCancelButton},
            {IDC_TABLE_USESCALE, &CTableDlg::OnUseScale},
            {m_table.applyId, &CTableDlg::OnApply},
            {m_table.newId, &CTableDlg::OnNew},
            {m_table.deleteId, &CTableDlg::OnDelete},
            {m_table.loadId, &CTableDlg::OnLoadFile},
            {m_table.saveId, &CTableDlg::OnSaveFile},
            {m_table.previewId, &CTableDlg::OnPreviewCheck},
            {m_table.attributesId, &CTableDlg::OnAttributes},
        };
        for (const auto& [button, handler] : buttons) {
            if (button != id) continue;
            (this->*handler)();
            return TRUE;
        }
    }
    if (id == m_table.listId && notifyCode == LBN_SELCHANGE) {
        OnSelChangeList();
        return TRUE;
    }
    if (id == m_table.scaleEditId && notifyCode == EN_KILLFOCUS) {
        OnKillFocusScale();
        return TRUE;
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

void CTableDlg::OnLoadFile() {
    LoadSaveFile(true);
}

void CTableDlg::OnSaveFile() {
    LoadSaveFile(false);
}

void CTableDlg::UpdateCommonControls() {
    const bool useScale = m_bUseScale != 0;
    EnableControl(IDC_TABLE_SCALELABEL, useScale);
    EnableControl(m_table.scaleEditId, useScale && TableLoaded());
    EnableControl(m_table.scaleSpinId, useScale && TableLoaded());
    // DeleteAllowed looks at m_current, so the entry must be loaded before this runs, as
    // OnSelChangeList and ShowTableChange do.
    EnableControl(m_table.deleteId, DeleteAllowed());
    const bool edit = (m_nMode & kTableDlgEdit) != 0;
    EnableControl(m_table.nameEditId, edit);
    EnableControl(m_table.applyId, edit);
    for (int id : {m_table.newId, m_table.loadId, m_table.saveId})
        EnableControl(id, FileButtonsEnabled());
}

// The fields are not read first: a refused value in the panel would otherwise hold the user on the
// old entry.
void CTableDlg::OnSelChangeList() {
    if (!WorkingTable() || !m_pList) return;
    // The panel's unapplied edits go with the entry they were made on.
    m_nCurrent = m_pList->List()->currentRow();
    LoadCurrentStyle();
    UpdateControls();
    UpdateData(FALSE);
    StoreToData();
}

void CTableDlg::OnUseScale() {
    if (!UpdateData(TRUE)) return;
    UpdateControls();
    RefreshListSamples();
}

void CTableDlg::OnFieldChanged() {
    if (!UpdateData(TRUE)) return;
    StoreToData();
}

// A scale that is not above zero is replaced by the one the working table still holds. An accepted
// one goes into the working table, and the list samples are redrawn with it.
void CTableDlg::OnKillFocusScale() {
    StiliModulo* table = WorkingTable();
    if (m_bClosing || !table || !UpdateData(TRUE)) return;
    if (!(m_dScale > 0)) {
        ShowMessage(kMsgValorePositivo);
        LoadValueSM(*table, &m_dScale, 5);
        UpdateData(FALSE);
        FocusControl(m_table.scaleEditId);
        return;
    }
    StoreValueSM(*table, &m_dScale, 5);
    RefreshListSamples();
}

void CTableDlg::OnScaleSpin(int32_t delta) {
    StiliModulo* table = WorkingTable();
    if (m_bExchange || !table || !UpdateData(TRUE)) return;
    int32_t direction = delta < 0 ? 1 : -1;
    m_dScale = StepValore(m_dScale, direction);
    // A step that ends at zero or below is not stored, so the table keeps its last positive scale.
    if (m_dScale > 0) StoreValueSM(*table, &m_dScale, 5);
    RefreshListSamples();
    UpdateData(FALSE);
    StoreToData();
}

void CTableDlg::OnApply() {
    ApplyPanel();
}

// Compares m_strName and the collected record with the stored entry. The members must be fresh, so
// UpdateData(TRUE) has to come before it, as OnOKButton does. With no entry, or one no longer in
// the table, there is nothing to compare and the answer is false.
bool CTableDlg::PanelChanged() {
    StyleEntryBlock stored;
    if (!WorkingTable() || m_nCurrent < 0 || m_current.entry.code == 0 ||
        !ReadEntry(m_current.entry.code, stored))
        return false;
    if (NameOf(stored) != m_strName) return true;
    const StyleEntryBlock* collected = CollectFields();
    return collected && std::memcmp(&collected->record, &stored.record, sizeof stored.record) != 0;
}

// Every check comes before the first change to the table, so a false result leaves the entry as it
// was and the panel open for correction.
bool CTableDlg::ApplyPanel() {
    StiliModulo* table = WorkingTable();
    if (!table || !m_pModule || m_nCurrent < 0 || !UpdateData(TRUE)) return false;
    CollectFields();
    if (!ValidateFields()) return false;
    QString name = m_strName;
    if (!ValidateNameText(name, kMaxNomeStile)) {
        FocusControl(m_table.nameEditId);
        return false;
    }
    const int32_t count = EntryCount();
    for (int32_t position = 1; position <= count; ++position) {
        StyleEntryBlock other;
        const int32_t code = CodeAtPosition(position);
        // The entry's own code is skipped, otherwise it would clash with its own unchanged name.
        // The comparison ignores case, so "Muro" is refused beside "MURO", and it covers the
        // hidden entries too.
        if (code == m_current.entry.code || !ReadEntry(code, other)) continue;
        if (NameOf(other).compare(name, Qt::CaseInsensitive) == 0) {
            ShowMessage(kMsgNomeDuplicato);
            FocusControl(m_table.nameEditId);
            return false;
        }
    }
    SetName(m_current, name);
    AccessStiEdit(*m_pModule, *table, m_current.entry, m_current.record.byte, m_current.nameEntry,
                  m_current.name, 0, kAccessoSostituisci);
    // Reading the entry back makes the panel show what the table now holds.
    LoadCurrentStyle();
    UpdateData(FALSE);
    RefreshListSamples();
    // OnOKButton copies the working table to the module only when this is set.
    m_bModified = 1;
    return true;
}

// The new entry starts with the attributes the panel shows, so the chosen style serves as its
// pattern. The pattern's own entry is not changed.
void CTableDlg::OnNew() {
    StiliModulo* table = WorkingTable();
    if (!table || !m_pModule || !UpdateData(TRUE)) return;
    CollectFields();
    if (!ValidateFields()) return;
    // The code of the pattern must be cleared before adding; after the call the same field holds
    // the code of the new entry.
    m_current.entry.code = 0;
    // The new entry's name differs from every name of the table.
    void* names = nullptr;
    int32_t count = 0;
    GetListUCNomiStili(*table, names, count);
    char16_t name[kSlotNomeStile] = {};
    std::memcpy(name, m_current.name, sizeof name);
    // A pattern without a name gets the resource text 221, cut to the permitted length, as the
    // base for the unique name.
    if (name[0] == 0) {
        const std::u16string fallback =
            platform::LeftWholeChars(ShellString(221), kMaxNomeStile).toStdU16String();
        std::memcpy(name, fallback.data(), fallback.size() * sizeof(char16_t));
    }
    int32_t changed = 0;
    UniqueUCNomiLista(static_cast<const char16_t*>(names), name, &changed, count, 1, kSlotNomeStile);
    // GetListUCNomiStili allocated the list of names, and it is no longer needed once the name is
    // unique.
    if (names) Deallocate(names);
    // Making the name unique may lengthen it, so it is ended at the limit again before its units
    // are counted.
    name[kMaxNomeStile] = 0;
    std::memset(m_current.name, 0, sizeof m_current.name);
    std::memcpy(m_current.name, name, sizeof name);
    int32_t units = 0;
    while (units < kMaxNomeStile && name[units] != 0)
        ++units;
    m_current.nameEntry.dataSize = units * 2;
    AccessStiEdit(*m_pModule, *table, m_current.entry, m_current.record.byte, m_current.nameEntry,
                  m_current.name, 0, kAccessoAggiungi);
    // Remembered so that OnOKButton keeps the panel's unapplied values for this entry. A second
    // new entry replaces the first here.
    m_nNewCode = m_current.entry.code;
    int32_t position = BoxElementFind(table->voci, m_current.entry.code);
    if (position == 0) position = 1;
    m_nCurrent = position - m_table.hidden - 1;
    ShowTableChange(m_table.firstAttributeId);
}

void CTableDlg::OnDelete() {
    StiliModulo* table = WorkingTable();
    if (!table || !m_pModule || !DeleteAllowed()) return;
    UpdateData(TRUE);
    // A separate block with just the code is enough for the removal, so unapplied edits in
    // m_current play no part.
    StyleEntryBlock doomed{};
    doomed.entry.code = CodeAtPosition(m_table.hidden + m_nCurrent + 1);
    AccessStiEdit(*m_pModule, *table, doomed.entry, doomed.record.byte, doomed.nameEntry, doomed.name, 0,
                  kAccessoElimina);
    // Uses the count after the removal. With one hidden entry and 4 left, the last row is 2, so a
    // deleted row 3 moves the choice to row 2. If no shown entry is left the row is -1.
    m_nCurrent = std::max(-1, std::min(m_nCurrent, EntryCount() - m_table.hidden - 1));
    ShowTableChange();
}

// The order matters: LoadCurrentStyle finds the position in the rebuilt list, UpdateControls
// judges the entry just loaded, and the focus comes after the fields are filled so that the new
// text is what gets selected.
void CTableDlg::ShowTableChange(int focusId) {
    RefreshList();
    LoadCurrentStyle();
    UpdateControls();
    UpdateData(FALSE);
    if (focusId != 0) FocusControl(focusId);
    StoreToData();
    m_bModified = 1;
}

void CTableDlg::MoveEntry(int32_t source, int32_t target) {
    StiliModulo* table = WorkingTable();
    if (!table || !m_pModule || m_nMode != kTableDlgEdit) return;
    // target is the row before which the entry goes, or the row count for the end. Dropping on the
    // source or just after it would leave the order unchanged, 0 would displace the first entry,
    // and -1 means outside the list.
    if (source < 0 || target < 0 || target == 0 || target == source || target == source + 1) return;
    StyleEntryBlock moved;
    if (!ReadEntry(CodeAtPosition(source + m_table.hidden + 1), moved)) return;
    // The removal gets its own copy, so that moved keeps the attributes and name for the insertion
    // that follows.
    StyleEntryBlock scratch = moved;
    AccessStiEdit(*m_pModule, *table, scratch.entry, scratch.record.byte, scratch.nameEntry, scratch.name, 0,
                  kAccessoElimina);
    // Removing an entry shifts those after it down by one. With one hidden entry, moving row 3 to
    // mark 1 inserts at position 3, and moving row 1 to mark 4 inserts at 5 instead of 6, which is
    // row 3 afterwards.
    const int32_t position = source > target ? target + m_table.hidden + 1 : target + m_table.hidden;
    AccessStiEdit(*m_pModule, *table, moved.entry, moved.record.byte, moved.nameEntry, moved.name, position,
                  kAccessoInserisci);
    m_bModified = 1;
    m_nCurrent = source > target ? target : target - 1;
    // Only the rows need rebuilding: the press that began the drag had already selected this
    // entry, so m_current still holds it.
    RefreshList();
}

void CTableDlg::OnAttributes() {
    UpdateData(TRUE);
    if (m_bExpanded) {
        SetWidth(m_nCollapsedWidth);
        // m_bPreview is left as it was, so opening the attributes again brings the preview back.
        ClosePreview();
    } else {
        SetWidth(m_nExpandedWidth);
        if (m_bPreview) OpenPreview();
    }
    m_bExpanded = !m_bExpanded;
    SetAttributesText();
}

// Goes by whether the window exists, not by the state of the box.
void CTableDlg::OnPreviewCheck() {
    UpdateData(TRUE);
    if (!m_pPreview)
        OpenPreview();
    else
        ClosePreview();
}

void CTableDlg::OpenPreview() {
    // A kind without a preview section has no preview window, and a second window is never opened
    // over the first.
    if (m_pPreview || !m_table.previewSection) return;
    auto* preview = new CTSLPreviewFrame(this, QString::fromLatin1(m_table.previewSection), m_pOrigin);
    if (!preview->Create(ShellString(kStrAnteprima))) {
        delete preview;
        return;
    }
    // Set only once the window has been created, so StoreData sends nothing to a window that
    // failed to open.
    m_pPreview = preview;
}

void CTableDlg::ClosePreview() {
    if (!m_pPreview) return;
    CTSLPreviewFrame* preview = m_pPreview;
    // The pointer is cleared before the deletion. If the dying window reports kPreviewClosing, the
    // ClosePreview it triggers finds null and does not delete the frame twice.
    m_pPreview = nullptr;
    delete preview;
}

// ---- style files --------------------------------------------------------------------------------

void CTableDlg::LoadSaveFile(bool load) {
    StiliModulo* table = WorkingTable();
    const char* ext = EstensioneFileStili(m_table.kind);
    if (!table || !ext) return;
    CLVFileDialog dialog(load, QString::fromLatin1(m_table.fileSection ? m_table.fileSection : ""), QString(),
                         QString::fromLatin1(ext + 1), QString());
    dialog.m_aFilterNames << QString::fromUtf8(FiltroFileStili(m_table.kind));
    dialog.m_aFilterExts << QStringLiteral("*") + QString::fromLatin1(ext);
    if (dialog.DoModal() != kFileDialogOk) return;
    const QString path = dialog.GetPathName();
    // Asked before opening, since opening for a save creates the file and it would then seem to
    // have existed. WriteFileStili gets 2 for an existing file and 1 for a new one.
    const bool existed = FileExists(path);
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(
        path.toStdString(), load ? platform::OpenMode::Read : platform::OpenMode::OpenOrCreate, true, error);
    if (file == platform::kInvalidFile) return;

    int64_t real = 0;
    auto* record =
        static_cast<FileStili*>(platform::AllocateZeroed(static_cast<int64_t>(sizeof(FileStili)), real));
    CreateFileStili(*record, m_table.kind);
    if (load) {
        // Starts as refused; only a reader that sets it to 0 lets the file into the table.
        int32_t status = 1;
        // Holds back the messages raised while reading, so that a refusal becomes one box with all
        // the reasons, while a file that was accepted shows its notices one by one.
        DeferredNotices deferred;
        ReadFileStili(file, *record, status);
        const auto notices = deferred.Release();
        if (status != 0) {
            // Refused: one message that names the file and gives the reader's reasons.
            QStringList reasons;
            for (const auto& notice : notices)
                reasons << notice.first;
            ShellMessageBox(ShellString(kMsgStyleFileRefused)
                                .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path))
                                .replace(QStringLiteral("%2"), reasons.join(QLatin1Char('\n'))),
                            platform::MessageIcon::Exclamation);
        } else {
            for (const auto& notice : notices)
                ShellMessageBox(notice.first, notice.second);
        }
        if (status == 0) {
            // The styles a file brings are checked as a document's are, and told with the same
            // notice, before they join the table.
            ReportSettingsReset(path, ResetDamagedStyleRecords(record->tabella));
            // The styles join the working table, so Cancel still drops them.
            IncorporaFileStili(*table, *record);
            m_nCurrent = EntryCount() > m_table.hidden ? 0 : -1;
            ShowTableChange();
        }
    } else {
        // What is written is the working table, with changes that have been applied but not yet
        // confirmed by OK.
        SetFileStili(*record, *table);
        WriteFileStili(file, *record, existed ? 2 : 1);
    }
    // Both directions and a refused file come through here. The record's contents are ended before
    // its memory is released.
    TerminateFileStili(*record);
    platform::CloseFile(file);
    platform::ReleaseBlock(record);
}

// ---- closing ------------------------------------------------------------------------------------

void CTableDlg::OnOKButton() {
    if (!UpdateData(TRUE)) return;
    // A style made with "Nuovo" in this dialog keeps the name and attributes the panel shows for
    // it, applied or not: a refused one keeps the dialog open. Unapplied edits of the styles that
    // were there before go, as they go when another entry is chosen.
    if (m_nMode == kTableDlgEdit && m_pModule && m_nNewCode != 0 && m_current.entry.code == m_nNewCode &&
        PanelChanged() && !ApplyPanel())
        return;
    if (StiliModulo* table = WorkingTable()) {
        // Taken before the table is released below; each mode uses it as its result.
        const int32_t code = m_current.entry.code;
        if (m_nMode == kTableDlgViewStyle && m_pModule && m_pModule->grc) {
            int32_t value = code;
            StoreValueGRC(*m_pModule, &value, m_table.viewStyleCode);
        } else if (m_nMode == kTableDlgChoose) {
            // When choosing, only the code goes back to the caller; changes to the working table
            // are not copied.
            m_nStyleCode = code;
        } else if (m_nMode == kTableDlgEdit && m_bModified && m_pModule) {
            // The current entry goes into the table before the undo record is taken, so that
            // undo brings the previous current entry back with the previous entries and scale.
            int32_t current = code;
            StoreValueSM(*table, &current, 7);
            void* undo = nullptr;
            Allocate(undo, 100);
            // Must come before CopyStiliModulo overwrites the module's table, because the undo
            // record has to keep the earlier state. SendMessage returns only after the frame has
            // handled the message, so the block is freed right after it and the frame must not
            // keep the pointer.
            UndoSaveStili(*m_pModule, *table, undo);
            if (m_pFrame) ::SendMessage(m_pFrame, WM_CAD_NOTIFY, 3, reinterpret_cast<LPARAM>(undo));
            Deallocate(undo);
            if (StiliModulo* own = PointerStiliModulo(*m_pModule, m_table.kind))
                CopyStiliModulo(*own, *table);
        }
        ReleaseWorkingTable();
    } else if (m_nMode == kTableDlgRecord) {
        // Without a table the result is the record itself, left in m_current. Refused fields keep
        // the dialog open.
        CollectFields();
        if (!ValidateFields()) return;
    }
    EndDialog(IDOK);
}

void CTableDlg::OnCancelButton() {
    // Set first, so that the fields losing the focus while the dialog closes do not complain about
    // their values.
    m_bClosing = 1;
    EndDialog(IDCANCEL);
    ReleaseWorkingTable();
}

void CTableDlg::ReleaseWorkingTable() {
    if (!m_bTableCreated) return;
    // The items refer to table positions and are drawn from the table, so they are removed before
    // it is ended. The signals are blocked so that clearing does not count as choosing another
    // entry.
    if (m_pList) {
        QListWidget* list = m_pList->List();
        const bool blocked = list->blockSignals(true);
        list->clear();
        list->blockSignals(blocked);
    }
    TerminateStiliModulo(*static_cast<StiliModulo*>(m_workingBlock.Get()));
    // Makes a second call harmless, which the destructor relies on after OK or Cancel.
    m_bTableCreated = false;
}

void CTableDlg::done(int result) {
    // The placement is saved only when the dialog was fully started; before that its position is
    // not one the user has seen.
    ClosePreview();
    if (m_table.dialogSection && m_bInitialized)
        LVSaveWindowPlacement(QString::fromLatin1(m_table.dialogSection), this);
    CCADDialog::done(result);
}
