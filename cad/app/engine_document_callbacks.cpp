/*
 * Connects the engine's requests to save, import and export with files, dialogs and message boxes.
 * Copying writes the clipboard document to the temporary folder and then marks the system
 * clipboard; pasting checks that mark first and then reads the same file. Other imports and the
 * metafile export ask the user for a path and show a warning when the file cannot be opened or
 * written. The save and import paths catch what the readers and writers throw, so the engine
 * learns of a failed import through the failed flag alone. InstallDocumentCallbacks must run
 * before the engine can reach any of this.
 */
#include "cad/app/engine_document_callbacks.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/document_file.h"
#include "cad/app/drawing_clipboard.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/metafile_export.h"
#include "cad/engine/render/grc_access.h"
#include "cad/services/document_callbacks.h"
#include "cad/services/string_table.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "platform/core/file.h"
#include "platform/core/message_box.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int32_t kMsgAccessoNegato = 2115;
constexpr int32_t kMsgAperturaFallita = 2131;
// Saving and pasting must agree on this name, and PublishDrawingClipboard puts the same name in
// the clipboard data.
constexpr const char* kClipboardFile = "CADCLIP.GRC";
constexpr const char* kSaveFile = "CADSAVE.SAV";

// Shows the wait cursor while alive (when the program has a window system at all).
class WaitCursor {
  public:
    // Without a QGuiApplication there is no cursor to override. The answer is kept in shown_ so
    // that the destructor undoes exactly what was set here.
    WaitCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool shown_;
};

// Closes a file when the reading ends, also by an exception.
class OpenedFile {
  public:
    // Takes over a handle that must already be open: callers test for kInvalidFile before they
    // build this object.
    explicit OpenedFile(platform::FileHandle handle) : handle_(handle) {}
    ~OpenedFile() { platform::CloseFile(handle_); }
    // A copy would close the same handle a second time.
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    platform::FileHandle handle() const { return handle_; }

  private:
    platform::FileHandle handle_;
};

// The text of a string id filled like printf; the formats are the program's own table entries.
template <class... Args> std::string FormatString(int32_t id, Args... args) {
    // The first snprintf only measures, the second writes. A five-character result gives n = 5, a
    // buffer of 6 for the closing zero, and a string of 5. The arguments must match the table
    // entry's format in number and type, since nothing checks them here. An unknown id gives an
    // empty text.
    const char* format = cad::FindString(id);
    if (!format) return {};
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::snprintf(text.data(), text.size(), format, args...);
    return std::string(text.data(), static_cast<size_t>(n));
}

void ShowWarning(const std::string& text) {
    platform::ShowMessageBox(
        {text, "Torvelimax", platform::MessageButtons::Ok, platform::MessageIcon::Exclamation, nullptr});
}

// Reads the clipboard document into document; false when it is refused. Objects left out of it
// are told once it is read.
bool ReadClipboardInto(platform::FileHandle file, const QString& path, RecordDocumento& document) {
    OggettiTralasciati leftOut;
    try {
        ReadDocumentFile(file, path, nullptr, document, kFileAppunti, &leftOut);
    } catch (...) {
        // Any exception becomes a plain false, so a refused clipboard document brings up no
        // message from here.
        return false;
    }
    ReportObjectsLeftOut(kStrObjectsLeftOutPasted, path, document, leftOut);
    return true;
}

} // namespace

void InstallDocumentCallbacks() {
    SetSaveDocToTempFileHandler(&ShellSaveDocToTempFile);
    SetImportDocFileHandler(&ShellImportDocFile);
    SetExportModuleMetafileHandler(&ShellExportModuleMetafile);
}

void ShellSaveDocToTempFile(RecordDocumento& document, int32_t kind) {
    const std::string folder = CadTempFolder();
    if (folder.empty()) return;
    // The name is appended directly, so the folder has to end with its separator. Every kind
    // except kFileAppunti goes to the save file.
    const std::string path = folder + (kind == kFileAppunti ? kClipboardFile : kSaveFile);
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle handle = platform::OpenFile(path, platform::OpenMode::Create, true, error);
    if (handle == platform::kInvalidFile) return;
    OpenedFile file(handle);
    try {
        WriteDocumentFile(file.handle(), nullptr, document, kind);
        // The mark comes only after the whole document is written; set earlier, it would offer a
        // file that may still fail.
        if (kind == kFileAppunti) PublishDrawingClipboard();
    } catch (...) {
        // A clipboard document that could not be written whole is no clipboard document.
        platform::FileSeek(file.handle(), 0);
        // Truncation cuts at the current position, hence the seek to 0 before it. What remains is
        // an empty file, for a save document too.
        platform::FileTruncateHere(file.handle());
    }
}

