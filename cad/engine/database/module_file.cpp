/*
 * Converts a RecordModulo to and from its stored byte form at the current position of an open
 * file. WriteModulo puts out a short prefix with an empty mask word, then the sections that have
 * content, and finally patches the mask with one bit per section written. ReadModulo reads the
 * prefix and walks the mask from bit 0 upwards, so the section numbers must rise in the order in
 * which WriteModulo writes them. Writing goes through Scrittore; reading goes through Lettore,
 * whose count of remaining bytes and first error are shared by all the section readers. Style and
 * variable tables have a common layout and are checked whole before they replace what the module
 * holds.
 */
#include "cad/engine/database/module_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/database/view_record.h"
#include "cad/services/procedure_tree.h"
#include "platform/core/whole_chars.h"

static_assert(std::endian::native == std::endian::little, "stored records are byte-copied little-endian");

namespace {

constexpr int32_t kSizeDescrittoreFile = 32;  // object table element
constexpr int32_t kSizeVoceVariabileFile = 60; // variable table element
constexpr int32_t kSizeVoceStile = 16;
constexpr int32_t kSizeVoceNome = 8;
constexpr int32_t kSizeTestaLayer = 8;
constexpr int32_t kSizeTestaOggetto = 56;
// Fields of the 60-byte variable entry that the stored form changes.
constexpr int32_t kVarPosizione = 0;
constexpr int32_t kVarLunghezza = 4;
constexpr int32_t kVarCodice = 8;
constexpr int32_t kVarContatore = 12;
constexpr int32_t kVarTick = 28;
// Table elements are copied as raw bytes between Box and file, so a struct whose size or field
// offsets change must stop the build here instead of shifting stored fields.
static_assert(kSizeDescrittoreFile == sizeof(DescrittoreOggetto) && kSizeTestaOggetto == kDimTestaOggetto);
static_assert(offsetof(DescrittoreOggetto, lunghezza) == 4 && offsetof(DescrittoreOggetto, codice) == 8);
static_assert(kSizeVoceVariabileFile == sizeof(VoceVariabile));
static_assert(offsetof(VoceVariabile, posizione) == kVarPosizione && offsetof(VoceVariabile, lunghezza) == kVarLunghezza);
static_assert(offsetof(VoceVariabile, codice) == kVarCodice && offsetof(VoceVariabile, contatore) == kVarContatore);
static_assert(offsetof(VoceVariabile, tick) == kVarTick);
static_assert(kSizeVoceStile == sizeof(BoxElementHead) && kSizeVoceNome == sizeof(DescrittoreNomeStile));
// Variable names are compared whole (up to the 63 characters a name may have) when the section
// makes them unique: the variable dialogs refuse a name equal to another already, and a shorter
// comparison would rename, on saving, names that differ only past it.
constexpr int32_t kSlotNomeVariabile = kMaxCaratteriNomeVariabile + 1;
// One unit less than the name array, so that a NUL still follows a name cut to the limit.
constexpr int32_t kMaxNomeModulo = kLenNomeModulo - 1;

// Copied with memcpy because the byte tables give no promise of 4-byte alignment.
int32_t Word(const uint8_t* at) {
    int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}
void SetWord(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}

// Asked by writer and reader alike: a procedure section is written for these two kinds and refused
// in a module of another kind.
bool HasProcedure(int32_t kind) {
    return kind == kModuloProcesso || kind == kModuloProcedura;
}

// ---- writing ----------------------------------------------------------------------------------

struct Scrittore {
    platform::FileHandle file;
    // Position 0 writes at the current file position, unlike the explicit position used to patch
    // the mask. A length of zero or less writes nothing, so an empty block may come with a null
    // pointer.
    void Bytes(const void* bytes, int32_t n) {
        if (n > 0) WriteFile(file, 0, bytes, n);
    }
    void Int(int32_t v) { Bytes(&v, 4); }
    void Real(double v) { Bytes(&v, 8); }
};

// Word 2 of an element, at byte 4, is the length of its data; pos is 1-based.
int32_t ElementDataSize(const Box& box, int32_t pos) {
    return Word(BoxElementAt(box, pos) + 4);
}

// Writes the elements of an entry Box (element size s) with their data positions renumbered as
// running sums, then the data in element order. The data lengths come from word 2 of each element.
void WriteElementsAndData(Scrittore& out, const Box& box, int32_t s, int32_t count,
                          int32_t (*adjust)(uint8_t* element)) {
    // The element is changed in a local copy, so renumbering and adjust leave the module's own Box
    // as it was. The 64 bytes must hold the largest element passed, now the 60-byte variable
    // entry.
    uint8_t element[64];
    int32_t pos = 1;
    for (int32_t i = 1; i <= count; ++i) {
        std::memcpy(element, BoxElementAt(box, i), static_cast<size_t>(s));
        // Positions are 1-based: data lengths 10, 0 and 6 are stored with positions 1, 11 and 11.
        SetWord(element, pos);
        // adjust must leave word 2 alone: the running position uses the adjusted copy, while the
        // data loop below takes its lengths from the Box.
        if (adjust) adjust(element);
        pos += Word(element + 4);
        out.Bytes(element, s);
    }
    for (int32_t i = 1; i <= count; ++i)
        out.Bytes(BoxElementData(box, i), ElementDataSize(box, i));
}

// Written ahead of the table as its data size, so it must equal the bytes WriteElementsAndData
// puts out for the same count.
int32_t SumData(const Box& box, int32_t count) {
    int32_t sum = 0;
    for (int32_t i = 1; i <= count; ++i)
        sum += ElementDataSize(box, i);
    return sum;
}

// A name Box taken to hold `count` elements: those it lacks count as empty names.
void WriteNames(Scrittore& out, const Box& names, int32_t count) {
    int32_t pos = 1;
    for (int32_t i = 1; i <= count; ++i) {
        // A missing name still gets an element, because the reader insists on as many name
        // elements as entries. With count 3 and two names of 6 and 4 bytes the elements are (1,6),
        // (7,4) and (11,0).
        const int32_t length = i <= names.count ? ElementDataSize(names, i) : 0;
        const int32_t element[2] = {pos, length};
        out.Bytes(element, sizeof element);
        pos += length;
    }
    for (int32_t i = 1; i <= count && i <= names.count; ++i)
        out.Bytes(BoxElementData(names, i), ElementDataSize(names, i));
}

int32_t SumNames(const Box& names, int32_t count) {
    // Limited to the names present, as in WriteNames, so that the announced size matches the name
    // data written.
    return SumData(names, std::min(count, names.count));
}

bool WriteStyleSection(Scrittore& out, const StiliModulo& table) {
    StiliModulo copy;
    CreateStiliModuloSetScala(copy, table.testa.tipo);
    CopyStiliModulo(copy, table);
    // The standard styles are taken out of the copy, never out of the module's table. If nothing
    // else is left, no byte is written, false keeps the section's bit clear, and the current code
    // and scales go unstored too.
    DelStandardStili(copy);
    const int32_t n = copy.voci.count;
    if (n > 0) {
        out.Int(n * kSizeVoceStile);
        out.Int(SumData(copy.voci, n));
        out.Int(n * kSizeVoceNome);
        out.Int(SumNames(copy.nomi, n));
        // Current code and scales come from the original table, so the deletion in the copy has no
        // say in them.
        out.Int(table.testa.codiceCorrente);
        out.Real(table.testa.scala);
        out.Real(table.testa.scala2);
        WriteElementsAndData(out, copy.voci, kSizeVoceStile, n, nullptr);
        WriteNames(out, copy.nomi, n);
    }
    TerminateStiliModulo(copy);
    return n > 0;
}

// Gathers small writes into one reused buffer, written out whenever it fills.
class Raccolta {
public:
    // The buffer is no larger than the announced total and at most 262144 bytes; the lower bound
    // of 1 keeps it from being empty when the total is 0.
    Raccolta(Scrittore& out, int64_t total)
        : out_(out), buffer_(static_cast<size_t>(std::clamp<int64_t>(total, 1, kPezzo))) {}
    // The last bytes reach the file only here, so nothing else may write to the same Scrittore
    // while a Raccolta with pending bytes is alive.
    ~Raccolta() { Flush(); }
    void Add(const uint8_t* bytes, int32_t n) {
        if (filled_ + static_cast<size_t>(n) > buffer_.size()) {
            Flush();
            // A block larger than the whole buffer goes straight to the file. The flush just
            // before it keeps the bytes in order.
            if (static_cast<size_t>(n) > buffer_.size()) {
                out_.Bytes(bytes, n);
                return;
            }
        }
        std::memcpy(buffer_.data() + filled_, bytes, static_cast<size_t>(n));
        filled_ += static_cast<size_t>(n);
    }

private:
    static constexpr int64_t kPezzo = 1 << 18;
    void Flush() {
        out_.Bytes(buffer_.data(), static_cast<int32_t>(filled_));
        filled_ = 0;
    }
    Scrittore& out_;
    std::vector<uint8_t> buffer_;
    size_t filled_ = 0;
};

void WriteObjectSection(Scrittore& out, const Box& objects) {
    const int32_t n = objects.count;
    int32_t data = 0;
    // In memory an object's length includes its 56-byte head, which is not stored. A length of 200
    // counts as 144, and one below 56 counts as 0 rather than lowering the sum.
    for (int32_t i = 1; i <= n; ++i)
        data += std::max(0, ElementDataSize(objects, i) - kSizeTestaOggetto);
    out.Int(n * kSizeDescrittoreFile);
    out.Int(data);
    // Descriptors, then the data behind each object's head, in writes of a reused buffer.
    Raccolta gathered(out, static_cast<int64_t>(n) * kSizeDescrittoreFile + data);
    uint8_t descriptor[kSizeDescrittoreFile];
    for (int32_t i = 1; i <= n; ++i) {
        std::memcpy(descriptor, BoxElementAt(objects, i), kSizeDescrittoreFile);
        // The length is reduced by the same rule as in the sum above, which the reader compares
        // with the total. The position word goes out as it stands, since the reader takes the
        // object data simply in element order.
        SetWord(descriptor + 4, std::max(0, Word(descriptor + 4) - kSizeTestaOggetto));
        gathered.Add(descriptor, kSizeDescrittoreFile);
    }
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t length = std::max(0, ElementDataSize(objects, i) - kSizeTestaOggetto);
        if (length > 0) gathered.Add(BoxElementData(objects, i) + kSizeTestaOggetto, length);
    }
}

