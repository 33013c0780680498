/*
 * Drives the MDI child window that shows one drawing module: it opens the module in the engine,
 * handles undo, templates, variables and the status panes, and lets go of the module on closing.
 * Private messages arrive in WindowProc, while SendToView and SendToMain pass questions and news
 * to the active view and the main window. An edit follows one path: NotifyChanges spreads its undo
 * record, PushUndo stores it under a menu text, and the main window gets notification 29.
 * m_nUndoCommand overrides the command named in that text while a dialog command runs. CMDSFrame
 * adds the style tables and view steps.
 */
#include "cad/app/module_frame.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMoveEvent>
#include <cstddef>
#include <cstring>

#include "cad/app/cad_app.h"
#include "cad/app/command_options.h"
#include "cad/app/module_template_dialog.h"
#include "cad/app/small_select_dialogs.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/templates.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/null_objects.h"
#include "cad/procedure/var_input_dialog.h"
#include "cad/procedure/var_user_dialog.h"
#include "cad/shell/deferred_notices.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/left_out_notice.h"
#include "cad/shell/program_paths.h"
#include "cad/shell/record_read_check.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/style_tables.h"
#include "platform/core/message_box.h"
#include "platform/core/ticks.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/whole_chars_text.h"

namespace {

constexpr UINT kReselectFirst = 32780; // "Riseleziona questo comando" n = command - 32779
constexpr UINT kReselectLast = 32789;
constexpr int32_t kImportDxf = 32956;
constexpr int32_t kMsgTemplateRefused = 2141; // %1 the template's path, %2 the reason
constexpr int32_t kMsgHistoryUnbound = 542;   // objects of the undo history unbound
constexpr int32_t kMsgRicorsione = 14715;     // "L'oggetto introduce ricorsività"
// Each pair holds the string id of the menu text first and the command it sends second;
// ShowRecentMenu lists them in this order.
constexpr UINT kQueryCommands[][2] = {{460, 32889}, {459, 32890}, {458, 32891}};

QString String(int32_t id) {
    return platform::LoadResourceString(id);
}

// The text without its first "&".
QString WithoutFirstAmpersand(QString text) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0) text.remove(amp, 1);
    return text;
}

// Both ends belong to the range: 32839 and 32841 are both inside 32839 to 32841.
bool InRange(int32_t value, int32_t first, int32_t last) {
    return value >= first && value <= last;
}

// Copies the four bytes out instead of casting the pointer, because words inside an undo record
// may lie at addresses that are not aligned for an int32_t.
int32_t WordAt(const uint8_t* bytes, int64_t at) {
    int32_t value;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

// An open template file, closed when it goes.
struct TemplateFile {
    TemplateFile(const QString& path, platform::OpenMode mode) {
        platform::OpenError error = platform::OpenError::None;
        handle = platform::OpenFile(path.toStdString(), mode, true, error);
    }
    ~TemplateFile() {
        if (handle != platform::kInvalidFile) platform::CloseFile(handle);
    }
    TemplateFile(const TemplateFile&) = delete;
    TemplateFile& operator=(const TemplateFile&) = delete;
    platform::FileHandle handle = platform::kInvalidFile;
};

// An engine block, freed when it goes.
struct EngineBlock {
    explicit EngineBlock(int32_t size) { Allocate(block, size); }
    ~EngineBlock() { Deallocate(block); }
    EngineBlock(const EngineBlock&) = delete;
    EngineBlock& operator=(const EngineBlock&) = delete;
    void* block = nullptr;
};

} // namespace