void ShellImportDocFile(RecordDocumento& document, int32_t kind, int32_t& failed) {
    WaitCursor wait;
    // Starts as failed, so each early return, a cancelled dialog included, reports failure; only a
    // completed read clears it.
    failed = 1;
    try {
        if (kind == kFileAppunti) {
            // The document in the folder is the clipboard's content only while the clipboard
            // still carries the program's mark.
            if (!DrawingClipboardAvailable()) return;
            const std::string folder = CadTempFolder();
            if (folder.empty()) return;
            const std::string path = folder + kClipboardFile;
            platform::OpenError error = platform::OpenError::None;
            const platform::FileHandle handle =
                platform::OpenFile(path, platform::OpenMode::ReadWrite, true, error);
            if (handle == platform::kInvalidFile) return;
            OpenedFile file(handle);
            if (ReadClipboardInto(file.handle(), QString::fromStdString(path), document)) failed = 0;
            return;
        }

        CLVFileDialog dialog(true, QStringLiteral("ImportDoc"), QString(), QStringLiteral("grc"), QString());
        dialog.m_aFilterNames.append(QStringLiteral("CAD files (*.grc) "));
        dialog.m_aFilterExts.append(QStringLiteral("*.grc"));
        if (dialog.DoModal() != kFileDialogOk) return;
        const QString path = dialog.GetPathName();
        const std::string localPath = path.toStdString();
        platform::OpenError error = platform::OpenError::None;
        const platform::FileHandle handle =
            platform::OpenFile(localPath, platform::OpenMode::ReadWrite, true, error);
        // The system's error number, taken before anything else can change it.
        const unsigned number = static_cast<unsigned>(errno);
        if (handle == platform::kInvalidFile) {
            // A sharing violation has its own text, which takes the path alone. The general text
            // takes the path and the error number twice.
            if (error == platform::OpenError::SharingViolation)
                ShowWarning(FormatString(kMsgAccessoNegato, localPath.c_str()));
            else
                ShowWarning(FormatString(kMsgAperturaFallita, localPath.c_str(), number, number));
            return;
        }
        OpenedFile file(handle);
        // A file the user chose and that is refused gets a message that names it.
        if (ReadImportedDocument(file.handle(), path, document, kind)) failed = 0;
    } catch (...) {
        failed = 1;
    }
}

bool WriteModuleMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                         const QString& path) {
    // A module without a view has no client area to measure, so nothing is created.
    const uint8_t* view = module.grc;
    if (!view) return false;
    const HDC reference = static_cast<HDC>(grc::Int(view, kGRCDcUscita));
    const int32_t width = grc::Int(view, kGRCLarghezzaPixel), height = grc::Int(view, kGRCAltezzaPixel);
    if (width <= 0 || height <= 0) return false;
    // The frame is the client area in 0.01 mm, one pixel measured on the reference device.
    HDC screen = reference != 0 ? 0 : CreateRasterDC(1, 1, 96);
    // The view's device is only borrowed. The substitute made when there is none belongs to this
    // function and is deleted below, once the metafile has been created from it.
    const HDC measured = reference != 0 ? reference : screen;
    // Millimetres times 100, divided by pixels, gives one pixel in 0.01 mm. A device 480 mm and
    // 1920 pixels wide gives 48000 / 1920 = 25, so a view of 800 pixels gets a frame of 20000, or
    // 200 mm. The max keeps a reported resolution of 0 from dividing by zero.
    const int32_t across = GetDeviceCaps(measured, HORZSIZE) * 100 / std::max(1, GetDeviceCaps(measured, HORZRES));
    const int32_t down = GetDeviceCaps(measured, VERTSIZE) * 100 / std::max(1, GetDeviceCaps(measured, VERTRES));
    const RECT frame{0, 0, width * across, height * down};
    const QByteArray localPath = path.toUtf8();
    const HDC metafile = CreateEnhMetaFileDC(measured, localPath.constData(), &frame);
    if (screen != 0) DeleteDC(screen);
    if (metafile == 0) return false;

    uint8_t* record = nullptr;
    CreateGRC(record);
    // SetVistaGRC gets this local struct by address, so the order and types of its fields must
    // stay as they are. The sizes come from the view, the technology from the metafile.
    struct Window {
        int32_t window, technology, width, height;
        double pixelWidth, pixelHeight;
    } window{grc::Int(view, kGRCFinestra), GetDeviceCaps(metafile, TECHNOLOGY), width, height,
             grc::Real(view, kGRCPixelX), grc::Real(view, kGRCPixelY)};
    SetVistaGRC(record, &window, 1);
    SetDeviceGRC(record, metafile, metafile);
    EsportaMetafile(document, module, codes, count, record);
    // Detaches the metafile before the record is destroyed; its handle is still needed for the
    // close below.
    SetDeviceGRC(record, 0, 0);
    TerminateGRC(record);
    // Closing completes the metafile, so its result decides whether the export succeeded.
    return CloseEnhMetaFileDC(metafile) != 0;
}

void ShellExportModuleMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes,
                               int32_t count) {
    CLVFileDialog dialog(false, QStringLiteral("Metafile"), QString(), QStringLiteral("emf"), QString());
    dialog.m_aFilterNames.append(QStringLiteral("Enhanced Metafiles (*.emf) "));
    dialog.m_aFilterExts.append(QStringLiteral("*.emf"));
    if (dialog.DoModal() != kFileDialogOk) return;
    const QString path = dialog.GetPathName();
    bool written = false;
    unsigned number = 0;
    {
        WaitCursor wait;
        // Cleared so that a number left by some earlier call is not reported as the cause.
        errno = 0;
        written = WriteModuleMetafile(document, module, codes, count, path);
        // Read before the wait cursor is restored at the end of the block, which could change
        // errno.
        number = static_cast<unsigned>(errno);
    }
    if (!written) ShowWarning(FormatString(kMsgAperturaFallita, path.toStdString().c_str(), number, number));
}