// Runs on the writer's copy of the element: a negative counter is stored as 0 and the tick as 0,
// while the module keeps its own values. The return value is not used.
int32_t AdjustVariable(uint8_t* element) {
    if (Word(element + kVarContatore) < 0) SetWord(element + kVarContatore, 0);
    SetWord(element + kVarTick, 0);
    return 0;
}

void WriteVariableSection(Scrittore& out, RecordModulo& module) {
    // This changes the module itself, so saving can rename variables in memory. It must come
    // before the sizes are written, because a renamed variable may have a name of another length.
    UniqueUCNomiBox(module.nomiVariabili, kSlotNomeVariabile, -1);
    const int32_t n = module.variabili.count;
    out.Int(n * kSizeVoceVariabileFile);
    out.Int(SumData(module.variabili, n));
    out.Int(n * kSizeVoceNome);
    out.Int(SumNames(module.nomiVariabili, n));
    WriteElementsAndData(out, module.variabili, kSizeVoceVariabileFile, n, &AdjustVariable);
    WriteNames(out, module.nomiVariabili, n);
}

// ---- reading ----------------------------------------------------------------------------------

// Reads from the current position and refuses, before every read, what the file no longer holds.
struct Lettore {
    platform::FileHandle file;
    // Bytes between the current position and the end of the file; each successful read or skip
    // lowers it by what it consumed.
    int64_t left = 0;
    int32_t error = 0;