// Binds the command ids to the methods below. The handlers capture this, so they hold only as long
// as the frame lives.
CCADFrame::CCADFrame() {
    // A module window is a window of the document: it shows the document's icon.
    setWindowIcon(QIcon(QStringLiteral(":/icons/application-x-torvelimax-drawing.svg")));
    // These three strings remember what each pane last showed. OnUpdatePane compares against them
    // and sends a text only when it differs.
    m_strPaneCommand = String(kPaneCommand);
    m_strPaneSubCommand = String(kPaneSubCommand);
    m_strPaneValues = String(kPaneValues);
    // Menu ids count from 1: 32780 gives n = 1 and so m_aRecent[0], the oldest entry. An id beyond
    // the current list is ignored. The command is posted, not sent, so this handler returns before
    // the main window starts it.
    MapCommandRange(kReselectFirst, kReselectLast, [this](UINT id) {
        const int32_t n = static_cast<int32_t>(id) - 32779;
        if (n >= 1 && n <= m_nRecent)
            PostToMain(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(m_aRecent[n - 1]), 0), 0);
    });
    for (UINT pane : {kPaneCommand, kPaneSubCommand, kPaneValues})
        MapUpdate(pane, [this](CCmdUI* ui) { OnUpdatePane(ui); });
    MapCommand(kCmdUndo, [this] { OnUndo(); });
    MapCommand(kCmdRedo, [this] { OnRedo(); });
    MapUpdate(kCmdUndo, [this](CCmdUI* ui) { OnUpdateUndoRedo(ui, true); });
    MapUpdate(kCmdRedo, [this](CCmdUI* ui) { OnUpdateUndoRedo(ui, false); });
    MapCommand(kCmdSaveTemplate, [this] { OnSaveTemplate(); });
    MapCommand(kCmdLoadTemplate, [this] { OnLoadTemplate(); });
    MapCommand(kCmdDeleteNullObjects, [this] { OnDeleteNullObjects(); });
    MapCommand(kCmdModuleVariables, [this] { OnModuleVariables(); });
    MapCommand(kCmdUserVariables, [this] { OnUserVariables(); });
    for (UINT id : {kCmdModuleVariables, kCmdUserVariables})
        MapUpdate(id, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

CCADFrame::~CCADFrame() = default;

// Opens the module in the engine and titles the window. Code 0 asks for a new module, and only
// then are the stamp and the copies from a source module made; an existing module returns early
// with its contents untouched.
void CCADFrame::SetModule(const QString& name, int32_t code, int32_t kind, int32_t sourceCode,
                          int32_t sourceKind, BOOL copyView, BOOL copyStyles) {
    m_strModuleName = name;
    m_nModuleCode = code;
    m_nModuleKind = kind;
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (document) {
        // The engine gets the name cut to its slot, while m_strModuleName keeps the full name for
        // the title and the dialogs.
        std::u16string wide = platform::LeftWholeChars(name, kSlotNomeModulo).toStdU16String();
        OpenModulo(*document, m_pModule, kind, m_nModuleCode, wide.c_str());
    }
    if (code != 0 || !m_pModule) {
        UpdateTitle();
        return;
    }
    // A new module may take the code of one deleted before: it starts with empty stacks, so that
    // Undo never replays the steps of the module that held the code.
    app->m_undo.DropModule(m_nModuleCode, m_nModuleKind);
    uint64_t stamp = platform::FileTimeNow();
    StoreValueMD(*m_pModule, &stamp, 20);
    UpdateTitle();
    // A source code below 1 means there is nothing to copy from. The view settings and the styles
    // are copied independently, and a source that cannot be found leaves the new module as it was
    // opened.
    if (sourceCode >= 1 && (copyView || copyStyles)) {
        RecordModulo* source = nullptr;
        GetPointerModulo(*document, sourceKind, sourceCode, source);
        if (source && copyView) CopyGRCModulo(*m_pModule, *source);
        if (source && copyStyles) CopyAllStiliModulo(*m_pModule, *source, 1);
    }
}

// Gives null when there is no active view or when it is of another class, so callers test the
// result before using it.
CCADView* CCADFrame::GetDrawingView() const {
    return dynamic_cast<CCADView*>(GetActiveView());
}

// Only the bit of value 2 counts here: flags 2 or 3 repaint the view, flags 1 or 4 do nothing.
void CCADFrame::Refresh(int32_t flags) {
    if (flags & 2) SendToView(WM_CAD_NOTIFY, 5, 0);
}

void CCADFrame::OnModuleVariables() {
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (!document || !m_pModule) return;
    CCADVarInputDlg dialog(*document, *m_pModule, m_strModuleName, m_nModuleCode, m_nModuleKind, this);
    if (dialog.DoModal() == IDOK) {
        // Only the module's present objects count as uses of a variable, so a variable that only
        // objects of the undo or redo history name may be deleted, or given a type or shape their
        // fields cannot take: those objects lose their bindings to it and come back with the
        // values they showed when they left the module, and the user is told. A variable given
        // another value keeps them bound: they come back showing it.
        if (CCADUndoMD* md = app->m_undo.FindModuleUndo(m_nModuleCode, m_nModuleKind);
            md && dialog.DeclarationsChanged()) {
            if (md->DropUnusableParameters(*m_pModule, dialog.DeletedCodes()) > 0)
                ShellMessageBox(kMsgHistoryUnbound, platform::MessageIcon::Exclamation);
        }
        SendToMain(WM_CAD_NOTIFY, 29, 0);
    }
    // Runs after a cancelled dialog too, since the repaint depends on the change flags and not on
    // the button pressed.
    Refresh(dialog.m_nChangeFlags);
}

void CCADFrame::OnUserVariables() {
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (!document || !m_pModule) return;
    CCADVarUserInputDlg dialog(*document, *m_pModule, m_strModuleName, m_nModuleCode, this);
    if (dialog.DoModal() == IDOK) SendToMain(WM_CAD_NOTIFY, 29, 0);
    Refresh(dialog.m_nChangeFlags);
}

// Picks the title pattern by module kind and puts the name in place of "%s". A kind outside these
// four leaves the title as it is.
void CCADFrame::UpdateTitle() {
    int32_t format = 0;
    switch (m_nModuleKind) {
    case 10101:
        format = 360;
        break;
    case 10201:
        format = 361;
        break;
    case 10301:
        format = 374;
        break;
    case 10401:
        format = 375;
        break;
    default:
        return;
    }
    SetWindowText(String(format).replace(QStringLiteral("%s"), m_strModuleName));
}

// Gives the running command while the view answers notification 1 with a non-zero value, and
// otherwise the last recent one. It also clears m_nRunningCommand once the view is idle, so a
// finished command is not shown again when a later job starts.
int32_t CCADFrame::ShownCommand() {
    if (m_nRunningCommand != 0 && SendToView(WM_CAD_NOTIFY, 1, 0) != 0) return m_nRunningCommand;
    m_nRunningCommand = 0;
    return LastCommand();
}

// Appends the command as the newest entry after removing those from first to last, so a family of
// commands keeps one place in the list. With 5, 11, 20 stored, adding 12 for the range 10 to 19
// leaves 5, 20, 12.
void CCADFrame::AddRecentCommand(int32_t command, int32_t first, int32_t last) {
    m_nUndoCommand = 0;
    m_nRunningCommand = 0;
    int32_t kept = 0;
    // Compacts in place: kept never runs ahead of i, so no entry is overwritten before it has been
    // read.
    for (int32_t i = 0; i < m_nRecent; ++i)
        if (!InRange(m_aRecent[i], first, last)) m_aRecent[kept++] = m_aRecent[i];
    m_nRecent = kept;
    // A full list loses its oldest entry, at index 0, to make room. Without this the append below
    // would write past the array.
    if (m_nRecent == kMaxRecentCommands) {
        for (int32_t i = 1; i < kMaxRecentCommands; ++i)
            m_aRecent[i - 1] = m_aRecent[i];
        --m_nRecent;
    }
    m_aRecent[m_nRecent++] = command;
}

// Looks the command up in the main window's menu bar, in the popups and the submenus inside them.
// Gives an empty text when it is not found, which ShowRecentMenu takes as a reason to leave the
// entry out.
QString CCADFrame::MenuTextOf(int32_t command) const {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd || command == 0) return {};
    const CMenu bar = app->m_pMainWnd->GetMenu();
    const UINT id = static_cast<UINT>(command);
    for (int top = 0; top < bar.GetMenuItemCount(); ++top) {
        const CMenu popup = bar.GetSubMenu(top);
        for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
            const CMenu sub = popup.GetSubMenu(i);
            const bool found = popup.GetMenuItemID(i) == id || (sub.IsValid() && sub.FindItem(id) >= 0);
            // For a command inside a submenu this is the text of the item that opens the submenu,
            // not the command's own. The part after the tab, where the shortcut stands, is cut
            // off.
            if (found) return popup.GetMenuString(i).section(QLatin1Char('\t'), 0, 0);
        }
    }
    return {};
}

