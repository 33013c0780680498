// What the drawing views and the procedure windows ask of the program above them: the current
// document, the undo store, the printer set-ups, the message pump and the output pane of the main
// window; and of the module window that holds a view: its recent commands. The application object
// implements ShellHost and installs itself while it lives; the module frames implement
// ModuleWindowLink. The layers below the application use these instead of the application's own
// classes, so they build and test without it.
#pragma once

#include <cstdint>

#include "platform/ui/window_messages.h"

class CCADUndo;
class CDocument;
class QByteArray;
class QRect;
class QWidget;
struct RecordDocumento;

// Commands of the application object that views also map.
inline constexpr UINT kCmdPrintSetup = 57606;
inline constexpr UINT kCmdPageSetup = 57605;

class ShellHost {
  public:
    // The document the program works on now (nullptr: none).
    virtual CDocument* CurrentDocument() const = 0;
    // The engine's record of the current document (nullptr before start-up made it).
    virtual RecordDocumento* EngineDocument() const = 0;
    // The undo store of the document's modules.
    virtual CCADUndo& UndoStore() = 0;
    // The program's page margins in hundredths of a millimetre.
    virtual QRect& ProgramPageMargins() = 0;
    // File > Imposta stampante... and File > Imposta pagina... on the current document.
    virtual void OnFilePrintSetup() = 0;
    virtual void OnFilePageSetup() = 0;
    // Lets waiting window events run, then idle work; 0 when the program is ending.
    virtual int PumpWaitingMessages() = 0;
    // Appends text (UTF-8) to the output pane of the main window (nothing without one).
    virtual void AppendOutputText(const QByteArray& text) = 0;
    // The module picker with a tab per kind (targetKind 0: open any kind): true with the chosen
    // module's kind and code (code 0: a new module) on OK.
    virtual bool PickModule(int32_t targetKind, QWidget* parent, int32_t& kind, int32_t& code) = 0;

  protected:
    ~ShellHost() = default;
};

// The installed host; nullptr while no program runs (tests of the lower layers).
ShellHost* GetShellHost();
// Installs host (nullptr: none) and returns the one installed before.
ShellHost* SetShellHost(ShellHost* host);

// The module window around a view.
class ModuleWindowLink {
  public:
    // The command joins the recent commands as newest, replacing any command of its group.
    virtual void AddRecentCommand(int32_t command, int32_t first, int32_t last) = 0;
    // The last command (0 when none).
    virtual int32_t LastCommand() const = 0;
    // A command that does not join the recent commands (copy, cut) has started: the window names
    // it, instead of the last command, while it runs.
    virtual void ShowRunningCommand(int32_t /*command*/) {}
    // Whether a procedure window previews its print blocks one after the other now.
    virtual bool ProcedurePreviewRunning() const = 0;

  protected:
    ~ModuleWindowLink() = default;
};

// The module window that holds widget (it or a parent of it); nullptr when none does.
ModuleWindowLink* ModuleWindowOf(QWidget* widget);