    // The first error is kept, and the false returned lets callers report and leave in one
    // statement.
    bool Fail(int32_t code) {
        if (error == 0) error = code;
        return false;
    }
    // A negative count is an incompatible file, one beyond the remaining bytes a wrong length.
    // Once an error is set, even a count of 0 is refused.
    bool Fits(int64_t n) { return error == 0 && (n >= 0 && n <= left ? true : Fail(n < 0 ? kMsgFileIncompatibile : kMsgLunghezzaFile)); }
    bool Bytes(void* bytes, int64_t n) {
        if (!Fits(n)) return false;
        // The narrowing to 32 bits loses nothing: n is at most left, and ReadModulo refuses files
        // longer than INT32_MAX.
        if (n > 0) ReadFile(file, 0, bytes, static_cast<int32_t>(n));
        left -= n;
        return true;
    }
    bool Skip(int64_t n) {
        if (!Fits(n)) return false;
        if (n > 0) MoveFilePointer(file, static_cast<int32_t>(n));
        left -= n;
        return true;
    }
    bool Int(int32_t& v) { return Bytes(&v, 4); }
    bool Real(double& v) { return Bytes(&v, 8); }
};

// A size read from the file: not negative and held by what is left.
bool Size(Lettore& in, int32_t& size) {
    if (!in.Int(size)) return false;
    if (size < 0) return in.Fail(kMsgFileIncompatibile);
    // This compares without consuming anything; it keeps a size from the file from asking for more
    // memory than the file has bytes.
    return in.Fits(size);
}