// --- undo and redo -------------------------------------------------------------------------------

ViewUndoRecord CCADFrame::CurrentView() const {
    ViewUndoRecord record{static_cast<int32_t>(sizeof(ViewUndoRecord)), kUndoVista, 1, {}};
    for (int32_t i = 0; i < 3; ++i)
        LoadValueGRC(*m_pModule, &record.values[i], 31 + i);
    return record;
}

// Puts a stored view back and returns the view it replaces, which lets the opposite stack step
// back again. The current view has to be read first, before SetVistaGRC overwrites it.
std::vector<uint8_t> CCADFrame::RestoreView(const std::vector<uint8_t>& record) {
    const ViewUndoRecord current = CurrentView();
    std::vector<uint8_t> inverse(sizeof current);
    std::memcpy(inverse.data(), &current, sizeof current);
    // A record too short to hold the three values changes nothing; the caller still gets the
    // current view as the inverse.
    if (record.size() < sizeof(ViewUndoRecord)) return inverse;
    double values[3];
    std::memcpy(values, record.data() + offsetof(ViewUndoRecord, values), sizeof values);
    // Notification 7 answers with the module's graphic context as a pointer, or 0 when no module
    // is open.
    auto* grc = reinterpret_cast<uint8_t*>(OnAppNotify(7, 0));
    if (grc) SetVistaGRC(grc, values, 11);
    return inverse;
}

// Shared by undo and redo; returns true only when a step was applied. The view callback is handed
// to the stacks because restoring a view goes through the frame, while the engine needs only the
// document and the module.
bool CCADFrame::StepUndo(bool undo) {
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (!m_pModule || !document) return false;
    CCADUndoMD* md = app->m_undo.FindModuleUndo(m_nModuleCode, m_nModuleKind);
    if (!md || !(undo ? md->m_undo : md->m_redo).CanStep()) return false;
    std::vector<uint8_t> inverse;
    const auto view = [this](const std::vector<uint8_t>& record) { return RestoreView(record); };
    const bool applied = undo ? md->Undo(*document, *m_pModule, view, &inverse)
                              : md->Redo(*document, *m_pModule, view, &inverse);
    if (!applied) {
        // A step can be refused because it would make a module contain itself. That is the one
        // failure told to the user here; others return false without a message.
        if (md->Ricorsione()) {
            int32_t button = 0;
            MessageCode(kMsgRicorsione, button);
        }
        return false;
    }
    // The second word of a record is its kind. A view step changes no objects, so it is not spread
    // as an edit, and an inverse shorter than 8 bytes has no kind to read.
    if (inverse.size() >= 8 && WordAt(inverse.data(), 4) != kUndoVista) NotifyChanges(inverse.data());
    SendToMain(WM_CAD_NOTIFY, 29, 0);
    SendToMain(WM_CAD_NOTIFY, 36, 0);
    OnAppNotify(5, 0);
    return true;
}

