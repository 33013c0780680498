// The print preview of both programs: the pages of a print drawn by the program as pictures, one
// or two at a time and at three sizes, under a bar of the preview's commands as buttons named by
// their command ids (58116 print, 58114 next, 58115 previous, 58113 one or two pages, 58117 zoom
// in, 58118 zoom out, 58112 close), to which a program may add buttons of its own. The print
// button closes the preview with Printed() true; the program then prints.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QHBoxLayout;

inline constexpr int kPreviewPrintButton = 58116;
inline constexpr int kPreviewNextButton = 58114;
inline constexpr int kPreviewPreviousButton = 58115;
inline constexpr int kPreviewPagesButton = 58113;
inline constexpr int kPreviewZoomInButton = 58117;
inline constexpr int kPreviewZoomOutButton = 58118;
inline constexpr int kPreviewCloseButton = 58112;

// The captions of the bar; an empty zoom caption leaves that button out.
struct PreviewCaptions {
    QString title;
    QString print;
    QString next;
    QString previous;
    QString onePage;  // shown while two pages are
    QString twoPages; // shown while one page is
    QString zoomIn;
    QString zoomOut;
    QString close;
};

class CPreviewWnd : public QDialog {
  public:
    // The number of pages of the print, at least 1 is shown.
    using PageCount = std::function<int32_t()>;
    // Page (1-based) as a picture of the sheet at dpi dots per inch.
    using PageRenderer = std::function<QImage(int32_t page, int dpi)>;

    CPreviewWnd(QWidget* parent, const PreviewCaptions& captions, PageCount count, PageRenderer render);

    // A button of the program's own after those of the bar.
    QPushButton* AddButton(int id, const QString& text);
    QPushButton* Button(int id) const;
    // Keeps a bar button enabled or disabled (and, when text is given, with that caption) whatever
    // page is shown.
    void FixButton(int id, bool enabled, const QString& text = QString());
    // Counts and draws the pages again (after the print changed); the page shown stays where it
    // still exists.
    void Rebuild();

    bool Printed() const { return printed_; }
    int32_t Page() const { return page_; }
    int32_t Pages() const { return pages_; }
    // Zoom level 1 (whole page) to 3.
    int Zoom() const { return zoom_; }
    // The picture of the first (0) or second (1) page shown; null when not shown.
    const QImage& Picture(int i) const { return pictures_[i]; }

  private:
    QPushButton* MakeButton(int id, const QString& text);
    void Show(int32_t page);
    void ApplyFixedButtons();

    PreviewCaptions captions_;
    PageCount count_;
    PageRenderer render_;
    QHBoxLayout* bar_ = nullptr;
    int32_t pages_ = 1;
    int32_t page_ = 1;
    int zoom_ = 1;
    bool twoPages_ = false;
    bool printed_ = false;
    QLabel* labels_[2] = {nullptr, nullptr};
    struct FixedButton {
        int id;
        bool enabled;
        QString text;
    };
    std::vector<FixedButton> fixed_;
    QImage pictures_[2];
};
