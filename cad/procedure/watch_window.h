// The debugger's watch window: a small floating tool window, "Variabili del processo", that lists
// every variable of a module with the value the running blocks see, while the module's procedure
// is run under the step debugger.
//
// The procedure frame owns it:
//   - creates it (`new CWatchVariableFrame(module, frameWidget)`, then `Create()`) when a debug run
//     starts or on its watch command when none exists;
//   - calls `Refresh()` when the run pauses at a block and when it resumes (kMsgDebugger with
//     wParam 1 and 3);
//   - deletes it on the watch command when it exists, when it receives kMsgDebugger with wParam
//     kDebugNotificaChiudi (the user closed the window), when debugging ends and when the frame
//     closes. Deleting it keeps its placement in the profile section "WatchVar".
// The list of variables is fixed when the window is created; the texts are read anew from the
// module at every repaint, so the list keeps no copy of names or values.
#pragma once

#include <QSize>
#include <cstdint>

#include "platform/ui/wnd.h"

class QTreeView;
class WatchVariableModel;
struct RecordModulo;

inline constexpr int32_t kStrVariabiliProcesso = 330;
inline constexpr int32_t kStrWatchNome = 331;
inline constexpr int32_t kStrWatchValore = 332;
inline constexpr int kIdWatchList = 1294;
// kMsgDebugger's wParam from the watch window to its owner: the user asks to close it.
inline constexpr int32_t kDebugNotificaChiudi = 2;

// The child that fills the frame: a report list with the columns "Nome" and "Valore", one row
// per variable of the module in the module's order.
class CWatchVariableDlg : public CWnd {
  public:
    CWatchVariableDlg(RecordModulo& module, QWidget* parent);
    ~CWatchVariableDlg() override;

    // Fills the list with the module's variables (their codes only) and sizes the columns.
    void OnInitDialog();
    // Takes the whole client area of the frame, each column half its width less 2 pixels.
    void Layout(QSize client);
    // Makes the list read its texts again.
    void Refresh();

    QTreeView* List() const { return m_pList; }
    int32_t ItemCount() const;
    // The text the list shows in a cell, read from the module at this moment.
    QString ItemText(int32_t row, int32_t column) const;

  private:
    QTreeView* m_pList = nullptr;
    WatchVariableModel* m_pModel = nullptr;
};

class CWatchVariableFrame : public CWnd {
  public:
    // The module is not owned and must outlive the window; owner receives the close request and
    // keeps the window above it.
    CWatchVariableFrame(RecordModulo& module, QWidget* owner);
    ~CWatchVariableFrame() override;

    // Builds the list, applies the placement kept in "WatchVar" (at (100, 100) in the dialog's
    // size the first time) and shows the window. A second call does nothing.
    void Create();
    void Refresh();

    CWatchVariableDlg* Dialog() const { return m_pDialog; }
    QWidget* Owner() const { return m_pOwner; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    RecordModulo& m_module;
    QWidget* m_pOwner;
    CWatchVariableDlg* m_pDialog = nullptr;
};