void CCADFrame::OnUndo() {
    StepUndo(true);
}

void CCADFrame::OnRedo() {
    StepUndo(false);
}

// Sets the menu text and the enabled state from the module's own stack. A module without stacks
// gets the plain text at pattern + 1 and a disabled item.
void CCADFrame::OnUpdateUndoRedo(CCmdUI* ui, bool undo) {
    CCADBaseApp* app = CADApp();
    CCADUndoMD* md = app && m_pModule ? app->m_undo.FindModuleUndo(m_nModuleCode, m_nModuleKind) : nullptr;
    const int32_t pattern = undo ? kUndoMenuPattern : kRedoMenuPattern;
    if (!md) {
        ui->Enable(FALSE);
        ui->SetText(String(pattern + 1));
        return;
    }
    CCADUndoFile& stack = undo ? md->m_undo : md->m_redo;
    const QString text = QString::fromStdString(stack.GetMenuText(pattern));
    // A step is offered only while the view is idle, so that objects are not changed under a job
    // that is still using them.
    ui->Enable(stack.CanStep() && SendToView(WM_CAD_NOTIFY, 1, 0) == 0);
    ui->SetText(text);
}

// Stores the record under the text of m_nUndoCommand if that is set, and of the last recent
// command otherwise. Commands run from a dialog set the member first, or their step would carry
// the name of whatever was drawn before.
void CCADFrame::PushUndo(const void* record) {
    CCADBaseApp* app = CADApp();
    if (!app || !m_pModule) return;
    const int32_t command = m_nUndoCommand != 0 ? m_nUndoCommand : LastCommand();
    app->m_undo.GetModuleUndo(m_nModuleCode, m_nModuleKind).Push(UndoDescriptionId(command), record);
}

// Records the view as it is at the time of the call, so it has to run before the view changes.
void CCADFrame::PushViewUndo(int32_t command) {
    CCADBaseApp* app = CADApp();
    if (!app || !m_pModule) return;
    const ViewUndoRecord record = CurrentView();
    app->m_undo.GetModuleUndo(m_nModuleCode, m_nModuleKind).Push(UndoDescriptionId(command), &record);
}

// Tells the main window that this module changed, then walks the undo record and reports single
// objects to the view's cache. A null record stops after the first part. The record starts with
// its total length at byte 0 and its kind at byte 4.
void CCADFrame::NotifyChanges(const void* record) {
    SendToMain(WM_CAD_NOTIFY, 23, reinterpret_cast<LPARAM>(m_pModule));
    if (!record) return;
    const auto* bytes = static_cast<const uint8_t*>(record);
    const int32_t total = WordAt(bytes, 0);
    // Object steps, alone or inside a group; every length is checked against what holds it.
    std::vector<std::pair<int64_t, int64_t>> steps; // start, end
    if (total >= kDimTestaUndo && WordAt(bytes, 4) == kUndoOggetti) {
        steps.emplace_back(0, total);
    } else if (total >= kDimTestaGruppo && WordAt(bytes, 4) == kUndoGruppo) {
        // Each record inside the group starts with its length and kind, hence the 8 bytes
        // required. A length under 8 ends the walk, since 0 would loop for ever, and so does one
        // that passes the end: at 60 in a group of 100, a length of 50 would reach 110.
        for (int64_t at = kDimTestaGruppo; at + 8 <= total;) {
            const int32_t length = WordAt(bytes, at);
            if (length < 8 || at + length > total) break;
            if (length >= kDimTestaUndo && WordAt(bytes, at + 4) == kUndoOggetti)
                steps.emplace_back(at, at + length);
            at += length;
        }
    }
    // The header of an object step has another size in modules of kinds 10301 and 10401. With the
    // wrong size the steps after the first would be read from the wrong place.
    const bool tree = m_nModuleKind == 10301 || m_nModuleKind == 10401;
    const int64_t head = tree ? kDimPassoOggettoAlbero : kDimPassoOggetto;
    for (auto [start, end] : steps) {
        const int32_t count = WordAt(bytes, start + 8);
        int64_t at = start + kDimTestaUndo;
        // The stored count does not end the walk alone: a step whose header would pass the end of
        // its record stops it too.
        for (int32_t n = 0; n < count && at + head <= end; ++n) {
            const int32_t position = WordAt(bytes, at);
            const int32_t data = WordAt(bytes, at + 4);
            // Only steps with a negative position reach the view's cache. The message points to a
            // local array, which works because it is sent and not posted.
            if (position < 0) {
                int32_t cached[4] = {m_nModuleKind, m_nModuleCode, WordAt(bytes, at + 8), 0};
                SendToView(WM_CAD_DIBCACHE, 3, reinterpret_cast<LPARAM>(cached));
            }
            // A negative data length would move the walk backwards, so it ends here. Otherwise the
            // next step starts after this header and its data.
            if (data < 0) break;
            at += head + data;
        }
    }
}

// --- module templates ----------------------------------------------------------------------------

