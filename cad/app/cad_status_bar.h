// CCADStatusBar: the main window's status bar. Besides the message pane it shows the running
// command, its variant and its values, and the drawing modes of the active module (grid, snap,
// orthogonal mode ...), each in normal or grey text by its state; while Ctrl is held it shows the
// engine's status fields of the module instead. A click on a mode pane switches the mode; a
// click on a command pane repeats the last command or opens its option menus. The pane set is
// chosen again at idle time (ChoosePanes).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/status_bar.h"

struct RecordModulo;

// Pane ids.
inline constexpr UINT kPaneProgram = 32852;
inline constexpr UINT kPaneMessage = 32851;
inline constexpr UINT kPaneGrid = 32862;
inline constexpr UINT kPaneSnap = 32853;
inline constexpr UINT kPaneOrtho = 32854;
inline constexpr UINT kPaneCx = 32871;
inline constexpr UINT kPaneSx = 32867;
inline constexpr UINT kPaneZx = 32874;
inline constexpr UINT kPaneOM = 32907;
inline constexpr UINT kPaneUnknownField = 34099; // an engine field the table does not name
inline constexpr int32_t kPaneSetCtrl = 1000;

// One engine status field of a module: view value 6 points to an array of these, value 7 counts them.
#pragma pack(push, 1)
struct EngineStatusField {
    int16_t code;
    uint8_t unused;
    uint8_t state; // bit 0: on
};
#pragma pack(pop)
static_assert(sizeof(EngineStatusField) == 4);

class CCADStatusBar : public CStatusBar {
  public:
    explicit CCADStatusBar(QWidget* parent = nullptr);

    void ChoosePanes();
    // Makes the next ChoosePanes install a set again.
    void ForgetPaneSet() { m_nPaneSet = -1; }
    int32_t PaneSet() const { return m_nPaneSet; }
    // Index of the first pane holding the point, or -1.
    int HitTest(const QPoint& point) const;
    // Inverts the state of the first field of the module with that code.
    void ToggleEngineField(int32_t code);
    // The pane id that shows an engine field code; kPaneUnknownField (showing the code) for
    // codes outside the table.
    static UINT FieldPane(int32_t code);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void DrawPane(QPainter& painter, const QRect& rect, int index) override;
    void OnLButtonDown(const QPoint& point) override;
    void OnRButtonDown(const QPoint& point) override;

  private:
    LRESULT NotifyParent(UINT message, WPARAM code, LPARAM data) const;
    RecordModulo* ActiveModule() const;
    // The module's engine fields (nullptr and 0 without a module or fields).
    EngineStatusField* Fields(int32_t& count) const;
    int32_t ModuleValue(int32_t code) const;
    void SetModuleValue(int32_t code, int32_t value);
    void Install(const std::vector<UINT>& ids);

    int32_t m_nPaneSet = -1;
};
