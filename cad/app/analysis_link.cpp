/*
 * Answers the requests another program sends to the main window and shows the drawings it has left
 * in a shared folder. OnLinkMessage counts clients as they attach and detach, and CheckLinkClients
 * takes off those whose process has ended; both go through LinkClientLeft, which closes the
 * program when the count falls to zero. A show request reads the command file, drops unsuitable
 * entries, removes the modules about to be replaced, then imports each file into the engine
 * document and opens a window on it.
 */
#include "cad/app/analysis_link.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "cad/app/cad_app.h"
#include "cad/app/cad_doc.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_frame.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/shell/left_out_notice.h"
#include "cad/shell/record_read_check.h"
#include "cad/views/cad_messages.h"
#include "platform/core/codepage.h"
#include "platform/core/file.h"
#include "platform/core/link_folder.h"
#include "platform/core/ticks.h"
#include "platform/ui/process_messages.h"

const UINT g_nLinkMessage = platform::RegisterWindowMessage(QStringLiteral("YYYToCADMessage"));

namespace {

constexpr int32_t kKindDrawing = 10101;
constexpr UINT kCmdZoomExtents = 32826;
// Largest command file that is read, 1048576 bytes; a longer one counts as empty.
constexpr qint64 kMaxCommandFile = 1 << 20;

// The text of a line as a C string-to-integer conversion reads it (no leading digits: 0).
long LeadingNumber(const QByteArray& line) {
    return std::strtol(line.trimmed().constData(), nullptr, 10);
}

QString ModuleName(const DOC_ValueMD& summary) {
    // The name may fill its whole slot without a closing zero, so the search stops at the slot's
    // end.
    const char16_t* name = summary.nome;
    return QString::fromUtf16(name, std::find(name, name + kSlotNomeModulo, u'\0') - name);
}

// The names of the drawing modules, by position from 1.
struct DrawingModule {
    int32_t code;
    QString name;
};
std::vector<DrawingModule> DrawingModules(RecordDocumento& document) {
    std::vector<DrawingModule> modules;
    int32_t count = 0;
    GetNumModuli(document, count, kKindDrawing);
    for (int32_t position = 1; position <= count; ++position) {
        // Zeroed for each position, so a read that fills nothing leaves code 0 and an empty name.
        DOC_ValueMD summary{};
        ReadValueModulo(document, summary, position, kKindDrawing);
        modules.push_back({summary.codice, ModuleName(summary)});
    }
    return modules;
}

// The module's name as the analysis program wrote it: the entry without its extension, in the
// ANSI code page both programs compare in.
QString AnsiFolded(const QString& text) {
    // The trip through the code page makes the same substitutions in both names, so a character
    // the page lacks cannot alone make them differ.
    return QString::fromStdU16String(platform::AnsiToUtf16(platform::Utf16ToAnsi(text.toStdU16String())));
}

} // namespace

QString AnalysisLinkFolder(bool makeIt) {
    CCADBaseApp* app = CADApp();
    if (!app) return {};
    const QString base = app->m_strExchangeDir + QStringLiteral("../");
    return QString::fromStdString(platform::CadLinkFolder(QFile::encodeName(base).toStdString(), makeIt));
}

bool IsLinkEntry(const QString& entry) {
    // At least five characters, so that chopping the four of the extension still leaves a name:
    // a.gif passes and gives a, .gif does not.
    if (entry.size() <= 4 || entry.startsWith(QLatin1Char('.'))) return false;
    return std::none_of(entry.begin(), entry.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
}

// On FALSE the entries are empty and tiling keeps the caller's value.
BOOL ReadGIFShowFile(const QString& folder, int32_t& tiling, QStringList& entries) {
    entries.clear();
    const std::string path = platform::FindNameNoCase(QFile::encodeName(folder).toStdString(), "GIFShow");
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(path, platform::OpenMode::Read, true, error);
    if (file == platform::kInvalidFile) return FALSE;
    int64_t size = 0;
    QByteArray text;
    if (platform::FileLength(file, size) && size > 0 && size <= kMaxCommandFile) {
        text.resize(size);
        int64_t got = 0;
        // A failed read counts as an empty file, which the test for two lines then refuses.
        if (!platform::FileReadAll(file, text.data(), size, got)) got = 0;
        text.resize(got);
    }
    platform::CloseFile(file);
    QList<QByteArray> lines = text.split('\n');
    if (!text.isEmpty() && text.endsWith('\n')) lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    if (lines.size() < 2 || LeadingNumber(lines[0]) != 0) return FALSE;
    tiling = static_cast<int32_t>(LeadingNumber(lines[1]));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        const QByteArray entry = equals > 0 ? lines[i].mid(equals + 1) : QByteArray();
        entries.push_back(QString::fromStdU16String(
            platform::AnsiToUtf16(std::string_view(entry.constData(), static_cast<size_t>(entry.size())))));
    }
    return TRUE;
}