BOOL CCADFrame::PromptTemplateFile(bool open, int32_t titleId, QString& path) {
    CLVFileDialog dialog(open, QStringLiteral("GrcFolder"), QString(), QStringLiteral("gmm"), QString());
    dialog.m_aFilterNames.push_back(QStringLiteral("Modello di modulo (*.gmm) "));
    dialog.m_aFilterExts.push_back(QStringLiteral("*.gmm"));
    dialog.m_strTitle = String(titleId);
    if (dialog.DoModal() != kFileDialogOk) return FALSE;
    path = dialog.GetPathName();
    return TRUE;
}

void CCADFrame::OnSaveTemplate() {
    QString path;
    if (!m_pModule || !PromptTemplateFile(false, 540, path)) return;
    // Has to be asked before the file is opened: OpenOrCreate makes a missing file, after which
    // every path would look like an existing template.
    const int32_t mode = FileExists(path) ? 2 : 1;
    // Not truncated on opening: the engine checks an existing template's header first and cuts
    // the file to what it wrote.
    TemplateFile file(path, platform::OpenMode::OpenOrCreate);
    if (file.handle == platform::kInvalidFile) return;
    SalvaModelloModulo(file.handle, *m_pModule, mode);
}

// Loads the parts of a template chosen in the dialog. The file is opened before the choice is
// asked for, so an unreadable file ends the command without a dialog. Only a load that includes
// styles leaves an undo step.
void CCADFrame::OnLoadTemplate() {
    QString path;
    if (!m_pModule || !PromptTemplateFile(true, 539, path)) return;
    TemplateFile file(path, platform::OpenMode::Read);
    if (file.handle == platform::kInvalidFile) return;
    CModelloModuloDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    const int32_t mask = dialog.Mask();
    const bool styles = (mask & kModelloStili) != 0;
    EngineBlock undo(100);
    if (styles) m_nUndoCommand = static_cast<int32_t>(kCmdLoadTemplate);
    int32_t result = 0;
    // Holds back the messages raised while loading, since only the result tells how to show them:
    // joined as the reasons of one refusal, or one by one after a success.
    DeferredNotices deferred;
    int32_t reset = 0;
    {
        // A module template's records are checked as a document's are.
        RecordReadCheck check;
        CaricaModelloModulo(file.handle, *m_pModule, undo.block, mask, result);
        // The count is read while the check still exists, and the inner block ends the check
        // before any message box opens.
        reset = check.reset();
    }
    const auto notices = deferred.Release();
    if (result != 0) {
        QStringList reasons;
        for (const auto& notice : notices)
            reasons << notice.first;
        QString text = String(kMsgTemplateRefused);
        text.replace(QStringLiteral("%1"), path)
            .replace(QStringLiteral("%2"), reasons.join(QLatin1Char('\n')));
        ShellMessageBox(text, platform::MessageIcon::Exclamation);
    } else {
        for (const auto& notice : notices)
            ShellMessageBox(notice.first, notice.second);
        ReportSettingsReset(path, reset);
    }
    if (styles) {
        // An empty record is not pushed, so a load that changed no style adds no step that would
        // undo nothing.
        if (undo.block && !TestUndoVuoto(undo.block)) {
            NotifyChanges(undo.block);
            PushUndo(undo.block);
        }
        // Cleared only after PushUndo has read it; left set, it would give the next edits the name
        // of this command.
        m_nUndoCommand = 0;
    }
    // A refused template changed nothing: the document stays as it was, unchanged included.
    if (result != 0) return;
    SendToMain(WM_CAD_NOTIFY, 29, 0);
    SendMessage(WM_CAD_NOTIFY, 12, 0);
    // A refused template leaves the view as it was.
    if (mask & kModelloGrafica) SendMessage(WM_CAD_NOTIFY, 60, 0);
}

// Works in two passes over the same engine call. Mode 0 gives the counts shown in the dialog, then
// the mode built from the two check boxes does the deleting.
void CCADFrame::OnDeleteNullObjects() {
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (!document || !m_pModule) return;
    EngineBlock undo(100);
    int32_t total = 0, parametric = 0, mode = 0;
    CancellaOggettiNulli(*document, *m_pModule, undo.block, total, parametric, mode);
    CCancellaNullDlg dialog(total, parametric, this);
    if (dialog.DoModal() != IDOK) return;
    mode = (dialog.m_bNonParametric ? kNulliSenzaParametri : 0) |
           (dialog.m_bParametric ? kNulliConParametri : 0);
    // With neither box ticked there is nothing to delete, so no step is pushed and the document is
    // not reported as changed.
    if (mode == 0) return;
    m_nUndoCommand = static_cast<int32_t>(kCmdDeleteNullObjects);
    CancellaOggettiNulli(*document, *m_pModule, undo.block, total, parametric, mode);
    NotifyChanges(undo.block);
    PushUndo(undo.block);
    SendToMain(WM_CAD_NOTIFY, 29, 0);
    if (CCADView* view = GetDrawingView()) view->InvalidateView();
    m_nUndoCommand = 0;
}

