#include "cad/app/document_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#include "cad/app/main_frame.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_file.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/print_setup.h"
#include "cad/shell/record_read_check.h"
#include "cad/shell/unit_records.h"

static_assert(std::endian::native == std::endian::little,
              "the application block is byte-copied little-endian");

namespace {

// The application block as this program writes it.
constexpr int32_t kPlacementFlag = 1;
constexpr int32_t kContentUnits = 1;   // bit 0: the unit records follow
constexpr int32_t kContentPrinter = 2; // bit 1: the printer section follows
constexpr int32_t kPrinterVersion = 2;
constexpr int64_t kPlacementEntrySize = 8 + sizeof(WINDOWPLACEMENT);
static_assert(kPlacementEntrySize == 52);

// Where the header keeps the application block: 1-based position and length.
static_assert(offsetof(CodiciFile2, posApplicazione) == 36 && offsetof(CodiciFile2, lenApplicazione) == 40);

void AppendInt(QByteArray& block, int32_t value) {
    block.append(reinterpret_cast<const char*>(&value), 4);
}

void AppendSizedBlock(QByteArray& block, const QByteArray& bytes) {
    AppendInt(block, static_cast<int32_t>(bytes.size()));
    block.append(bytes);
}

// Reads within [position, end) of a file; every count is checked against what is left before
// anything is allocated or read, and a section that does not fit refuses the file.
class SectionReader {
  public:
    SectionReader(platform::FileHandle file, int64_t start, int64_t end, const QString& path)
        : file_(file), position_(start), end_(end), path_(path) {}

    [[noreturn]] void Refuse(int cause) const { throw CDocumentFileException(cause, path_); }

    int64_t Left() const { return end_ - position_; }

    void Bytes(void* buffer, int64_t count) {
        Check(count);
        int64_t got = 0;
        if (count > 0 && (!platform::FileSeek(file_, position_) ||
                          !platform::FileReadAll(file_, buffer, count, got) || got != count))
            Refuse(CArchiveException::endOfFile);
        position_ += count;
    }
    int32_t Int() {
        int32_t value = 0;
        Bytes(&value, 4);
        return value;
    }
    // A block of count bytes, count read from the file.
    QByteArray Block(int32_t count) {
        Check(count);
        QByteArray bytes(count, '\0');
        Bytes(bytes.data(), count);
        return bytes;
    }
    void Skip(int64_t count) {
        Check(count);
        position_ += count;
    }
    // Leaves the file's position behind what was read.
    void Settle() const {
        if (!platform::FileSeek(file_, position_)) Refuse(CArchiveException::endOfFile);
    }

  private:
    void Check(int64_t count) const {
        if (count < 0) Refuse(CArchiveException::badIndex);
        if (count > Left()) Refuse(CArchiveException::endOfFile);
    }

