// The page tab panel of the dialogs with pages (the dimension and fill style tables): a static
// control of the dialog becomes a framed panel with tabs on top; the dialog's up-down control,
// moved into the panel's top right corner, flips the pages. Where every page's caption is known
// (a caption base: the dimension styles' eleven pages) every page has a tab with its whole
// caption, in as many rows as the panel's width needs, and a click on a tab shows its page. Where
// the captions come one at a time (the fill styles' hatch lines) one tab names the current page
// and shows, by stacked tab edges, whether pages lie before and after it. (The object type chooser,
// "Seleziona oggetto", is CCADSelectObject of select_object_dialog.h.)
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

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
    // The band of the tabs above the panel.
    QRect TabRect() const { return m_rectTab; }
    // With a caption base: each page's tab, in the control's coordinates; else none.
    const std::vector<QRect>& PageTabs() const { return m_pageTabs; }
    // The caption of a page (a caption base's string; without one the current caption).
    QString PageCaption(int32_t page) const;
    // Called with the page of a tab the user clicks.
    std::function<void(int32_t)> onPageChosen;

    void Paint(QPainter& painter) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LayOutPageTabs(int width, int height);
    void PaintPageTabs(QPainter& painter) const;

  private:
    QWidget* m_pControl = nullptr;
    QWidget* m_pPageControl = nullptr;
    QWidget* m_pParent = nullptr;
    QRect m_rectTab;
    std::vector<QRect> m_pageTabs;
    int32_t m_nPages = 0;
    int32_t m_nPage = 0;
    int32_t m_nCaptionBase = 0;
    QString m_strCaption;
};
