/*
 * Answers the requests of a running edit command. ServeRequest looks at the input kind of the
 * command's record, opens the matching dialog or picks up a remembered value, and puts the outcome
 * into eventRecord before calling Run. An abandoned text, module or picture ends in Cancel, while
 * the sequence, property and restyle dialogs report go-on instead. For pictures, ReadPictureFile
 * tells the format from the bytes, and a reader for that format checks the header, works out width
 * over height and packs the bytes behind a kind word. ImportPicture then copies that block into
 * memory held by the job and points the record at it.
 */
#include "cad/views/edit_services.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <tiffio.h>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/engine/raster/jpeg_decode.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/shell_host.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "cad/views/jobs.h"
#include "cad/views/property_dialog.h"
#include "cad/views/restyle_dialog.h"
#include "cad/views/text_input_dialogs.h"
#include "cad/views/value_dialogs.h"
#include "platform/core/cfile.h"
#include "platform/gdi/gdi_metafile.h"

namespace {

constexpr int32_t kEmfSignature = 0x464D4520; // " EMF" at byte 40 of the header
constexpr int32_t kPlaceableWmf = static_cast<int32_t>(0x9AC6CDD7);
constexpr int32_t kPlaceableHeader = 22;
constexpr int32_t kBmpFileHeader = 14;
constexpr uint16_t kBmpSignature = 0x4D42; // "BM"
constexpr int32_t kCommandProperties = 110000;
constexpr int32_t kCommandRestyle = 116000;
constexpr int32_t kEventSequenceOpen = 34;
constexpr int32_t kValueTextStyle = 13;

// Copies four bytes instead of casting the pointer, so the offset needs no alignment. An offset
// with fewer than four bytes after it gives 0, which matches neither signature compared in this
// code, so short input simply fails those tests.
int32_t Word(const QByteArray& bytes, int at) {
    int32_t v = 0;
    if (at >= 0 && at + 4 <= bytes.size()) std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// The kind word, then the bytes.
void Block(PictureFile& picture, int32_t kind, const char* bytes, qsizetype size) {
    // Sized for the kind word plus the data: 100 bytes of picture give a block of 104, and an
    // empty picture leaves just the kind word.
    picture.block.resize(static_cast<size_t>(size) + 4);
    std::memcpy(picture.block.data(), &kind, 4);
    if (size > 0) std::memcpy(picture.block.data() + 4, bytes, static_cast<size_t>(size));
}

// Accepts an uncompressed bitmap and stores it without its 14-byte file header, so the block
// continues with the info header right after the kind word. A refusal sets the message to show and
// leaves the picture as it was.
bool ReadBitmap(const QByteArray& file, PictureFile& picture, int32_t& message) {
    uint16_t signature = 0;
    if (file.size() >= 2) std::memcpy(&signature, file.constData(), 2);
    // The info header's size, width, height, planes and bits must follow the file header.
    if (file.size() < kBmpFileHeader + 20 || signature != kBmpSignature) {
        message = kMsgFileNonValido;
        return false;
    }
    const int32_t width = Word(file, kBmpFileHeader + 4), height = Word(file, kBmpFileHeader + 8);
    // The compression word lies at byte 30 of the file and the length test above asks for 34
    // bytes, so this read stays inside. Any value but 0 gets a message of its own.
    if (Word(file, kBmpFileHeader + 16) != 0) {
        message = kMsgBmpCompresso;
        return false;
    }
    if (height == 0) {
        message = kMsgFileNonValido;
        return false;
    }
    Block(picture, kImmagineDIB, file.constData() + kBmpFileHeader, file.size() - kBmpFileHeader);
    picture.ratio = static_cast<double>(width) / height;
    return true;
}

// Uses libtiff just for the dimensions and the resolution. No image data is decoded here; the
// block takes the file's bytes unchanged.
bool ReadTiff(const QString& path, const QByteArray& file, PictureFile& picture, int32_t& message) {
    // The libtiff handlers are process-wide, so they are switched off for the open alone and put
    // back before its result is tested, whether it worked or not.
    TIFFErrorHandler errors = TIFFSetErrorHandler(nullptr);
    TIFFErrorHandler warnings = TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    TIFFSetErrorHandler(errors);
    TIFFSetWarningHandler(warnings);
    if (!tiff) {
        message = kMsgFileNonValido;
        return false;
    }
    // TIFFGetField leaves its target alone when a tag is absent, so these zeros stand for a
    // missing tag. A missing width or length is refused below, while a missing photometric tag
    // reads as 0 and passes.
    uint32_t width = 0, length = 0;
    uint16_t photometric = 0;
    float xres = 0, yres = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool hasX = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) == 1;
    const bool hasY = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres) == 1;
    // Closed before the checks, so that the refusal below has nothing left to release.
    TIFFClose(tiff);
    if (photometric == 4 || photometric > 5 || width == 0 || length == 0) {
        message = kMsgFileNonValido;
        return false;
    }
    // Without a resolution the pixels are taken as square.
    const double w = hasX && xres > 0 ? width / static_cast<double>(xres) : width;
    const double l = hasY && yres > 0 ? length / static_cast<double>(yres) : length;
    Block(picture, kImmagineTIFF, file.constData(), file.size());
    // The ratio compares physical sizes, not pixel counts: 1000 by 1000 pixels at resolutions 200
    // and 100 give 5 over 10, a ratio of 0.5.
    picture.ratio = w / l;
    return true;
}