bool ReadBlock(Lettore& in, void*& block, int32_t& blockSize) {
    int32_t size = 0;
    if (!Size(in, size)) return false;
    void* fresh = nullptr;
    Allocate(fresh, size);
    if (!fresh) return in.Fail(kMsgLunghezzaFile);
    // The new block is filled before the old one is released, so a failed read leaves the caller's
    // block and size untouched.
    if (!in.Bytes(fresh, size)) {
        Deallocate(fresh);
        return false;
    }
    if (block) Deallocate(block);
    block = fresh;
    blockSize = size;
    return true;
}

// Reads L bytes of a UTF-16 name, keeping at most `keep` characters in an array of keep + 1 or
// more, ended by a NUL; the rest of the array is cleared.
bool ReadName(Lettore& in, char16_t* name, int32_t capacity, int32_t keep) {
    int32_t length = 0;
    if (!Size(in, length)) return false;
    // The stored length is in bytes. A layer name of 140 bytes has 70 characters; 63 are kept, 126
    // bytes are read and the last 14 are skipped.
    const int32_t chars = std::min(length / 2, keep);
    std::fill(name, name + capacity, u'\0');
    if (!in.Bytes(name, 2 * static_cast<int64_t>(chars))) return false;
    // A longer name is cut between whole characters: the first half of a pair at the cut goes too.
    if (chars < length / 2 && chars > 0 && platform::IsHighSurrogate(name[chars - 1]))
        name[chars - 1] = u'\0';
    // Moves past the characters that were cut and the odd byte of an odd length, so that the next
    // field starts where it should.
    return in.Skip(length - 2 * static_cast<int64_t>(chars));
}

bool ReadLayers(Lettore& in, RecordModulo& module) {
    int32_t current = 0;
    if (!in.Int(current)) return false;
    if (current < kLayerMin || current > kLayerMax) return in.Fail(kMsgFileIncompatibile);
    module.layerCorrente = current;
    for (;;) {
        int32_t layer = 0;
        if (!in.Int(layer)) return false;
        // Tested before the range check, so the end mark has to be a number outside -127..127.
        if (layer == kFineLayer) return true;
        // Keeps the index between 1 and 255 in the table of 256 entries.
        if (layer < kLayerMin || layer > kLayerMax) return in.Fail(kMsgFileIncompatibile);
        VoceLayer& entry = module.layer[IndiceLayer(layer)];
        // Flags and colour are read over the entry, then the name; the object count is not stored
        // and stays as it was. Layers the file does not list keep their present entries, and a
        // layer listed twice takes the later values.
        if (!in.Bytes(&entry, kSizeTestaLayer) || !ReadName(in, entry.nome, 64, kMaxNomeLayer)) return false;
    }
}

// Positive codes, none twice: the code of each of `count` elements of s bytes, at `offset` in it.
// Codes stored in rising order, as a table's codes mostly are, need no sorting.
bool CodesSound(const uint8_t* elements, int32_t s, int32_t count, int32_t offset) {
    const auto code = [&](int32_t i) { return Word(elements + static_cast<size_t>(i) * s + offset); };
    int32_t i = 0;
    // Strictly rising codes that start above 0 are positive and distinct by themselves: 3, 7, 9
    // passes here, while 3, 9, 7 stops at the third and goes on to the sort.
    while (i < count && code(i) > (i == 0 ? 0 : code(i - 1)))
        ++i;
    // Also the way out for an empty table, so front() below is never called on an empty vector.
    if (i == count) return true;
    std::vector<int32_t> codes(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
        codes[static_cast<size_t>(k)] = code(k);
    std::sort(codes.begin(), codes.end());
    // After sorting, the first code is the smallest, so testing it covers the sign of all, and
    // equal codes stand side by side.
    return codes.front() > 0 && std::adjacent_find(codes.begin(), codes.end()) == codes.end();
}

// Each element's data (position word 1, length word 2) must lie inside `total` bytes.
bool ElementsInside(const std::vector<uint8_t>& elements, int32_t s, int32_t count, int64_t total) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = elements.data() + static_cast<size_t>(i) * s;
        // Widened to 64 bits because the sum of two large 32-bit words from the file could
        // overflow.
        const int64_t pos = Word(e), length = Word(e + 4);
        // With a total of 20, position 15 and length 6 just fit (14 + 6), and length 7 does not.
        // An element without data may carry any position, since FillBoxes does not use it;
        // elements that share bytes pass.
        if (length < 0 || (length > 0 && (pos < 1 || pos - 1 + length > total))) return false;
    }
    return true;
}

