// The page tab panel of the dialogs with pages (the dimension and fill style tables): a static
// control of the dialog becomes a framed panel with one tab on top that names the current page
// and shows, by stacked tab edges, whether pages lie before and after it; the dialog's up-down
// control, moved into the panel's top right corner, flips the pages. (The object type chooser,
// "Seleziona oggetto", is CCADSelectObject of select_object_dialog.h.)
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>

class QFontMetrics;
class QPainter;
class QWidget;

class CCADTabStatic : public QObject {
  public:
    explicit CCADTabStatic(QObject* parent = nullptr) : QObject(parent) {}

    // Makes the control the panel (it paints it from now on).
    void SubclassDlgItem(QWidget* control);
    // Page count, the control that flips the pages (moved into the top right corner), the string
    // id of page 0's caption (0: captions are set as text) and the dialog.
    void Init(int32_t pageCount, QWidget* pageControl, int32_t captionBase, QWidget* parent);
    // The current page and, without a caption base, its caption; repaints the tab at once.
    void SetPage(int32_t page, const QString& caption = QString());

    // Stacked edges drawn left and right of the tab: how many pages lie before and after it, at
    // most two each.
    int32_t EdgesBefore() const;
    int32_t EdgesAfter() const;
    // The caption the tab shows within width pixels: the whole caption, or its longest leading
    // part that fits followed by "...".
    static QString FitCaption(const QString& caption, const QFontMetrics& metrics, int width);
    // The caption of the current page.
    QString Caption() const;
    QRect TabRect() const { return m_rectTab; }

    void Paint(QPainter& painter) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* m_pControl = nullptr;
    QWidget* m_pPageControl = nullptr;
    QWidget* m_pParent = nullptr;
    QRect m_rectTab;
    int32_t m_nPages = 0;
    int32_t m_nPage = 0;
    int32_t m_nCaptionBase = 0;
    QString m_strCaption;
};