// Runs for each of the three panes and picks text and remembered string by pane id. With no
// command to show, the pane keeps the text it has.
void CCADFrame::OnUpdatePane(CCmdUI* ui) {
    const int32_t last = ShownCommand();
    // A command outside the recent ones has no variant: its sub-command pane stays empty.
    const bool running = last != LastCommand();
    if (last != 0) {
        QString text;
        QString* stored = nullptr;
        switch (ui->m_nID) {
        case kPaneCommand:
            text = MenuTextOf(last);
            stored = &m_strPaneCommand;
            break;
        case kPaneSubCommand:
            if (!running) text = String(m_nSubCommandId);
            stored = &m_strPaneSubCommand;
            break;
        default:
            // For these commands the pane shows the number of sides, value 400 of the graphic
            // context. String 228 serves as a printf format for one unsigned number, and without a
            // module the number is 0.
            if (InRange(last, 32839, 32841)) {
                int32_t sides = 0;
                if (m_pModule) LoadValueGRC(*m_pModule, &sides, 400);
                text = QString::asprintf(String(228).toUtf8().constData(), static_cast<unsigned>(sides));
            } else if (InRange(last, 32940, 32944) || last == 32979) {
                text = String(kPaneValues);
            }
            stored = &m_strPaneValues;
            break;
        }
        // The comparison uses the text with its "&", as stored, while the pane shows it without.
        // Updates come often, and this test keeps them from sending the same text again.
        if (text != *stored) {
            *stored = text;
            const QString shown = WithoutFirstAmpersand(text);
            ui->SetText(shown);
            if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) {
                // Kept in a named variable so that the bytes outlive the call; the message carries
                // only a pointer to them.
                const QByteArray utf8 = shown.toUtf8();
                ::SendMessage(static_cast<QWidget*>(app->m_pMainWnd->GetStatusBar()), WM_CAD_STATUSTEXT,
                              ui->m_nID, reinterpret_cast<LPARAM>(utf8.constData()));
            }
        }
    }
    ui->SetCheck(SendToView(WM_CAD_NOTIFY, 1, 0) != 0 ? 1 : 0);
    ui->Enable(TRUE);
}

// Turns the option of a command record into the string shown in the sub-command pane. For the
// engine codes listed first and for kImportDxf the option already is the string id, and the record
// stays unchanged.
void CCADFrame::ApplyCommandOption(CADCommandRecord& record) {
    const int32_t engine = record.engineCode;
    if (engine == 110000 || engine == 111100 || engine == 111200 || engine == 112000 || engine == 115000) {
        m_nSubCommandId = record.option;
        return;
    }
    const int32_t last = LastCommand();
    if (last == 0) return;
    if (last == kImportDxf) {
        m_nSubCommandId = record.option;
        return;
    }
    const CommandOptionTable* table = CommandOptions(last);
    // Options count from 1: option 2 takes entries[1], whose engine code replaces the 2 in the
    // record and whose string id goes to the pane. An option beyond the table's count changes
    // nothing.
    if (record.option >= 1 && table && table->count >= record.option) {
        const CommandOption& entry = table->entries[record.option - 1];
        record.option = entry.engineCode;
        m_nSubCommandId = entry.stringId;
        return;
    }
    // Without an option, these commands name their variant after value 72 of the graphic context:
    // 1087 when it is not zero, 1086 when it is zero or no module is open.
    if (record.option < 1 && InRange(last, 32940, 32944)) {
        int32_t copy = 0;
        if (m_pModule) LoadValueGRC(*m_pModule, &copy, 72);
        m_nSubCommandId = copy != 0 ? 1087 : 1086;
    }
}

void CCADFrame::ShowRecentMenu(const QPoint& point, bool withQueries) {
    QMenu popup;
    CMenu menu(&popup);
    // Runs from the newest entry to the oldest, and each item keeps the number of its place in the
    // list. With three entries the ids are 32782, 32781, 32780, which the constructor's handler
    // turns back into indexes 2, 1, 0.
    for (int32_t n = m_nRecent; n >= 1; --n) {
        const QString text = MenuTextOf(m_aRecent[n - 1]);
        if (!text.isEmpty()) menu.AppendMenu(MF_STRING, static_cast<UINT>(32779 + n), text);
    }
    if (withQueries) {
        // The separator is left out when no recent command made it into the menu, so the menu
        // never begins with a line.
        if (menu.GetMenuItemCount() > 0) menu.AppendMenu(MF_SEPARATOR);
        for (const auto& query : kQueryCommands)
            menu.AppendMenu(MF_STRING, query[1], String(static_cast<int32_t>(query[0])));
    }
    menu.TrackPopupMenu(point, this);
}

