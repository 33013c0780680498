// CToolBar: a tool bar of command buttons from a table of command ids (0 = separator) or from a
// toolbar resource of the program. A button shows the tooltip part of its command's string
// ("status text\ntooltip"), sends WM_COMMAND to its frame when pressed, and is enabled or checked
// at idle time by the frame's update handlers.
#pragma once

#include <QIcon>
#include <QToolBar>

#include "platform/ui/wnd.h"

class CCmdUI;
class CFrameWnd;

// One button of a toolbar resource: its command (0 for a separator) and the tooltip it shows
// when the string table holds no "status text\ntooltip" for the command.
struct ToolbarButtonDef {
    UINT id;
    const char* tip;
};

// A toolbar resource: the buttons of one bar and the size of their pictures in pixels.
struct ToolbarResourceDef {
    UINT resourceId;
    int buttonSize;
    const ToolbarButtonDef* buttons;
    int count;
};

// The picture of a command's buttons: a file of the program's icon resources (":/icons/<name>.svg").
// A themed picture is a standard action (new, open, cut, undo...): the desktop's icon theme gives
// it under that name, and the file is used only when the theme has none.
struct ToolbarIconDef {
    UINT id;
    const char* name;
    bool themed;
};

// Installs the program's toolbar resources (the table stays owned by the caller).
void SetToolbarResources(const ToolbarResourceDef* table, int count);
// The resource with that id, or nullptr.
const ToolbarResourceDef* FindToolbarResource(UINT resourceId);
// The tooltip of a button: the string table's tooltip part, else the resource's own text.
QString ToolbarButtonTip(const ToolbarButtonDef& button);
// The picture of a button without one of its own: its tooltip's initials drawn in a square of
// size pixels.
QIcon ToolbarButtonGlyph(const QString& tip, int size);
// Installs the program's button pictures by command (the table stays owned by the caller).
void SetToolbarIcons(const ToolbarIconDef* table, int count);
// The picture of the command's buttons, or a null icon when the program gave it none.
QIcon CommandIcon(UINT id);
// Asks target's update handlers about a command: whether it is enabled, and its check state.
bool QueryCommandUI(CFrameWnd* target, UINT id, CCmdUI& ui);

class CToolBar : public QToolBar, public CMessageWnd {
  public:
    // The bar belongs to frame and sends its commands there.
    explicit CToolBar(CFrameWnd* frame, UINT barId = 0);
    ~CToolBar() override;

    void LoadToolBar(const UINT* ids, int count);
    // Loads the buttons of a toolbar resource; FALSE (and the bar unchanged) when there is none.
    BOOL LoadToolBar(UINT resourceId);
    // Gives a button a picture (else it shows its tooltip text).
    void SetButtonIcon(UINT id, const QIcon& icon);
    // The button's action (nullptr when no button has the id).
    QAction* ButtonOf(UINT id) const;
    UINT BarId() const { return barId_; }

    virtual void OnUpdateCmdUI(CFrameWnd* target);
    CFrameWnd* Frame() const { return frame_; }

  protected:
    bool event(QEvent* event) override;

  private:
    // A button of the command (a separator for 0) with the command's picture; without one, glyphSize
    // 0 shows the tooltip as text and any other size its initials.
    void AddButton(const ToolbarButtonDef& button, int glyphSize);

    CFrameWnd* frame_;
    UINT barId_;
};
