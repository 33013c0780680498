// Frame windows: CFrameWnd (a main window with menu bar, accelerators, toolbars, a status bar
// and a view), CMDIFrameWnd (a main window whose client is an MDI area of CMDIChildWnd frames)
// and CMDIChildWnd (an MDI child frame holding one view). Menu and accelerator commands arrive
// as WM_COMMAND and are routed: MDI frame -> active child frame -> its view -> the view's
// document -> the child -> the main frame -> the application. Before a pop-up opens the frame
// asks each item's update handler whether it is enabled or checked (OnInitMenuPopup).
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

class QMdiArea;
class CView;
class CDocument;
class CStatusBar;
class CMDIChildWnd;

class CFrameWnd : public QMainWindow, public CMessageWnd {
  public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Builds the menu bar and the accelerators from resource tables and sets the title.
    void LoadFrame(const MenuItemDef* menu, int menuCount, const AccelDef* accels, int accelCount,
                   const QString& title);
    CMenu GetMenu() const;
    // A menu kept by the frame to be shown in the bar later (MDI frames show the menu of the
    // active child's kind): the pop-ups of the bar, each asking its items' states as it opens.
    using MenuSet = std::vector<QMenu*>;
    MenuSet CreateMenuSet(const MenuItemDef* menu, int count);
    // Shows a menu set in the bar in place of the current one (which stays alive).
    void SetMenuSet(const MenuSet& menu);
    // Adds accelerators that send their command to this frame while it or a child has focus.
    void LoadAccelTable(const AccelDef* accels, int count);

    // The view commands reach first; for an MDI frame that of the active child.
    virtual CView* GetActiveView() const;
    void SetActiveView(CView* view);
    virtual CDocument* GetActiveDocument() const;
    // The frame that is active: the active MDI child for an MDI frame, else this frame.
    virtual CMessageWnd* GetActiveFrame();

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    // Asks the update handlers of every command item of the pop-up; items nobody handles are
    // disabled. Derived frames edit the pop-up first and then call this.
    virtual void OnInitMenuPopup(CMenu popup, UINT index, BOOL sysMenu);
    // The status text for a string id (WM_SETMESSAGESTRING): the text, or the string id's text,
    // into the first status pane.
    virtual LRESULT OnSetMessageString(WPARAM id, LPARAM text);
    // Idle refresh of the status bar panes and the toolbars' buttons through update handlers.
    virtual void OnIdleUpdateCmdUI();

    void SetStatusBar(CStatusBar* bar);
    CStatusBar* GetStatusBar() const { return statusBar_; }
    // The string id whose text the message pane shows (the last one set by OnSetMessageString).
    UINT m_nIDLastMessage = 0;
    UINT m_nIDTracking = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Title parts: the program's title and the document's, joined by " - ".
    QString m_strTitle;
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // WM_CLOSE: the default closes the window (and ends the program for the main window).
    virtual void OnClose();
    // Called once the window is closing for good (WM_DESTROY).
    virtual void OnDestroy();

  private:
    CView* activeView_ = nullptr;
    CStatusBar* statusBar_ = nullptr;
    bool closing_ = false;
};

class CMDIFrameWnd : public CFrameWnd {
  public:
    explicit CMDIFrameWnd(QWidget* parent = nullptr);
    ~CMDIFrameWnd() override;

    QMdiArea* MDIClient() const { return mdiArea_; }
    CMDIChildWnd* MDIGetActive() const;
    // Every child frame, topmost (most recently activated) first.
    std::vector<CMDIChildWnd*> MDIChildren() const;
    void MDIActivate(CMDIChildWnd* child);
    void MDITile();
    void MDICascade();
    // Arranges the minimized children in a row along the bottom of the area, left to right in
    // their order, wrapping upwards when a row is full; other children stay where they are.
    void MDIIconArrange();
    // True when at least one child is minimized (something for MDIIconArrange to arrange).
    bool MDIHasIcons() const;
    // Adds a child frame to the MDI area (shown by the caller).
    void AddChild(CMDIChildWnd* child);

    CView* GetActiveView() const override;
    CMessageWnd* GetActiveFrame() override;
    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    // A child being destroyed is no longer told about activation.
    void ForgetChild(CMDIChildWnd* child);

  private:
    QMdiArea* mdiArea_;
    QPointer<QMdiSubWindow> lastActive_;
};

class CMDIChildWnd : public QMdiSubWindow, public CMessageWnd {
  public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Puts the view in the frame; the frame owns it from then on.
    void SetView(CView* view);
    CView* GetActiveView() const { return view_; }
    // Makes view the one that commands reach first, without placing it: for frames whose client
    // area holds several panes.
    void SetActiveView(CView* view) { view_ = view; }
    // Builds the client area when the template makes the frame; newView makes the template's view
    // on the document. The default puts that one view in the frame. FALSE: the frame is not made.
    virtual BOOL OnCreateClient(CDocument* document, const std::function<CView*()>& newView);
    // Runs the initial update of the frame's views once the frame is shown; the default that of
    // its view.
    virtual void InitialUpdateViews();
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    // The window's title.
    void SetWindowText(const QString& text);
    QString GetWindowText() const;

    BOOL OnCmdMsg(UINT id, CCmdUI* ui) override;
    // Runs after the child became active (TRUE) or stopped being active (FALSE).
    virtual void OnMDIActivate(BOOL activate);
    // WM_CLOSE: the default closes the frame.
    virtual void OnClose();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    CView* view_ = nullptr;
    bool closing_ = false;
};