LRESULT CCADApp::OnLinkMessage(WPARAM wParam, LPARAM /*lParam*/) {
    // The probe is answered with the message's number; every other request gets 1, even a show
    // that displays nothing or a request not known here.
    switch (wParam) {
    case kLinkProbe:
        return static_cast<LRESULT>(g_nLinkMessage);
    case kLinkAttach:
        // A start without the -X switch adds one to this count for the user, which keeps it above
        // zero after the last client has left; with the switch, the last detach brings it to zero
        // and closes the program.
        m_nLinkClients += 1;
        // A client that can be named is watched, so that its end counts even without a detach.
        if (const qint64 pid = platform::MessageSender(); pid > 0)
            if (const quint64 started = platform::ProcessStartTime(pid); started != 0)
                m_aLinkClients.push_back({pid, started});
        return 1;
    case kLinkDetach: {
        const qint64 pid = platform::MessageSender();
        const auto client = std::find_if(m_aLinkClients.begin(), m_aLinkClients.end(),
                                         [pid](const LinkClient& c) { return c.pid == pid; });
        // Each attach adds its own entry, so a process that attached twice loses one per detach. A
        // client that could not be identified has no entry, yet its detach still counts.
        if (client != m_aLinkClients.end()) m_aLinkClients.erase(client);
        LinkClientLeft();
        return 1;
    }
    case kLinkShow:
        ShowLinkedDrawings();
        return 1;
    default:
        return 1;
    }
}

void CCADApp::LinkClientLeft() {
    m_nLinkClients -= 1;
    // Posted rather than sent, so the link request is answered before the window closes.
    if (m_nLinkClients == 0 && m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
}

void CCADApp::CheckLinkClients() {
    for (auto client = m_aLinkClients.begin(); client != m_aLinkClients.end();) {
        // The start time tells the client from a later process that got the same number. Zero was
        // never stored, so it cannot match.
        if (platform::ProcessStartTime(client->pid) == client->started) {
            ++client;
            continue;
        }
        client = m_aLinkClients.erase(client);
        LinkClientLeft();
    }
}

void CCADApp::ShowLinkedDrawings() {
    const QString folder = AnalysisLinkFolder();
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    RecordDocumento* document = EngineDocument();
    if (folder.isEmpty() || !frame || !document) return;
    int32_t tiling = 0;
    QStringList entries;
    if (!ReadGIFShowFile(folder, tiling, entries)) return;
    // Only plain names of files in the link folder are taken: an entry is never a way to open a
    // file elsewhere.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const QString& e) { return !IsLinkEntry(e); }),
        entries.end());

    // The modules that the new files replace go, with their windows.
    for (const QString& entry : entries) {
        const QString name = entry.chopped(4);
        // The list is read anew for each entry, since eliminating a module changes the document.
        // Only the first match goes.
        for (const DrawingModule& module : DrawingModules(*document)) {
            if (AnsiFolded(module.name).compare(AnsiFolded(name), Qt::CaseInsensitive) != 0) continue;
            if (CCADFrame* window = frame->FindFrameByName(module.name, kKindDrawing))
                window->SendMessage(WM_CLOSE);
            EliminaModulo(*document, kKindDrawing, module.code);
            break;
        }
    }
    // Every other drawing keeps its module but loses its window.
    for (const DrawingModule& module : DrawingModules(*document))
        if (CCADFrame* window = frame->FindFrameByModule(module.code, kKindDrawing))
            window->SendMessage(WM_CLOSE);

    std::vector<CCADFrame*> made;
    for (const QString& entry : entries) {
        if (m_pCurrentDoc) m_pCurrentDoc->MarkLinkDrawingShown();
        platform::OpenError error = platform::OpenError::None;
        const std::string path = platform::FindNameNoCase(QFile::encodeName(folder).toStdString(),
                                                          QFile::encodeName(entry).toStdString());
        const platform::FileHandle file =
            platform::OpenFile(path, platform::OpenMode::ReadWrite, true, error);
        if (file == platform::kInvalidFile) continue;
        int32_t kind = 0;
        int32_t code = 0;
        // Starts as a failure, so an import that reports nothing is skipped below; success is 0
        // with a positive code.
        int32_t result = 1;
        int32_t reset = 0;
        {
            // The records a drawing brings are checked as a document's are.
            RecordReadCheck check;
            ImportaGrInFile_CtrlCapStip(*document, file, kKindDrawing, kind, code, result);
            reset = check.reset();
        }
        platform::CloseFile(file);
        if (result != 0 || code <= 0) continue;
        ReportSettingsReset(QFile::decodeName(path.c_str()), reset);
        RecordModulo* module = nullptr;
        GetPointerModulo(*document, kind, code, module);
        if (!module) continue;
        uint64_t stamp = platform::FileTimeNow();
        StoreValueMD(*module, &stamp, 20);
        ModuleChoice choice;
        choice.code = code;
        choice.kind = kKindDrawing;
        // The import reports only kind and code; the name is looked up in the document.
        for (const DrawingModule& drawing : DrawingModules(*document))
            if (drawing.code == code) choice.name = drawing.name;
        if (CCADFrame* window = frame->OpenModuleFrame(choice)) {
            made.push_back(window);
            frame->SendMessage(WM_CAD_NOTIFY, 38, 0);
        }
    }
    if (made.empty()) return;
    frame->MDIActivate(made.front());
    if (tiling == 1) frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
    if (tiling == 2) frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    // Fitting the drawings follows the tiling, because tiling changes the size of the windows.
    for (CCADFrame* window : made)
        window->SendMessage(WM_COMMAND, kCmdZoomExtents, 0);
}