    platform::FileHandle file_;
    int64_t position_;
    int64_t end_;
    QString path_;
};

// What one application block holds, read whole before any of it is put to use.
struct PrinterSection {
    bool replacesBlocks = false; // version 2 and later; versions 0 and 1 keep the blocks
    QByteArray devNames;
    QByteArray devMode;
};
struct ApplicationBlock {
    std::optional<CurrentUnits> units;
    int32_t reset = 0; // the settings found damaged and reset to their defaults (kImpostazione...)
    PrinterSection printer;
    bool hasPlacements = false;
    std::vector<WINDOWPLACEMENT> placements;
    std::vector<int32_t> codes;
    std::vector<int32_t> kinds;
};

// The lengths of the unit texts never exceed the fields they count, whatever the file says.
void ClampUnitTexts(CurrentUnits& units) {
    units.m_unitLinear.m_nAbbrevLen = std::min<uint8_t>(units.m_unitLinear.m_nAbbrevLen, kMaxUnitAbbrev);
    units.m_unitLinear.m_nNameLen = std::min<uint8_t>(units.m_unitLinear.m_nNameLen, kMaxUnitName);
    units.m_unitAngle.m_nAbbrevLen = std::min<uint8_t>(units.m_unitAngle.m_nAbbrevLen, kMaxUnitAbbrev);
    units.m_unitAngle.m_nNameLen = std::min<uint8_t>(units.m_unitAngle.m_nNameLen, kMaxUnitName);
}

// Every length and angle is shown, typed and computed with the unit records a document brings:
// a record that the unit dialogs could not have made (IsLinearUnitSound, IsAngleUnitSound) is
// not taken, and the document gets the record a program starts with. The bits of the records
// reset.
int32_t ResetDamagedUnits(CurrentUnits& units) {
    int32_t reset = 0;
    if (!IsLinearUnitSound(units.m_unitLinear)) {
        units.m_unitLinear = DefaultLinearUnit();
        reset |= kImpostazioneUnitaLineare;
    }
    if (!IsAngleUnitSound(units.m_unitAngle)) {
        units.m_unitAngle = DefaultAngleUnit();
        reset |= kImpostazioneUnitaAngolare;
    }
    return reset;
}

PrinterSection ReadPrinterSection(SectionReader& in, bool withDocument) {
    PrinterSection section;
    const int32_t version = in.Int();
    if (version < 0) in.Refuse(CArchiveException::badIndex);
    if (version >= kPrinterVersion) {
        // Without a document the blocks are skipped, never allocated.
        const int32_t namesSize = in.Int();
        if (withDocument)
            section.devNames = in.Block(namesSize);
        else
            in.Skip(namesSize);
        const int32_t modeSize = in.Int();
        if (withDocument)
            section.devMode = in.Block(modeSize);
        else
            in.Skip(modeSize);
        section.replacesBlocks = true;
        return section;
    }
    // Versions 0 and 1 name a printer and three of its settings. No printer is looked up by
    // name here, so the document keeps its blocks, as when the printer is not installed.
    if (version == 1) in.Skip(4);
    in.Skip(in.Int()); // printer name
    in.Skip(3 * 4);    // orientation, paper size, duplex mode
    return section;
}

ApplicationBlock ReadApplicationBlock(SectionReader& in, bool withDocument) {
    ApplicationBlock block;
    const int32_t placementFlag = in.Int();
    const int32_t content = in.Int();
    if (content & kContentUnits) {
        CurrentUnits units{};
        in.Bytes(&units.m_unitLinear, sizeof units.m_unitLinear);
        in.Bytes(&units.m_unitAngle, sizeof units.m_unitAngle);
        ClampUnitTexts(units);
        block.reset |= ResetDamagedUnits(units);
        block.units = units;
    }
    if (content & kContentPrinter) block.printer = ReadPrinterSection(in, withDocument);
    // Printer blocks the program could not have written (ArePrinterBlocksSound) give way to the
    // program's printer, as a new document takes it.
    if (withDocument && block.printer.replacesBlocks &&
        !ArePrinterBlocksSound(block.printer.devNames, block.printer.devMode)) {
        block.printer.devNames.clear();
        block.printer.devMode.clear();
        GetPrinterHandles(block.printer.devNames, block.printer.devMode);
        block.reset |= kImpostazioneStampante;
    }
    if (placementFlag != 0) {
        const int32_t count = in.Int();
        if (count < 0) in.Refuse(CArchiveException::badIndex);
        if (count * kPlacementEntrySize > in.Left()) in.Refuse(CArchiveException::endOfFile);
        if (!withDocument) {
            in.Skip(count * kPlacementEntrySize);
        } else {
            block.hasPlacements = true;
            block.kinds.resize(static_cast<size_t>(count));
            block.codes.resize(static_cast<size_t>(count));
            block.placements.resize(static_cast<size_t>(count));
            for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
                block.kinds[i] = in.Int();
                block.codes[i] = in.Int();
                in.Bytes(&block.placements[i], sizeof(WINDOWPLACEMENT));
            }
        }
    }
    return block;
}