// Rebuilds an entry Box and its parallel name Box from the tables as read.
void FillBoxes(Box& entries, int32_t entryKind, Box& names, const std::vector<uint8_t>& elements, int32_t s,
               const std::vector<uint8_t>& data, const std::vector<uint8_t>& nameElements,
               const std::vector<uint8_t>& nameData, int32_t count) {
    // The old contents go here, so callers must have passed the tables through ReadTable first:
    // the positions and lengths used below are not checked again.
    TerminateBox(entries);
    CreateBox(entries, entryKind);
    TerminateBox(names);
    CreateBox(names, kBoxDati);
    uint8_t element[64];
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(element, elements.data() + static_cast<size_t>(i) * s, static_cast<size_t>(s));
        const int32_t length = Word(element + 4);
        // The stored position is 1-based, hence the minus 1; an element without data is inserted
        // with a null pointer.
        BoxElementIns(entries, i + 1, element, length > 0 ? data.data() + Word(element) - 1 : nullptr);
        std::memcpy(element, nameElements.data() + static_cast<size_t>(i) * kSizeVoceNome, kSizeVoceNome);
        const int32_t nameLength = Word(element + 4);
        BoxElementIns(names, i + 1, element, nameLength > 0 ? nameData.data() + Word(element) - 1 : nullptr);
    }
}

// The shared part of the style and variable tables: four sizes, (head), elements, data, names,
// name data. Returns the element count, -1 after a fault.
struct TabellaLetta {
    int32_t count = 0;
    std::vector<uint8_t> elements, data, nameElements, nameData;
};

bool ReadSizes(Lettore& in, int32_t (&sizes)[4], int32_t s) {
    for (int32_t& size : sizes) {
        if (!Size(in, size)) return false;
    }
    // The first size must be whole elements and the third must give each of them a name element:
    // 48 bytes of 16-byte styles are 3 entries and need 24 bytes of name elements.
    if (sizes[0] % s != 0 || sizes[2] != sizes[0] / s * kSizeVoceNome) return in.Fail(kMsgFileIncompatibile);
    // Each size fits on its own, but together they may not; the sum is checked in 64 bits before
    // ReadTable allocates. The 20 bytes of current code and scales that follow a style section's
    // sizes are not included and are checked when read.
    const int64_t total = static_cast<int64_t>(sizes[0]) + sizes[1] + sizes[2] + sizes[3];
    return in.Fits(total);
}

bool ReadTable(Lettore& in, const int32_t (&sizes)[4], int32_t s, int32_t codeOffset, TabellaLetta& table) {
    table.count = sizes[0] / s;
    table.elements.resize(static_cast<size_t>(sizes[0]));
    table.data.resize(static_cast<size_t>(sizes[1]));
    table.nameElements.resize(static_cast<size_t>(sizes[2]));
    table.nameData.resize(static_cast<size_t>(sizes[3]));
    if (!in.Bytes(table.elements.data(), sizes[0]) || !in.Bytes(table.data.data(), sizes[1]) ||
        !in.Bytes(table.nameElements.data(), sizes[2]) || !in.Bytes(table.nameData.data(), sizes[3]))
        return false;
    // Both element tables are checked against the size of their own data area before anything is
    // built from them.
    if (!ElementsInside(table.elements, s, table.count, sizes[1]) ||
        !ElementsInside(table.nameElements, kSizeVoceNome, table.count, sizes[3]))
        return in.Fail(kMsgFileIncompatibile);
    return CodesSound(table.elements.data(), s, table.count, codeOffset) || in.Fail(kMsgFileIncompatibile);
}

