#include "cad/app/exchange_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "cad/app/cad_app.h"
#include "cad/app/import_scale_dialog.h"
#include "cad/app/module_frame.h"
#include "cad/app/plugin_host.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/left_out_notice.h"
#include "cad/shell/record_read_check.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/temp_folder.h"
#include "cad/views/cad_messages.h"
#include "platform/core/message_box.h"
#include "platform/core/ticks.h"

namespace {

constexpr int32_t kCommandExport = 115000;
constexpr int32_t kSubCommandPluginExport = 115200;
constexpr int32_t kCommandInsertInstance = 207000;
constexpr int32_t kCmdPluginImportRecent = 32956;
constexpr int32_t kMsgErroreAllaRiga = 15001;   // "Errore alla riga numero:"
constexpr int32_t kMsgBloccoConDisegno = 15008; // "Un modulo blocco non può includere un modulo disegno"
// "Il programma non accetta il file di scambio scritto dal plug-in (riga %1): ..."
constexpr int32_t kMsgScambioDelPluginRifiutato = 15018;
const QString kFolderKey = QStringLiteral("DXFFolderIn");

ExchangeFileImporter g_importer = nullptr;

CExchangeInterface* Plugin(int32_t index) {
    CCADBaseApp* app = CADApp();
    return app ? app->m_aPlugins.GetAt(index) : nullptr;
}

// Shows the wait cursor while a plug-in converts.
class ExchangeWaitCursor {
  public:
    ExchangeWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ExchangeWaitCursor() { QApplication::restoreOverrideCursor(); }
};

void ShowPluginResult(int32_t result) {
    if (const int32_t id = PluginResultMessage(result))
        ShellMessageBox(id, platform::MessageIcon::Exclamation);
}

// While the program's import reads the exchange file a plug-in converted from a foreign file,
// a refusal is of what the plug-in wrote, which the user never sees: the error box names the file
// the user chose, says that the plug-in's file was refused (not the chosen file), then the reason. A refusal
// for memory takes the form of the plug-in's own refusal for memory (a warning naming the file and the
// reason), without a row: the merge knows none of the foreign file's.
class RefusalNamesForeignFile {
  public:
    explicit RefusalNamesForeignFile(const QString& path) {
        path_ = QDir::toNativeSeparators(path).toStdString();
        previous_ = platform::SetMessageBoxHandler(&Show);
    }
    ~RefusalNamesForeignFile() { platform::SetMessageBoxHandler(previous_); }
    RefusalNamesForeignFile(const RefusalNamesForeignFile&) = delete;
    RefusalNamesForeignFile& operator=(const RefusalNamesForeignFile&) = delete;

  private:
    // The import's refusal reads "Errore alla riga numero:", the row, then the reason.
    static int32_t Show(const platform::MessageBoxRequest& request) {
        const std::string head = ShellString(kMsgErroreAllaRiga).toStdString() + "\n";
        const std::string_view text = request.text;
        if (request.icon != platform::MessageIcon::Error || text.substr(0, head.size()) != head)
            return previous_(request);
        const size_t rowEnd = text.find('\n', head.size());
        const std::string reason =
            rowEnd == std::string_view::npos ? std::string() : std::string(text.substr(rowEnd + 1));
        platform::MessageBoxRequest named = request;
        std::string body;
        if (reason == ShellString(kGIFMemoria).toStdString()) {
            body = path_ + "\n" + reason;
            named.text = body;
            named.icon = platform::MessageIcon::Exclamation;
            return previous_(named);
        }
        // Any other refusal is of the file the plug-in wrote, not of the user's: the box says so,
        // with the row of the exchange file for whoever mends the plug-in, then the reason.
        const std::string row(text.substr(
            head.size(), rowEnd == std::string_view::npos ? std::string_view::npos : rowEnd - head.size()));
        const QString refused =
            ShellString(kMsgScambioDelPluginRifiutato).arg(QString::fromStdString(row).trimmed());
        body = path_ + "\n" + refused.toStdString() + (reason.empty() ? "" : "\n" + reason);
        named.text = body;
        return previous_(named);
    }
    static inline std::string path_;
    static inline platform::MessageBoxHandler previous_ = nullptr;
};

// Asks for the foreign file with the plug-in's filter; empty after cancel.
QString ChooseForeignFile(bool open, const CExchangeInterface& plugin) {
    CLVFileDialog dialog(open, kFolderKey, QDir::homePath(), plugin.m_strExtension, QString());
    const QString text = plugin.DialogFilter();
    dialog.m_aFilterNames << text.left(text.lastIndexOf(QLatin1Char('('))).trimmed();
    dialog.m_aFilterExts << QString::fromLocal8Bit(plugin.m_filter.constData() +
                                                   std::strlen(plugin.m_filter.constData()) + 1);
    if (dialog.DoModal() != IDOK) return QString();
    dialog.SaveDefaultDirectory();
    return dialog.GetPathName();
}

} // namespace

ExchangeFileImporter SetExchangeFileImporter(ExchangeFileImporter importer) {
    ExchangeFileImporter previous = g_importer;
    g_importer = importer;
    return previous;
}

int32_t PluginResultMessage(int32_t result) {
    return result >= kPluginSourceNotOpened && result <= kPluginBadExchangeVersion ? 3224 + result : 0;
}

CExchangeView::CExchangeView(QWidget* parent) : CCADView(parent) {
    MapCommandRange(kCmdPluginImportFirst, kCmdPluginImportFirst + kMaxPlugins - 1,
                    [this](UINT id) { OnPluginImport(static_cast<int32_t>(id - kCmdPluginImportFirst)); });
    MapCommandRange(kCmdPluginExportFirst, kCmdPluginExportFirst + kMaxPlugins - 1,
                    [this](UINT id) { OnPluginExport(static_cast<int32_t>(id - kCmdPluginExportFirst)); });
}

