// CDOCView: the client area of PXR's main frame. The project's data live in masks, reports and
// drawings, so the view only shows the background picture "Sfondo.jpg" of the program folder
// stretched over it (white without one), marks the active pane when the frame shows two, and
// tells the frame about paints, clicks and size changes.
#pragma once

#include <QImage>
#include <QString>

#include "platform/ui/doc_view.h"

namespace pxr::app {

inline constexpr const char* kBackgroundPicture = "Sfondo.jpg";

class CDOCView : public CView {
  public:
    explicit CDOCView(QWidget* parent = nullptr);
    ~CDOCView() override;

    void SetActivePane(int32_t active);
    int32_t IsActivePane() const { return activePane_; }
    void SetCaptionHidden(int32_t hidden);
    int32_t IsCaptionHidden() const { return captionHidden_; }
    bool HasPicture() const { return !picture_.isNull(); }

    // The height of the caption strip (that of a window caption).
    int CaptionHeight() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void NotifyFrame(WPARAM code);

    QImage picture_;
    int32_t activePane_ = 0;
    int32_t captionHidden_ = 0;
};

} // namespace pxr::app