bool ReadStyleSection(Lettore& in, StiliModulo& table) {
    int32_t sizes[4];
    int32_t current = 0;
    double scale = 0, scale2 = 0;
    if (!ReadSizes(in, sizes, kSizeVoceStile) || !in.Int(current) || !in.Real(scale) || !in.Real(scale2))
        return false;
    TabellaLetta read;
    if (!ReadTable(in, sizes, kSizeVoceStile, 8, read)) return false;
    // Style use counters are plain counts.
    for (int32_t i = 0; i < read.count; ++i) {
        if (Word(read.elements.data() + static_cast<size_t>(i) * kSizeVoceStile + 12) < 0)
            return in.Fail(kMsgFileIncompatibile);
    }
    // Assigned after the last check, so a refused section leaves the style table as it was.
    table.testa.codiceCorrente = current;
    table.testa.scala = scale;
    table.testa.scala2 = scale2;
    FillBoxes(table.voci, kBoxStili, table.nomi, read.elements, kSizeVoceStile, read.data, read.nameElements,
              read.nameData, read.count);
    return true;
}

bool ReadVariableSection(Lettore& in, RecordModulo& module) {
    int32_t sizes[4];
    TabellaLetta read;
    if (!ReadSizes(in, sizes, kSizeVoceVariabileFile) ||
        !ReadTable(in, sizes, kSizeVoceVariabileFile, kVarCodice, read))
        return false;
    FillBoxes(module.variabili, kBoxVariabili, module.nomiVariabili, read.elements, kSizeVoceVariabileFile,
              read.data, read.nameElements, read.nameData, read.count);
    return true;
}

bool ReadObjectSection(Lettore& in, RecordModulo& module) {
    int32_t descriptorBytes = 0, dataBytes = 0;
    if (!Size(in, descriptorBytes) || !Size(in, dataBytes)) return false;
    if (descriptorBytes % kSizeDescrittoreFile != 0) return in.Fail(kMsgFileIncompatibile);
    if (!in.Fits(static_cast<int64_t>(descriptorBytes) + dataBytes)) return false;
    const int32_t n = descriptorBytes / kSizeDescrittoreFile;
    // The object data area grows by the 56-byte head of every object.
    const int64_t heapBytes = static_cast<int64_t>(dataBytes) + static_cast<int64_t>(kSizeTestaOggetto) * n;
    if (heapBytes > INT32_MAX / 2) return in.Fail(kMsgFileIncompatibile);
    Box& objects = module.oggetti;
    TerminateBox(objects);
    CreateBox(objects, kBoxOggetti);
    RiservaBox(objects, n, heapBytes);
    // The descriptors are read straight into the element array and the data into the heap, each
    // object behind its zero head (its cached extents count as not computed); a refused section
    // leaves the objects empty.
    const auto refuse = [&](int32_t code) {
        TerminateBox(objects);
        CreateBox(objects, kBoxOggetti);
        // Code 0 means that the failed read has already recorded its error in the Lettore.
        return code == 0 ? false : in.Fail(code);
    };
    // The descriptors are read directly into this block, so its size is verified before the read.
    if (objects.elementsBlockSize < descriptorBytes) return refuse(kMsgLunghezzaFile);
    if (!in.Bytes(objects.elements, descriptorBytes)) return refuse(0);
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t length = Word(objects.elements + static_cast<size_t>(i) * kSizeDescrittoreFile + 4);
        if (length < 0) return refuse(kMsgFileIncompatibile);
        sum += length;
    }
    // The lengths must add up exactly to the announced data. This bounds each length, so adding
    // the head below cannot overflow, and it guarantees the copy loop enough bytes for every
    // object.
    if (sum != dataBytes || !CodesSound(objects.elements, kSizeDescrittoreFile, n, 8))
        return refuse(kMsgFileIncompatibile);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t* element = objects.elements + static_cast<size_t>(i) * kSizeDescrittoreFile;
        // Undoes the subtraction made on writing, so that the lengths include the head before
        // AccodaElementiBox runs.
        SetWord(element + 4, Word(element + 4) + kSizeTestaOggetto);
    }
    if (!AccodaElementiBox(objects, n)) return refuse(kMsgLunghezzaFile);
    // The data is read a piece at a time and copied on to each object's place.
    constexpr int32_t kPezzo = 1 << 18;
    // At most 262144 bytes, and at least 1 when the objects have no data.
    std::vector<uint8_t> piece(static_cast<size_t>(std::min(kPezzo, std::max(dataBytes, 1))));
    int32_t inPiece = 0, taken = 0, unread = dataBytes;
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* packed = BoxElementData(objects, i);
        const int32_t length = Word(BoxElementAt(objects, i) + 4) - kSizeTestaOggetto;
        std::memset(packed, 0, kSizeTestaOggetto);
        for (int32_t copied = 0; copied < length;) {
            // Refilled only when used up, so one piece may serve many objects and one object may
            // span pieces: 300000 bytes at the start of the data take 262144 from the first piece
            // and 37856 from the second. As the lengths add up to dataBytes, unread is above 0
            // here and the loop moves on.
            if (taken == inPiece) {
                inPiece = std::min(unread, static_cast<int32_t>(piece.size()));
                if (!in.Bytes(piece.data(), inPiece)) return refuse(0);
                unread -= inPiece;
                taken = 0;
            }
            const int32_t part = std::min(length - copied, inPiece - taken);
            std::memcpy(packed + kSizeTestaOggetto + copied, piece.data() + taken, static_cast<size_t>(part));
            copied += part;
            taken += part;
        }
    }
    return true;
}