bool CExchangeView::MakeExchangeFileName() {
    const std::string folder = CadTempFolder();
    if (folder.empty()) return false;
    std::string pattern = folder + "~CIFXXXXXX";
    const int handle = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (handle < 0) return false;
    ::close(handle);
    exchangeFileName = QFile::decodeName(pattern.c_str());
    return true;
}

void CExchangeView::OnPluginExport(int32_t index) {
    CExchangeInterface* plugin = Plugin(index);
    if (!plugin || !MakeExchangeFileName()) return;
    exchangeFile = ::open(QFile::encodeName(exchangeFileName).constData(), O_RDWR | O_CLOEXEC);
    if (exchangeFile < 0) {
        QFile::remove(exchangeFileName);
        return;
    }
    exportPlugin = index;
    if (ModuleWindowLink* frame = ModuleWindowOf(this->frame ? this->frame : parentWidget()))
        frame->ShowRunningCommand(static_cast<int32_t>(kCmdPluginExportFirst + index));
    StartEditJob(kCommandExport, kSubCommandPluginExport, plugin->m_nC, 0);
    // A job that ended at once without handing over a selection leaves nothing to convert: its
    // exchange file is closed and removed rather than left in the temporary folder.
    if (exportPlugin == index && !IsCommandRunning()) {
        if (exchangeFile >= 0) ::close(exchangeFile);
        exchangeFile = -1;
        QFile::remove(exchangeFileName);
        exportPlugin = -1;
    }
}

void CExchangeView::ExportToPlugin() {
    if (exchangeFile >= 0) ::close(exchangeFile);
    exchangeFile = -1;
    if (CExchangeInterface* plugin = Plugin(exportPlugin)) {
        const QString target = ChooseForeignFile(false, *plugin);
        if (!target.isEmpty()) {
            int32_t result;
            {
                ExchangeWaitCursor wait;
                result = plugin->Export(exchangeFileName, target);
            }
            ShowPluginResult(result);
        }
    }
    QFile::remove(exchangeFileName);
    exportPlugin = -1;
}

void CExchangeView::OnPluginImport(int32_t index) {
    CExchangeInterface* plugin = Plugin(index);
    if (!plugin) return;
    // A foreign drawing always comes in as a drawing module, which a block may not hold. That is
    // told before anything is asked, with the reason alone, rather than after the conversion as
    // a row of its result.
    if (plugin->ConvertsForeignDrawing() && SendToFrame(WM_CAD_NOTIFY, 17, 0) == kModuloBlocco) {
        int32_t ignored = 0;
        MessageCode(kMsgBloccoConDisegno, ignored);
        return;
    }
    const QString source = ChooseForeignFile(true, *plugin);
    if (source.isEmpty()) return;
    if (plugin->m_nA != 0 || plugin->m_nB != 0) {
        CDXFImportScaleDlg dialog(plugin->m_strName, plugin->m_nA, plugin->m_nB, this);
        if (dialog.DoModal() != IDOK) return;
        plugin->SetImportParameter(dialog.m_dScale, dialog.m_nFlags);
    }
    if (!MakeExchangeFileName()) return;
    int32_t result;
    // The plug-in's notice (what it left out) is for a file the program takes: it shows once the
    // file is merged, and a file the program then refuses is told in one box, the refusal.
    HeldPluginBoxes held;
    {
        ExchangeWaitCursor wait;
        result = plugin->Import(source, exchangeFileName);
    }
    if (result != kPluginOk) {
        held.Release();
        ShowPluginResult(result);
        QFile::remove(exchangeFileName);
        return;
    }
    exchangeFile = ::open(QFile::encodeName(exchangeFileName).constData(), O_RDWR | O_CLOEXEC);
    if (exchangeFile >= 0) {
        RecordDocumento* document = Document();
        int32_t error = 1;
        importedModuleKind = 0;
        importedModuleCode = 0;
        int32_t reset = 0;
        if (g_importer && document) {
            const auto currentKind = static_cast<int32_t>(SendToFrame(WM_CAD_NOTIFY, 17, 0));
            std::optional<RefusalNamesForeignFile> naming;
            if (plugin->ConvertsForeignDrawing()) naming.emplace(source);
            // The records the file brings are checked as a document's are.
            RecordReadCheck check;
            g_importer(*document, exchangeFile, currentKind, importedModuleKind, importedModuleCode, error);
            reset = check.reset();
        }
        ::close(exchangeFile);
        exchangeFile = -1;
        if (error == 0) held.Release();
        if (error == 0) ReportSettingsReset(source, reset);
        if (error == 0 && importedModuleCode > 0) {
            RecordModulo* module = nullptr;
            GetPointerModulo(*document, importedModuleKind, importedModuleCode, module);
            if (module) {
                uint64_t stamp = platform::FileTimeNow();
                StoreValueMD(*module, &stamp, 20);
            }
            for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
                if (auto* moduleFrame = dynamic_cast<CCADFrame*>(parent)) {
                    moduleFrame->AddRecentCommand(kCmdPluginImportRecent, kCmdPluginImportRecent,
                                                  kCmdPluginImportRecent);
                    break;
                }
            StartEditJob(kCommandInsertInstance, 1, 0, 1);
            ShowIdlePrompt();
        }
    }
    QFile::remove(exchangeFileName);
}