void ApplyPrinterSection(const PrinterSection& section, DocumentFileData* document) {
    if (!document || !section.replacesBlocks) return;
    document->m_hDevNames = section.devNames;
    document->m_hDevMode = section.devMode;
}

// The kinds of module a window shows.
constexpr int32_t kFrameKinds[] = {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura};

bool HoldsModule(RecordDocumento& engine, int32_t kind, int32_t code) {
    if (code < 1 || std::find(std::begin(kFrameKinds), std::end(kFrameKinds), kind) == std::end(kFrameKinds))
        return false;
    Box* table = nullptr;
    GetPointerBoxModuli(engine, kind, table);
    return table && BoxElementFind(*table, code) != 0;
}

// Opening the document opens a window for every stored entry: only those the program could have
// written stay, one window for each module of a kind a window shows that the document holds, as
// many as the main window opens. The rest is left out and counted with the objects left out.
void KeepOpenableWindows(RecordDocumento& engine, ApplicationBlock& block, OggettiTralasciati& leftOut) {
    ApplicationBlock kept;
    int32_t strays = 0;
    for (size_t i = 0; i < block.codes.size(); ++i) {
        const int32_t kind = block.kinds[i];
        const int32_t code = block.codes[i];
        bool twice = false;
        for (size_t k = 0; k < kept.codes.size(); ++k)
            twice = twice || (kept.kinds[k] == kind && kept.codes[k] == code);
        if (!HoldsModule(engine, kind, code) || twice ||
            kept.codes.size() >= static_cast<size_t>(kMaxModuleFrames)) {
            ++strays;
            continue;
        }
        kept.kinds.push_back(kind);
        kept.codes.push_back(code);
        kept.placements.push_back(block.placements[i]);
    }
    block.kinds = std::move(kept.kinds);
    block.codes = std::move(kept.codes);
    block.placements = std::move(kept.placements);
    if (strays > 0) leftOut.push_back(ModuloTralasciato{0, 0, 0, 0, strays});
}

void WriteAll(platform::FileHandle file, const void* bytes, int64_t count) {
    if (!platform::FileWriteAll(file, bytes, count))
        throw CArchiveException(CArchiveException::genericException);
}

} // namespace

void WriteDocumentFile(platform::FileHandle file, const DocumentFileData* document, RecordDocumento& engine,
                       int32_t kind) {
    QByteArray block;
    AppendInt(block, kPlacementFlag);
    AppendInt(block, kContentUnits | kContentPrinter);
    const CurrentUnits& units = ApplicationUnits();
    block.append(reinterpret_cast<const char*>(&units.m_unitLinear), sizeof units.m_unitLinear);
    block.append(reinterpret_cast<const char*>(&units.m_unitAngle), sizeof units.m_unitAngle);
    AppendInt(block, kPrinterVersion);
    AppendSizedBlock(block, document ? document->m_hDevNames : QByteArray());
    AppendSizedBlock(block, document ? document->m_hDevMode : QByteArray());

    // Only frames of a real module (code 1 or more) are kept, and the count counts those.
    int32_t count = 0;
    const size_t entries = document
                               ? std::min({document->m_aPlacements.size(), document->m_aModuleCodes.size(),
                                           document->m_aModuleKinds.size()})
                               : 0;
    for (size_t i = 0; i < entries; ++i)
        if (document->m_aModuleCodes[i] >= 1) ++count;
    AppendInt(block, count);
    for (size_t i = 0; i < entries; ++i) {
        if (document->m_aModuleCodes[i] < 1) continue;
        AppendInt(block, document->m_aModuleKinds[i]);
        AppendInt(block, document->m_aModuleCodes[i]);
        block.append(reinterpret_cast<const char*>(&document->m_aPlacements[i]), sizeof(WINDOWPLACEMENT));
    }
    if (block.size() > INT32_MAX - kSizeCodiciFile1)
        throw CArchiveException(CArchiveException::genericException);

    CodiciFile1 header;
    GetCodiciFile1(header, kind);
    header.testa.posApplicazione = kSizeCodiciFile1 + 1;
    header.testa.lenApplicazione = static_cast<int32_t>(block.size());
    if (!platform::FileSeek(file, 0)) throw CArchiveException(CArchiveException::genericException);
    WriteAll(file, &header, kSizeCodiciFile1);
    WriteAll(file, block.constData(), block.size());
    // The engine body goes behind the block (its position comes from the header) and the
    // engine completes the header with the file's length and check code.
    WriteDocumento(file, engine);
    CloseCodiciFile1(file);
}