bool ReadSection(Lettore& in, RecordModulo& module, int32_t section) {
    switch (section) {
    case kSezioneIcona:
        return ReadBlock(in, module.icona, module.dimIcona);
    case kSezioneDescrizione:
        return ReadBlock(in, module.descrizione, module.dimDescrizione);
    case kSezioneVista: {
        // Defaults come first because the file holds just a part of this block; ProiezioneSet runs
        // once the stored part is in place.
        SetDefaultGRC(module.grc);
        int32_t size = 0;
        if (!in.Int(size)) return false;
        // The size must match exactly, since the bytes are copied over a fixed area of the module.
        if (size != kGRCStoredSize) return in.Fail(kMsgFileIncompatibile);
        if (!in.Bytes(module.grc + kGRCStoredOffset, size)) return false;
        ProiezioneSet(module.grc);
        return true;
    }
    case kSezioneStampa: {
        int32_t size = 0;
        if (!in.Int(size)) return false;
        if (size != kSizePrintSettings) return in.Fail(kMsgFileIncompatibile);
        return in.Bytes(module.stampa, size);
    }
    case kSezioneLayer:
        return ReadLayers(in, module);
    case kSezioneOggetti:
        return ReadObjectSection(in, module);
    case kSezioneVariabili:
        return ReadVariableSection(in, module);
    case kSezioneProcedura: {
        // Only process and procedure modules hold a procedure tree to rebuild.
        if (!HasProcedure(module.tipo)) return in.Fail(kMsgFileIncompatibile);
        void* block = nullptr;
        int32_t size = 0;
        if (!ReadBlock(in, block, size)) return false;
        // The block is a temporary of this case and is released after the tree has been loaded
        // from it.
        LoadProcessoTree(module, block, size);
        Deallocate(block);
        return true;
    }
    default:
        if (section >= kSezioneStili && section < kSezioneStili + kNumTipiStile)
            return ReadStyleSection(in, module.stili[section - kSezioneStili]);
        // A bit with no known section stops the reading: sections carry no common length, so it
        // could not be stepped over to find the next one.
        return in.Fail(kMsgFileIncompatibile);
    }
}

} // namespace