// Takes the path as well as the bytes because JPEGGetSize reads from an open CFile. It has no
// message parameter, so after a failure ImportPicture sees message 0 and cancels without showing a
// box.
bool ReadJpeg(const QString& path, const QByteArray& file, PictureFile& picture) {
    platform::CFile handle;
    if (!handle.Open(QFile::encodeName(path).toStdString())) return false;
    int32_t width = 0, height = 0;
    if (JPEGGetSize(handle, width, height) != 1 || height <= 0) return false;
    Block(picture, kImmagineJPEG, file.constData(), file.size());
    picture.ratio = static_cast<double>(width) / height;
    return true;
}

} // namespace

// Keeps one buffer that holds an enhanced metafile either from the start or after conversion, so
// the header check at the end serves both. A failed conversion leaves the buffer empty and ends in
// the same refusal.
bool ReadMetafileAsEmf(const QString& path, PictureFile& picture, int32_t& message) {
    message = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || Word(bytes, 40) != kEmfSignature) {
        // A Windows metafile, converted; a placeable one gives its size by its bounding box and
        // units per inch, and loses that header.
        METAFILEPICT size{MM_ANISOTROPIC, 0, 0, 0};
        const METAFILEPICT* given = nullptr;
        if (bytes.size() >= kPlaceableHeader && Word(bytes, 0) == kPlaceableWmf) {
            int16_t box[4];
            uint16_t inch = 0;
            std::memcpy(box, bytes.constData() + 6, sizeof box);
            std::memcpy(&inch, bytes.constData() + 14, 2);
            // Without a usable box or unit count, given stays null and the conversion is told no
            // size. The test on inch also guards the divisions below.
            if (inch > 0 && box[2] != box[0] && box[3] != box[1]) {
                // Extents are in hundredths of a millimetre, 2540 to the inch: a box 1440 wide and
                // 720 high at 1440 units per inch becomes 2540 by 1270.
                size.xExt = static_cast<int32_t>(std::abs(box[2] - box[0]) * 2540 / inch);
                size.yExt = static_cast<int32_t>(std::abs(box[3] - box[1]) * 2540 / inch);
                given = &size;
            }
            bytes.remove(0, kPlaceableHeader);
        }
        // Must be taken after the placeable header is removed, since that shifts the data, and
        // must not be used once bytes is cleared below.
        const auto* raw = reinterpret_cast<const uint8_t*>(bytes.constData());
        // This handle just proves that the bytes form a metafile; the conversion itself works from
        // the raw bytes again.
        const HMETAFILE windows = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), raw);
        const HENHMETAFILE enhanced =
            windows ? SetWinMetaFileBits(static_cast<UINT>(bytes.size()), raw, 0, given) : 0;
        if (windows) DeleteMetaFile(windows);
        bytes.clear();
        if (enhanced) {
            // The first call, without a buffer, gives the size to allocate; the second one fills
            // it.
            bytes.resize(static_cast<qsizetype>(GetEnhMetaFileBits(enhanced, 0, nullptr)));
            GetEnhMetaFileBits(enhanced, static_cast<UINT>(bytes.size()),
                               reinterpret_cast<uint8_t*>(bytes.data()));
            DeleteEnhMetaFile(enhanced);
        }
    }
    // Header: type, size, bounds (left, top, right, bottom), frame, then the signature.
    if (bytes.size() >= 44 && Word(bytes, 40) == kEmfSignature) {
        // Bounds from 0, 0 to 300, 200 give a ratio of 1.5. A height of 0 is refused because it
        // would be the divisor.
        const int32_t width = Word(bytes, 16) - Word(bytes, 8), height = Word(bytes, 20) - Word(bytes, 12);
        if (height != 0) {
            Block(picture, kImmagineMetafile, bytes.constData(), bytes.size());
            picture.ratio = static_cast<double>(width) / height;
            return true;
        }
    }
    message = kMsgFileNonValido;
    return false;
}