// Carries out the actions asked for by WM_CAD_FRAMECOMMAND and returns 1, or 0 when the frame has
// no drawing view. data may point to the menu position and is read only during the call, so the
// message must be sent, not posted.
LRESULT CCADFrame::OnFrameCommand(WPARAM code, LPARAM data) {
    if (!GetDrawingView()) return 0;
    const QPoint point = data ? *reinterpret_cast<const QPoint*>(data) : QPoint();
    const int32_t last = LastCommand();
    switch (code) {
    case 1: {
        if (last == 0 || SendToView(WM_CAD_NOTIFY, 1, 0) != 0) break;
        int32_t repeat = last;
        // A DXF import is not repeated; the command before it is taken instead. If there is none,
        // or it is an import as well, nothing runs.
        if (repeat == kImportDxf) {
            repeat = m_nRecent >= 2 ? m_aRecent[m_nRecent - 2] : 0;
            if (repeat == kImportDxf) repeat = 0;
        }
        if (repeat != 0) SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(repeat), 0), 0);
        break;
    }
    case 3: {
        QMenu popup;
        if (BuildOptionsMenu(CMenu(&popup), last, FALSE)) {
            CWinApp* app = AfxGetApp();
            // The main window owns this menu, so the chosen option reaches it as a command; the
            // frame takes that part only when there is no application object.
            CMenu(&popup).TrackPopupMenu(point, app ? app->m_pMainWnd : static_cast<CMessageWnd*>(this));
        }
        break;
    }
    case 4: {
        int32_t values = 0;
        if (InRange(last, 32839, 32841)) values = 32842;
        if (InRange(last, 32940, 32944)) values = 33040;
        if (last == 32979) values = 32856;
        if (values != 0) SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(values), 0), 0);
        break;
    }
    case 20:
        ShowRecentMenu(point, false);
        break;
    case 21:
        ShowRecentMenu(point, true);
        break;
    default:
        // Sets the remembered texts back to the defaults, so the next OnUpdatePane sends its text
        // again unless it equals the default.
        m_strPaneCommand = String(kPaneCommand);
        m_strPaneSubCommand = String(kPaneSubCommand);
        m_strPaneValues = String(kPaneValues);
        break;
    }
    return 1;
}

// Answers the notifications sent to the frame. Some are passed to the view unchanged, some return
// a value or pointer of the frame, and the rest act on it; an unknown code returns 0.
LRESULT CCADFrame::OnAppNotify(WPARAM code, LPARAM data) {
    switch (code) {
    case 1:
    case 2:
    case 12:
    case 42:
    case 49:
    case 60:
        return SendToView(WM_CAD_NOTIFY, code, data);
    case 3:
        // A finished edit arrives here with its undo record. An empty one is dropped, so the
        // document is not reported as changed and the undo stack gets no empty step.
        if (data && !TestUndoVuoto(reinterpret_cast<const void*>(data))) {
            NotifyChanges(reinterpret_cast<const void*>(data));
            PushUndo(reinterpret_cast<const void*>(data));
            SendToMain(WM_CAD_NOTIFY, 29, 0);
        }
        return 1;
    case 5:
        if (CCADView* view = GetDrawingView()) view->InvalidateView();
        return 1;
    case 7: {
        if (!m_pModule) return 0;
        void* context = nullptr;
        LoadValueMD(*m_pModule, &context, 10);
        return reinterpret_cast<LRESULT>(context);
    }
    case 8:
        return reinterpret_cast<LRESULT>(m_pModule);
    case 11:
        return m_nModuleCode;
    case 15:
        if (data) ApplyCommandOption(*reinterpret_cast<CADCommandRecord*>(data));
        return 0;
    case 16:
        return UndoDescriptionId(LastCommand());
    case 17:
        return m_nModuleKind;
    case 21:
        return reinterpret_cast<LRESULT>(GetDrawingView());
    case 23: {
        auto* changed = reinterpret_cast<RecordModulo*>(data);
        CCADBaseApp* app = CADApp();
        RecordDocumento* document = app ? app->EngineDocument() : nullptr;
        // Reacts only to changes in another module: this frame's own module has nothing to look
        // up. If the changed one is contained in this module, the view is repainted, because its
        // drawing shows the other's contents.
        if (!changed || changed == m_pModule || !m_pModule || !document) return 0;
        int32_t kind = 0;
        int32_t code = 0;
        LoadValueMD(*changed, &kind, 2);
        LoadValueMD(*changed, &code, 3);
        int32_t found = 0;
        ModuloContieneModulo(*document, *m_pModule, kind, code, found);
        if (found == 1) OnAppNotify(5, 0);
        return 0;
    }
    case 35:
        // Drops a pending click to swallow, so the next press goes straight to the view.
        m_bEatClick = FALSE;
        WatchView();
        return 0;
    case 39:
        return LastCommandKind(ShownCommand());
    case 40:
        m_nSubCommandId = static_cast<int32_t>(data);
        return 0;
    case 45:
        if (CCADView* view = GetDrawingView()) view->setFocus();
        return 0;
    case 55: {
        if (m_pModule) {
            int32_t layer = static_cast<int32_t>(data);
            StoreValueMD(*m_pModule, &layer, 40);
        }
        // The focus goes back to the view after the layer is chosen, even when no module was open
        // to store it in.
        OnAppNotify(45, 0);
        return 1;
    }
    default:
        return 0;
    }
}

LRESULT CCADFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAD_NOTIFY) return OnAppNotify(wParam, lParam);
    if (message == WM_CAD_FRAMECOMMAND) return OnFrameCommand(wParam, lParam);
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

// May be called repeatedly for the same view: Qt moves a filter that is already installed instead
// of adding it twice, so each event is still seen once.
void CCADFrame::WatchView() {
    if (CCADView* view = GetDrawingView()) view->installEventFilter(this);
}

