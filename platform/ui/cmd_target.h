// Commands by number: CCmdTarget keeps a table of command handlers (WM_COMMAND ids) and of
// update handlers that enable, check or name the menu item, button or status pane bearing an id.
// Frames route a command along a chain of targets (view, document, frame, application) with
// OnCmdMsg; the first target that has a handler takes it.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/window_messages.h"

// The user-interface state of one command id, asked for before a menu opens and at idle time.
class CCmdUI {
  public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(const QString& text);

    UINT m_nID;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    QString m_strText;
    bool m_bTextSet = false;
};

class CCmdTarget {
  public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* ui)>;

    virtual ~CCmdTarget() = default;

    // With ui == nullptr runs the handler of id; otherwise lets the update handler of id fill ui
    // (a command handler without an update handler enables the item). TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* ui);

    // The command map. Later entries for the same id take precedence over earlier ones.
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, Handler handler);
    void MapUpdate(UINT id, UpdateHandler handler);
    void MapUpdateRange(UINT first, UINT last, UpdateHandler handler);

  private:
    struct Entry {
        UINT first, last;
        Handler command;
        UpdateHandler update;
    };
    std::vector<Entry> map_;
};