// The first match wins. The results use the same numbers as the file dialog's filters, which lets
// ReadPictureFile put one in place of the other.
int32_t PictureKindOf(const QByteArray& bytes) {
    const auto starts = [&](const char* magic, qsizetype size) {
        return bytes.size() >= size && std::memcmp(bytes.constData(), magic, static_cast<size_t>(size)) == 0;
    };
    if (starts("BM", 2)) return 2;
    // The lengths are passed explicitly because these signatures contain a zero byte, where a
    // string comparison would stop.
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return 3;
    if (starts("\xFF\xD8\xFF", 3)) return 4;
    if (bytes.size() >= 44 && Word(bytes, 40) == kEmfSignature) return 1;
    if (Word(bytes, 0) == kPlaceableWmf) return 1;
    // A Windows metafile's header: in memory (1) or on disk (2), then its size of nine words.
    uint16_t head[2] = {0, 0};
    if (bytes.size() >= 18) std::memcpy(head, bytes.constData(), sizeof head);
    if ((head[0] == 1 || head[0] == 2) && head[1] == 9) return 1;
    return 0;
}

// Clears the picture and the message first, so that a failure carries nothing over from an earlier
// read.
bool ReadPictureFile(const QString& path, int32_t filter, PictureFile& picture, int32_t& message) {
    message = 0;
    picture = PictureFile{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // The dialog's filter only lists files; what a file holds decides how it is read.
    if (const int32_t kind = PictureKindOf(bytes); kind != 0) filter = kind;
    // A JPEG file named as a bitmap arrives here as 4 even when the bitmap filter was chosen.
    switch (filter) {
    case 1:
        return ReadMetafileAsEmf(path, picture, message);
    case 2:
        return ReadBitmap(bytes, picture, message);
    case 3:
        return ReadTiff(path, bytes, picture, message);
    case 4:
        return ReadJpeg(path, bytes, picture);
    default:
        return false;
    }
}

// ---- the services of the edit job -----------------------------------------------------------------

void CEditJob::ServeRequest() {
    if (!inputRecord) return;
    // An unlisted input kind, or a command dialog for another command, returns with eventRecord
    // untouched and calls neither Run nor Cancel.
    switch (inputRecord->inputKind) {
    case kInputTextDialog:
        return AskText();
    case kInputCommandDialog:
        if (inputRecord->command == kCommandProperties) return EditProperties();
        if (inputRecord->command == kCommandRestyle) return Restyle();
        return;
    case kInputSequenceDialog: {
        // The command keeps its sequence parameters at the start of the record's auxiliary buffer.
        if (!inputRecord->auxBuffer ||
            inputRecord->auxBufferBytes < static_cast<int32_t>(sizeof(ParametriSequenza))) {
            eventRecord.event = kJobAnswerGoOn;
            return Run();
        }
        // The dialog is built on the record's own buffer, so the size test above has to come
        // first: a shorter buffer would be read past its end.
        CSequenzaDlg dialog(*reinterpret_cast<ParametriSequenza*>(inputRecord->auxBuffer), view);
        eventRecord.event = kEventSequenceOpen;
        const int answer = dialog.DoModal();
        eventRecord.event = answer == IDOK ? kJobEventDialogOk : kJobAnswerGoOn;
        return Run();
    }
    case kInputModule: {
        // The frame's answer becomes the kind offered to PickModule, 0 without a view. A chosen
        // code of 0 counts as no choice and cancels, even when PickModule reports success.
        const int32_t kind = view ? static_cast<int32_t>(view->SendToFrame(WM_CAD_NOTIFY, 17, 0)) : 0;
        int32_t chosenKind = 0;
        int32_t chosenCode = 0;
        ShellHost* host = GetShellHost();
        if (!host || !host->PickModule(kind, view, chosenKind, chosenCode) || chosenCode == 0)
            return Cancel();
        eventRecord.event = kJobEventDialogAnswer;
        eventRecord.param = chosenKind;
        eventRecord.subCommand = chosenCode;
        return Run();
    }
    case kInputPicture:
        return ImportPicture();
    // Needs no dialog: the module remembered in the view is the answer, or zeros when there is no
    // view.
    case kInputRememberedModule:
        eventRecord.event = kJobEventDialogAnswer;
        eventRecord.param = view ? view->importedModuleKind : 0;
        eventRecord.subCommand = view ? view->importedModuleCode : 0;
        return Run();
    default:
        return;
    }
}

void CEditJob::AskText() {
    QString text;
    int answer = IDCANCEL;
    if (inputRecord->numericInput == kNumericInputOneLine) {
        CInsertStringDlg dialog(view);
        answer = dialog.DoModal();
        text = dialog.m_strText;
    } else {
        CInsertTestoDlg dialog(view);
        // The current text style of the view, read from the module's table.
        if (module && module->grc) {
            int32_t code = 0;
            LoadValueGRC(*module, &code, kValueTextStyle);
            // The style is written as raw bytes over m_style, and this happens before DoModal so
            // that the dialog opens with it.
            ReadModuleStyle(*module, kStileTesto, code, reinterpret_cast<uint8_t*>(&dialog.m_style));
        }
        answer = dialog.DoModal();
        text = dialog.m_strText;
    }
    if (answer != IDOK) return Cancel();
    viewText = text;
    SendText(0);
}

void CEditJob::EditProperties() {
    eventRecord.event = kJobAnswerGoOn;
    if (!module) return Run();
    // The dialog changes the record in place and may have handed it memory: it lives until the
    // engine has applied (or dropped) the record.
    CInputPropertyDlg dialog(*module, *inputRecord, view);
    eventRecord.event = kInputCommandDialog;
    eventRecord.event = dialog.DoModal() == IDOK ? kJobEventDialogOk : kJobAnswerGoOn;
    Run();
}

// The choices go into the record on OK alone. Without a module, or after any other answer, the
// command still runs, with the go-on event set at the top.
void CEditJob::Restyle() {
    eventRecord.event = kJobAnswerGoOn;
    if (module) {
        CRiassegnaStiliDlg dialog(Document(), *module, view);
        if (dialog.DoModal() == IDOK) {
            inputRecord->restyleResult = dialog.m_nResult;
            inputRecord->restyleFind = dialog.m_nFindElement;
            inputRecord->restyleReplace = dialog.m_nReplaceElement;
            eventRecord.event = kJobEventDialogOk;
        }
    }
    Run();
}

void CEditJob::ImportPicture() {
    CLVFileDialog dialog(true, QStringLiteral("ImportIMG"), QString(), QString(), QString());
    // The order matters: ReadPictureFile falls back on the filter index as the kind, so the
    // entries must follow its cases 1 to 4.
    dialog.m_aFilterNames = {QStringLiteral("Metafiles (*.wmf,*.emf) "),
                             QStringLiteral("Bitmap (*.dib,*.bmp) "), QStringLiteral("TIFF files (*.tif) "),
                             QStringLiteral("JPEG files (*.jpg,*.jpe) ")};
    dialog.m_aFilterExts = {QStringLiteral("*.wmf;*.emf"), QStringLiteral("*.dib;*.bmp"),
                            QStringLiteral("*.tif"), QStringLiteral("*.jpg;*.jpe")};
    if (dialog.DoModal() != kFileDialogOk) return Cancel();
    PictureFile picture;
    int32_t message = 0;
    if (!ReadPictureFile(dialog.GetPathName(), dialog.GetFilterIndex(), picture, message)) {
        if (message != 0) ShellMessageBox(message, platform::MessageIcon::Exclamation);
        return Cancel();
    }
    FreePicture();
    pictureBlock = std::malloc(picture.block.size());
    if (!pictureBlock) return Cancel();
    std::memcpy(pictureBlock, picture.block.data(), picture.block.size());
    // pictureData and pictureBlock are the same memory, so the block has to outlive the record's
    // use of it. pictureBytes counts the kind word too.
    inputRecord->pictureData = static_cast<uint8_t*>(pictureBlock);
    inputRecord->pictureBytes = static_cast<int32_t>(picture.block.size());
    inputRecord->pictureRatio = picture.ratio;
    eventRecord.event = kJobEventDialogAnswer;
    Run();
}