// Keeps the click that activates a window from drawing in it. A press on an inactive window sets
// m_bEatClick and is swallowed, its release is swallowed through m_bEatRelease, and the second
// press reaches the view.
bool CCADFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != GetDrawingView()) return CMDIChildWnd::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on the view of an inactive window activates the window and goes no further.
        if (mdiArea() && mdiArea()->activeSubWindow() != this) {
            MDIActivate();
            m_bEatClick = TRUE;
        }
        if (m_bEatClick) {
            m_bEatClick = FALSE;
            // The release has to go with its press, or the view would get a button release it
            // never saw pressed.
            m_bEatRelease = true;
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (!m_bEatRelease) return false;
        m_bEatRelease = false;
        return true;
    default:
        return false;
    }
}

void CCADFrame::moveEvent(QMoveEvent* event) {
    CMDIChildWnd::moveEvent(event);
    // The view keeps its place inside the frame and so gets no move event of its own; this tells
    // it that its position on the screen has changed.
    SendToView(WM_MOVE, 0, 0);
}

// A window that loses activation ends the jobs of its view. One that gains it watches the view and
// arms the swallowing of the next press, also when it was activated by other means than a click on
// the view.
void CCADFrame::OnMDIActivate(BOOL activate) {
    CMDIChildWnd::OnMDIActivate(activate);
    if (!activate) {
        SendToView(WM_CAD_ENDJOBS, 32832, 0);
        return;
    }
    WatchView();
    m_bEatClick = TRUE;
    SendToMain(WM_CAD_NOTIFY, 38, 0);
}

void CCADFrame::EndViewJobs(UINT id) {
    // A copy: a view may leave the list while its jobs end.
    const std::vector<CCADView*> views = CADViewList();
    for (CCADView* view : views)
        view->SendMessage(WM_CAD_ENDJOBS, id, 0);
}

// A null ui means the command is being carried out, and the jobs of all views end before it runs.
// With a ui only the state of a menu item is asked for, which must not interrupt a drawing in
// progress.
BOOL CCADFrame::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (!ui) EndViewJobs(id);
    return CMDIChildWnd::OnCmdMsg(id, ui);
}

void CCADFrame::OnClose() {
    // The view's jobs end first, while the module they work on is still open.
    SendToView(WM_CAD_ENDJOBS, 57665, 0);
    if (m_pModule) CloseModulo(*m_pModule);
    CMDIChildWnd::OnClose();
    SendToMain(WM_CAD_NOTIFY, 38, 1);
    // A closed frame lets go of its module: a document that closes frees its modules once its
    // windows are closed, and a paint still on its way to this frame's views must find none.
    m_pModule = nullptr;
}

void CCADFrame::contextMenuEvent(QContextMenuEvent* event) {
    // The message carries the address of this local point. SendMessage returns only after
    // OnFrameCommand has used it, so the point lives long enough.
    const QPoint point = event->globalPos();
    SendMessage(WM_CAD_FRAMECOMMAND, 21, reinterpret_cast<LPARAM>(&point));
}

void CCADFrame::PostToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        app->m_pMainWnd->PostMessage(message, wParam, lParam);
}

LRESULT CCADFrame::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->SendMessage(message, wParam, lParam) : 0;
}

// Returns 0 when there is no drawing view, which callers asking notification 1 read as no job
// running.
LRESULT CCADFrame::SendToView(UINT message, WPARAM wParam, LPARAM lParam) const {
    CCADView* view = GetDrawingView();
    return view ? view->SendMessage(message, wParam, lParam) : 0;
}

CMDSFrame::CMDSFrame() {
    MapCommand(kCmdCloseModule, [this] { SendMessage(WM_CLOSE); });
    MapCommandRange(kCmdStyleTableFirst, kCmdStyleTableLast, [this](UINT id) { OnStyleTable(id); });
    MapUpdateRange(kCmdStyleTableFirst, kCmdStyleTableLast, [this](CCmdUI* ui) {
        ui->Enable(m_pModule &&
                   HasStyleTableDlg(kStileColore + static_cast<int32_t>(ui->m_nID - kCmdStyleTableFirst)));
    });
}

void CMDSFrame::OnStyleTable(UINT id) {
    // Set for as long as the dialog runs, so the undo steps it pushes are named after this table,
    // and cleared afterwards whatever the result.
    m_nUndoCommand = static_cast<int32_t>(id);
    const int result =
        RunStyleTable(*this, m_pModule, kStileColore + static_cast<int32_t>(id - kCmdStyleTableFirst));
    m_nUndoCommand = 0;
    // A changed table has reached the undo stack, and the document knows it is modified.
    if (result == IDOK) Refresh(2);
}

// Handles two codes itself and leaves the others to the base class. Code 37 must be sent before
// the view is changed, because the step stores the view found at that moment; data is the command
// that names it.
LRESULT CMDSFrame::OnAppNotify(WPARAM code, LPARAM data) {
    if (code == 37) {
        PushViewUndo(static_cast<int32_t>(data));
        return 1;
    }
    if (code == 44) return 1278;
    return CCADFrame::OnAppNotify(code, data);
}