void ReadDocumentFile(platform::FileHandle file, const QString& path, DocumentFileData* document,
                      RecordDocumento& engine, int32_t kind, OggettiTralasciati* leftOut) {
    int32_t result = 0;
    ControlCodiciFile1(file, kind, kControlloApertura, result);
    if (result != 0) throw CDocumentFileException(CArchiveException::badIndex, path);

    int64_t length = 0;
    CodiciFile1 header;
    int64_t got = 0;
    if (!platform::FileLength(file, length) || !platform::FileSeek(file, 0) ||
        !platform::FileReadAll(file, &header, kSizeCodiciFile1, got) || got != kSizeCodiciFile1)
        throw CDocumentFileException(CArchiveException::badIndex, path);

    ApplicationBlock block;
    const int32_t position = header.testa.posApplicazione;
    if (position >= 1) {
        try {
            // The block must lie inside the file as the header declares it.
            const int64_t start = static_cast<int64_t>(position) - 1;
            const int64_t end = start + header.testa.lenApplicazione;
            if (header.testa.lenApplicazione < 0 || end > length)
                throw CDocumentFileException(CArchiveException::badIndex, path);
            SectionReader in(file, start, end, path);
            block = ReadApplicationBlock(in, document != nullptr);
        } catch (const CDocumentFileException&) {
            // Said the way the engine says it of a damaged body, so that no refusal goes unseen.
            MessageCode(kMsgFileIncompatibile, result);
            throw;
        }
    }

    // Without a list of the caller's, what is left out is told here.
    OggettiTralasciati own;
    OggettiTralasciati& omitted = leftOut ? *leftOut : own;
    ReadDocumento(file, engine, result, omitted);
    if (result != 0) throw CDocumentFileException(CArchiveException::badIndex, path);
    if (document && block.hasPlacements) KeepOpenableWindows(engine, block, omitted);
    // Settings reset count only where they are taken: the document's with a document, the
    // records of the modules with the modules that hold them, which are taken either way.
    int32_t reset = document ? block.reset : 0;
    reset |= ResetDamagedRecords(engine);
    if (reset != 0) omitted.push_back(ModuloTralasciato{0, 0, 0, 0, 0, reset});
    if (!leftOut) SegnalaTralasciati(engine, own);

    // Read whole: the program takes the document's units, the document its printer and windows.
    // Modules brought into the open document come without its settings: they are stored in
    // metres and need no conversion, and the open document's units stay the user's.
    if (document && block.units) ApplicationUnits() = *block.units;
    ApplyPrinterSection(block.printer, document);
    if (document && block.hasPlacements) {
        document->m_aPlacements = std::move(block.placements);
        document->m_aModuleCodes = std::move(block.codes);
        document->m_aModuleKinds = std::move(block.kinds);
    }
}

void ReadPrinterFromFile(platform::FileHandle file, const QString& path, DocumentFileData* document) {
    int64_t position = 0;
    int64_t length = 0;
    if (!platform::FileTell(file, position) || !platform::FileLength(file, length))
        throw CDocumentFileException(CArchiveException::endOfFile, path);
    SectionReader in(file, position, length, path);
    const PrinterSection section = ReadPrinterSection(in, document != nullptr);
    in.Settle();
    ApplyPrinterSection(section, document);
}