void WriteModulo(platform::FileHandle file, RecordModulo& module) {
    Scrittore out{file};
    const int32_t kind = module.tipo;
    out.Int(kVersioneModuloFile);
    out.Int(module.inizializzazioneGlobali);
    out.Bytes(module.ultimaModifica, sizeof module.ultimaModifica);
    out.Int(module.flags);
    int32_t maskPos = 0;
    GetFilePointer(file, maskPos);
    // Holds the place of the section mask, which is known only after the sections have been
    // written.
    out.Int(0);
    // The length is in bytes, two for each UTF-16 unit: a name of 5 units stores 10.
    const int32_t nameLength = 2 * LenUCString(module.nome, kLenNomeModulo);
    out.Int(nameLength);
    out.Bytes(module.nome, nameLength);

    uint32_t mask = 0;
    auto mark = [&mask](int32_t section) { mask |= 1u << section; };
    if (module.dimIcona > 0) {
        out.Int(module.dimIcona);
        out.Bytes(module.icona, module.dimIcona);
        mark(kSezioneIcona);
    }
    if (module.dimDescrizione > 0) {
        out.Int(module.dimDescrizione);
        out.Bytes(module.descrizione, module.dimDescrizione);
        mark(kSezioneDescrizione);
    }
    // A variables module stores no view, print settings, layers or styles, and their bits stay
    // clear.
    if (kind != kModuloVariabili) {
        out.Int(kGRCStoredSize);
        out.Bytes(module.grc + kGRCStoredOffset, kGRCStoredSize);
        mark(kSezioneVista);
        out.Int(kSizePrintSettings);
        out.Bytes(module.stampa, kSizePrintSettings);
        mark(kSezioneStampa);
        out.Int(module.layerCorrente);
        for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer) {
            const VoceLayer& entry = module.layer[IndiceLayer(layer)];
            const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
            // Looks at 10 bytes: flags, colour and the first character of the name. A layer with
            // all of them zero is left out, even if its object count is not zero.
            if (std::all_of(bytes, bytes + kSizeTestaLayer + 2, [](uint8_t b) { return b == 0; })) continue;
            out.Int(layer);
            out.Bytes(bytes, kSizeTestaLayer);
            const int32_t length = 2 * LenUCString(entry.nome, 64);
            out.Int(length);
            out.Bytes(entry.nome, length);
        }
        out.Int(kFineLayer);
        mark(kSezioneLayer);
        for (int32_t i = 0; i < kNumTipiStile; ++i) {
            // The bit follows the return value, since a table holding nothing but standard styles
            // writes no section.
            if (WriteStyleSection(out, module.stili[i])) mark(kSezioneStili + i);
        }
    }
    if (module.oggetti.count > 0) {
        WriteObjectSection(out, module.oggetti);
        mark(kSezioneOggetti);
    }
    if (module.variabili.count > 0) {
        WriteVariableSection(out, module);
        mark(kSezioneVariabili);
    }
    if (HasProcedure(kind)) {
        void* block = nullptr;
        int32_t size = 0;
        SaveProcessoTree(module, block, size);
        // The size is written even when it is 0, because the bit is set for these kinds in any
        // case and the reader then expects a size.
        out.Int(size);
        out.Bytes(block, size);
        if (block) Deallocate(block);
        mark(kSezioneProcedura);
    }
    int32_t end = 0;
    GetFilePointer(file, end);
    const int32_t word = static_cast<int32_t>(mask);
    // Patching the mask moves away from the end of the module, so the end is noted before and
    // restored after; the caller can then go on writing behind the module.
    WriteFile(file, maskPos, &word, 4);
    SetFilePointer(file, end);
}

void ReadModulo(platform::FileHandle file, RecordModulo& module, int32_t& result) {
    Lettore in{file};
    int64_t length = 0;
    int32_t here = 0;
    GetFilePointer(file, here);
    if (!platform::FileLength(file, length) || length > INT32_MAX) {
        result = kMsgFileIncompatibile;
        return;
    }
    // Positions are 1-based: at position 225 of a 1000-byte file, 776 bytes are left.
    in.left = std::max<int64_t>(0, length - (here - 1));

    int32_t version = 0, mask = 0;
    if (in.Int(version) && version < 0) in.Fail(kMsgFileIncompatibile);
    // These calls need no test of their own: after an error the Lettore reads nothing and leaves
    // the target unchanged.
    in.Int(module.inizializzazioneGlobali);
    // Version 0 has no time of last change and versions below 2 have no flags; the module then
    // keeps the values it came with.
    if (version > 0) in.Bytes(module.ultimaModifica, sizeof module.ultimaModifica);
    if (version >= 2) in.Int(module.flags);
    in.Int(mask);
    if (in.error == 0) ReadName(in, module.nome, kLenNomeModulo, kMaxNomeModulo);
    // Stops at the first error. Sections read before it have already replaced the module's
    // contents, so after a failure the module may be partly loaded.
    for (int32_t section = 0; section < 32 && in.error == 0; ++section) {
        if ((static_cast<uint32_t>(mask) >> section) & 1u) ReadSection(in, module, section);
    }
    // 0 when everything was read, otherwise the code of the first fault; no message is shown from
    // here.
    result = in.error;
}
