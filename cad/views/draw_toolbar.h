// The main window's toolbars. A CCADToolBar is a toolbar some of whose buttons open a flyout: a
// small floating bar of further buttons, from which the user picks a command by dragging onto
// it from the pressed button or by clicking into it. One toolbar also carries the layer box,
// the drop-down list of the active module's layers.
#pragma once

#include <QPointer>
#include <cstdint>
#include <vector>

#include "platform/ui/toolbar.h"

class CFlyoutToolBar;
class CLayerBox;
class QToolButton;

// Rows of a flyout of n buttons: about one and a half buttons per row and column pair, and
// always two rows for three or four buttons.
int32_t FlyoutRows(int32_t buttons);

class CCADToolBar : public CToolBar {
  public:
    explicit CCADToolBar(CFrameWnd* frame, UINT barId = 0);
    ~CCADToolBar() override;

    // Loads a toolbar resource and watches its buttons for flyouts; FALSE when it is missing.
    BOOL LoadToolBar(UINT resourceId);
    // Empties the flyout tables.
    void ClearFlyouts();
    // The button of command opens the flyout toolbar resource.
    void AddFlyout(UINT command, UINT resource);
    const std::vector<UINT>& FlyoutCommands() const { return m_aFlyoutCommands; }
    const std::vector<UINT>& FlyoutResources() const { return m_aFlyoutResources; }

    // Gives buttons 1 and 2 to the layer box (a gap of 12 pixels, then the box 250 pixels wide)
    // and makes the box when it does not exist yet.
    void CreateLayerCombo();
    CLayerBox* LayerBox() const { return m_pLayerBox; }

    // The open flyout, or nullptr.
    CFlyoutToolBar* Flyout() const { return m_pFlyout; }
    // Index of the button under the last button-down, -1 before any.
    int PressedButton() const { return m_nPressedButton; }
    UINT FlyoutResource() const { return m_nFlyoutResource; }

    // A button-up while the flyout is open (point in screen coordinates): on the pressed button
    // the flyout stays open and the toolbar keeps the mouse; elsewhere the flyout closes and its
    // highlighted button's command is posted to the main window.
    void EndFlyout(const QPoint& globalPoint);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void WatchButtons();
    // Opens the flyout of the pressed button when its command has one.
    void OpenFlyout(QToolButton* button);
    void PlaceFlyout(QToolButton* button);
    void ForwardMove(const QPoint& globalPoint);
    void CloseFlyout();

    CLayerBox* m_pLayerBox = nullptr;
    std::vector<UINT> m_aFlyoutCommands;
    std::vector<UINT> m_aFlyoutResources;
    int m_nPressedButton = -1;
    UINT m_nFlyoutResource = 0;
    QPointer<CFlyoutToolBar> m_pFlyout;
    QPointer<QToolButton> m_pPressed;
};

// The floating bar of a flyout: its buttons in rows, one of them highlighted while the mouse is
// over it. It takes no clicks of its own buttons: its owner runs the highlighted command.
class CFlyoutToolBar : public CWnd {
  public:
    explicit CFlyoutToolBar(CCADToolBar* owner);

    // Makes the buttons of the resource in their rows; FALSE when there is no such resource.
    BOOL LoadToolBar(UINT resourceId);
    // Enables each button as the main window's update handlers say.
    void UpdateButtons(CFrameWnd* target);

    // A mouse move at a point of the flyout (client coordinates).
    void OnMouseMove(const QPoint& point);
    // The command of the highlighted button, 0 for none.
    UINT HotCommand() const;
    int HotButton() const { return m_nHotButton; }
    int HoverCount() const { return m_nHoverCount; }
    int Rows() const { return m_nRows; }
    int ButtonCount() const { return static_cast<int>(m_aButtons.size()); }
    QToolButton* Button(int index) const { return m_aButtons[static_cast<size_t>(index)]; }

    // WM_CAD_TOOLBARS with wParam 10 answers the hover count.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int ButtonAt(const QPoint& point) const;

    CCADToolBar* m_pOwner;
    std::vector<QToolButton*> m_aButtons;
    std::vector<UINT> m_aCommands;
    int m_nHotButton = -1;
    int m_nHoverCount = 0;
    int m_nRows = 1;
};
