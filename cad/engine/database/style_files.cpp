/*
 * Saves one style table to a file, loads it back and merges a loaded table into another of the
 * same kind. Writing builds the whole body in memory from a trimmed copy of the table, because the
 * header in front of it carries the section mask, the total length and a checksum. Reading runs
 * the other way: the bytes are parsed and checked in full, and only then is the record changed. A
 * record has to be created for its kind first, since that kind decides which files it accepts and
 * how entries are decoded. Within a table, entries and names sit in two parallel Boxes, so each
 * insertion or deletion is made at the same position in both.
 */
#include "cad/engine/database/style_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/services/engine_services.h"
#include "platform/core/whole_chars.h"

namespace {

// Smallest block allocated for either data array, so an array of length 0 still owns a block.
constexpr int32_t kBloccoMinimo = 64;
constexpr int32_t kTestaSezioneTabella = 36;
// Bits 0, 1, 2 and 11, that is 1 + 2 + 4 + 2048 = 2055. A file with any other bit set is refused,
// because the length of an unknown section could not be interpreted.
constexpr int32_t kMaskMasked = (1 << kSezioneNome) | (1 << kSezioneDati1) | (1 << kSezioneDati2) |
                                (1 << kSezioneTabella);

// The kinds are consecutive numbers, so a kind that passes here can index a six-entry array as
// kind - kStileColore.
bool ValidKind(int32_t kind) { return kind >= kStileColore && kind <= kStilePunto; }

void PutBytes(std::vector<uint8_t>& out, const void* bytes, int32_t n) {
    if (n <= 0) return;
    const auto* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + n);
}
void PutInt(std::vector<uint8_t>& out, int32_t v) { PutBytes(out, &v, 4); }
void PutReal(std::vector<uint8_t>& out, double v) { PutBytes(out, &v, 8); }

const BoxElementHead& Entry(const Box& box, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElement(box, pos, sizeof(BoxElementHead)));
}
const DescrittoreNomeStile& NameEntry(const Box& box, int32_t pos) {
    return *reinterpret_cast<const DescrittoreNomeStile*>(BoxElement(box, pos, sizeof(DescrittoreNomeStile)));
}

// The name at a position of a name Box, copied into a 32-unit slot (at most 31 units and a NUL).
void NameSlot(const Box& names, int32_t pos, char16_t* slot) {
    // Clearing the slot first supplies the closing NUL and makes a position beyond the last name
    // give an empty name. Lengths are in bytes: a dataSize of 10 copies 5 units.
    std::fill(slot, slot + kSlotNomeStile, u'\0');
    if (pos > names.count) return;
    const int32_t units = std::min(NameEntry(names, pos).dataSize / 2, kMaxNomeStile);
    if (units > 0) std::memcpy(slot, BoxElementData(names, pos), static_cast<size_t>(units) * 2);
}

// Bounded reader over the bytes of a file already in memory; every read past the end fails.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    bool Int(int32_t& v) { return Bytes(&v, 4); }
    bool Real(double& v) { return Bytes(&v, 8); }
    bool Bytes(void* out, int64_t n) {
        // The request is compared with the bytes left before the position moves, so a negative or
        // oversized length fails and leaves the cursor where it was.
        if (n < 0 || n > end - at) return false;
        if (n > 0) std::memcpy(out, at, static_cast<size_t>(n));
        at += n;
        return true;
    }
    // Hands out a pointer into the file's bytes instead of copying them, so the buffer must
    // outlive whatever keeps that pointer.
    bool Skip(const uint8_t*& start, int64_t n) {
        if (n < 0 || n > end - at) return false;
        start = at;
        at += n;
        return true;
    }
};

// True when the bytes hold exactly one well-formed stored record of the kind.
bool StoredRecordValid(int32_t kind, const uint8_t* data, int32_t length) {
    if (length <= 0) return false;
    StileEspanso record;
    std::memset(record.byte, 0, sizeof record.byte);
    const uint8_t* stream = data;
    const uint8_t* end = data + length;
    int32_t result = kStileNonValido;
    switch (kind) {
    case kStileColore:
        result = EspandiStileColore(stream, end, *reinterpret_cast<RecordStileColore*>(record.byte));
        break;
    case kStileLinea:
        result = EspandiStileLinea(stream, end, *reinterpret_cast<RecordStileLinea*>(record.byte));
        break;
    case kStileTesto:
        result = EspandiStileTesto(stream, end, *reinterpret_cast<RecordStileTesto*>(record.byte));
        break;
    case kStileQuota:
        result = EspandiStileQuota(stream, end, *reinterpret_cast<RecordStileQuota*>(record.byte));
        break;
    case kStileCampitura:
        result = EspandiStileTratteggio(stream, end, *reinterpret_cast<RecordStileTratteggio*>(record.byte));
        break;
    case kStilePunto:
        result = EspandiStilePunto(stream, end, *reinterpret_cast<RecordStilePunto*>(record.byte));
        break;
    default:
        return false;
    }
    // The record must also use up its length exactly. A text style with a 5-unit font name takes
    // 16 + 10 = 26 bytes; stored with length 27 it is refused.
    return result == kStileLetto && stream == end;
}

// What a read file holds, gathered and checked before any of it reaches the record.
struct Lettura {
    int32_t mask = 0;
    bool stileDanneggiato = false; // an entry's stored record does not decode
    std::vector<char16_t> nome;
    std::vector<uint8_t> dati1, dati2;
    TestaStiliModulo testa{};
    int32_t numVoci = 0;
    // This pointer and the ones below refer to the buffer the file was read into and own nothing;
    // they stay null when the file has no table section.
    const uint8_t* elementi = nullptr;
    const uint8_t* datiVoci = nullptr;
    int32_t lenDatiVoci = 0;
    const uint8_t* elementiNomi = nullptr;
    const uint8_t* datiNomi = nullptr;
    int32_t lenDatiNomi = 0;
};

bool ReadArray(Cursor& c, std::vector<uint8_t>& out) {
    int32_t n = 0;
    const uint8_t* start = nullptr;
    if (!c.Int(n) || !c.Skip(start, n)) return false;
    out.assign(start, start + n);
    return true;
}

// The section opens with 36 bytes: four block lengths, the current code and two scales. The entry
// descriptors, entry data, name descriptors and name data follow in that order.
bool ParseTable(Cursor& c, int32_t kind, Lettura& l) {
    int32_t a = 0, h = 0, b = 0, n = 0;
    if (!c.Int(a) || !c.Int(h) || !c.Int(b) || !c.Int(n)) return false;
    if (!c.Int(l.testa.codiceCorrente) || !c.Real(l.testa.scala) || !c.Real(l.testa.scala2)) return false;
    l.testa.tipo = kind;
    // An entry descriptor takes 16 bytes and a name descriptor 8, so the name block must be
    // exactly half as long: three entries give a = 48 and b = 24.
    if (a < 0 || a % 16 != 0 || b != a / 2 || h < 0 || n < 0) return false;
    l.numVoci = a / 16;
    if (!c.Skip(l.elementi, a) || !c.Skip(l.datiVoci, h) || !c.Skip(l.elementiNomi, b) ||
        !c.Skip(l.datiNomi, n))
        return false;
    l.lenDatiVoci = h;
    l.lenDatiNomi = n;
    for (int32_t i = 0; i < l.numVoci; ++i) {
        int32_t e[4];
        // Copied out rather than read in place, because the sections before the table can have any
        // length and leave it unaligned.
        std::memcpy(e, l.elementi + 16 * i, 16);
        // Offsets count from 1. Subtracting the length from h, instead of adding it to the offset,
        // cannot overflow. With h = 40, offset 33 and length 8 fit exactly (32 > 32 is false),
        // while offset 34 is refused.
        if (e[0] < 1 || e[1] <= 0 || e[1] > h || e[0] - 1 > h - e[1]) return false;
        // A use counter counts references and is never negative; writing the table back would
        // stop on such a standard colour, so the file is refused here.
        if (e[2] <= 0 || e[3] < 0) return false;
        // Codes identify entries, so a code that already occurred earlier in the block refuses the
        // file. The code is the third integer of a descriptor, at byte 8.
        for (int32_t j = 0; j < i; ++j) {
            int32_t other;
            std::memcpy(&other, l.elementi + 16 * j + 8, 4);
            if (other == e[2]) return false;
        }
        if (!StoredRecordValid(kind, l.datiVoci + e[0] - 1, e[1])) {
            // Lets ReadFileStili report a damaged style instead of an incompatible file.
            l.stileDanneggiato = true;
            return false;
        }
        int32_t d[2];
        std::memcpy(d, l.elementiNomi + 8 * i, 8);
        // A name is a whole number of UTF-16 units and at most kMaxNomeStile of them. The offset
        // of an empty name is not checked, as no data is read for it.
        if (d[1] < 0 || d[1] % 2 != 0 || d[1] > 2 * kMaxNomeStile) return false;
        if (d[1] > 0 && (d[0] < 1 || d[0] - 1 > n - d[1])) return false;
    }
    return true;
}

// The buffer must hold at least the header, which ReadFileStili makes sure of, since the mask is
// taken from byte 48 without a check here.
bool ParseFile(const std::vector<uint8_t>& bytes, int32_t kind, Lettura& l) {
    std::memcpy(&l.mask, bytes.data() + 48, 4);
    if ((l.mask & ~kMaskMasked) != 0) return false;
    Cursor c{bytes.data() + kSizeCodiciFile2, bytes.data() + bytes.size()};
    // Sections carry no tag of their own. They follow each other in rising bit order, the order in
    // which WriteFileStili appends them, and only the mask tells which are present.
    for (int32_t bit = 0; bit < 32; ++bit) {
        if ((l.mask & (1 << bit)) == 0) continue;
        if (bit == kSezioneNome) {
            std::vector<uint8_t> raw;
            if (!ReadArray(c, raw) || raw.size() > 2 * kLenNomeFileStili) return false;
            l.nome.assign(kLenNomeFileStili, u'\0');
            if (!raw.empty()) std::memcpy(l.nome.data(), raw.data(), raw.size()); // an empty section has no data
            // The record keeps kLenNomeFileStili - 1 units and its end: a longer name is cut there
            // between whole characters, a character of two units at the cut leaving whole.
            const std::u16string_view stored(l.nome.data(),
                                             std::min<size_t>(raw.size() / 2, kLenNomeFileStili));
            const size_t kept = platform::WholeCharsPrefix(stored, kLenNomeFileStili - 1);
            std::fill(l.nome.begin() + static_cast<std::ptrdiff_t>(kept), l.nome.end(), u'\0');
        } else if (bit == kSezioneDati1) {
            if (!ReadArray(c, l.dati1)) return false;
        } else if (bit == kSezioneDati2) {
            if (!ReadArray(c, l.dati2)) return false;
        } else if (!ParseTable(c, kind, l)) {
            return false;
        }
    }
    // Bytes left over after the last section also refuse the file.
    return c.at == c.end;
}

// The new block is obtained and filled before the old one is released, so if none is obtained the
// array keeps its old block and length.
void ReplaceArray(void*& block, int32_t& length, const std::vector<uint8_t>& bytes) {
    const int32_t n = static_cast<int32_t>(bytes.size());
    void* fresh = nullptr;
    Allocate(fresh, std::max(n, kBloccoMinimo));
    if (!fresh) return;
    if (n > 0) std::memcpy(fresh, bytes.data(), bytes.size());
    if (block) Deallocate(block);
    block = fresh;
    length = n;
}

} // namespace

const char* EstensioneFileStili(int32_t kind) {
    static const char* const kExt[] = {".gsc", ".gsl", ".gst", ".gsq", ".gsf", ".gsp"};
    return ValidKind(kind) ? kExt[kind - kStileColore] : nullptr;
}

const char* FiltroFileStili(int32_t kind) {
    static const char* const kFilter[] = {"Color style files (*.gsc) ",   "Line style files (*.gsl) ",
                                          "Text style files (*.gst) ",    "Stili di quota (*.gsq) ",
                                          "Stili di tratteggio (*.gsf) ", "Stili di punto (*.gsp) "};
    return ValidKind(kind) ? kFilter[kind - kStileColore] : nullptr;
}

// Earlier contents are overwritten without being released, so a record already in use must go
// through TerminateFileStili first. The lengths stay 0 although blocks exist; it is the length
// that decides whether a section is written.
void CreateFileStili(FileStili& record, int32_t kind) {
    std::memset(record.nome, 0, sizeof record.nome);
    record.dati1 = nullptr;
    record.dati2 = nullptr;
    record.lenDati1 = 0;
    record.lenDati2 = 0;
    Allocate(record.dati1, kBloccoMinimo);
    Allocate(record.dati2, kBloccoMinimo);
    CreateStiliModuloSetScala(record.tabella, kind);
}

void TerminateFileStili(FileStili& record) {
    if (record.dati1) Deallocate(record.dati1);
    if (record.dati2) Deallocate(record.dati2);
    record.lenDati1 = 0;
    record.lenDati2 = 0;
    TerminateStiliModulo(record.tabella);
}

// Only the table is replaced; the record's name and its two data arrays stay as they are.
void SetFileStili(FileStili& record, const StiliModulo& table) {
    CopyStiliModulo(record.tabella, table);
}

void WriteFileStili(platform::FileHandle file, FileStili& record, int32_t mode) {
    const int32_t kind = record.tabella.testa.tipo;
    if (mode == kControlloSovrascrittura) {
        int32_t result = 0;
        ControlCodiciFile2(file, kind, kControlloSovrascrittura, result);
        if (result != 0) return;
    }
    CodiciFile2 header;
    GetCodiciFile2(header, kind);
    std::vector<uint8_t> body;
    int32_t mask = 0;

    // Counted in units but stored in bytes: a name of 5 units is written as the length 10 followed
    // by 10 bytes. An empty name writes no section and leaves its mask bit clear.
    const int32_t units = LenUCString(record.nome, kLenNomeFileStili);
    if (units != 0) {
        PutInt(body, 2 * units);
        PutBytes(body, record.nome, 2 * units);
        mask |= 1 << kSezioneNome;
    }
    if (record.lenDati1 != 0) {
        PutInt(body, record.lenDati1);
        PutBytes(body, record.dati1, record.lenDati1);
        mask |= 1 << kSezioneDati1;
    }
    if (record.lenDati2 != 0) {
        PutInt(body, record.lenDati2);
        PutBytes(body, record.dati2, record.lenDati2);
        mask |= 1 << kSezioneDati2;
    }

    // The steps below drop standard entries and may rename others, so they work on a copy and the
    // caller's record keeps its table.
    StiliModulo work;
    CreateStiliModuloSetScala(work, kind);
    CopyStiliModulo(work, record.tabella);
    DelStandardStili(work);
    UniqueUCNomiBox(work.nomi, kSlotNomeStile, -1);
    CompattaBox(work.voci);
    CompattaBox(work.nomi);
    const int32_t count = work.voci.count;
    // The table section and its mask bit are written only when entries remain and each has its
    // name. A table holding nothing but unused standard entries therefore produces a file without
    // this section.
    if (count > 0 && work.nomi.count == count) {
        int32_t dataSize = 0, nameSize = 0;
        for (int32_t i = 1; i <= count; ++i) {
            dataSize += Entry(work.voci, i).dataSize;
            nameSize += NameEntry(work.nomi, i).dataSize;
        }
        PutInt(body, 16 * count);
        PutInt(body, dataSize);
        PutInt(body, 8 * count);
        PutInt(body, nameSize);
        PutInt(body, work.testa.codiceCorrente);
        PutReal(body, work.testa.scala);
        PutReal(body, work.testa.scala2);
        // Offsets count from 1 within the data block and are running sums of the lengths: three
        // colour records of 8 bytes get 1, 9 and 17.
        int32_t offset = 1;
        for (int32_t i = 1; i <= count; ++i) {
            const BoxElementHead& e = Entry(work.voci, i);
            PutInt(body, offset);
            PutInt(body, e.dataSize);
            PutInt(body, e.code);
            PutInt(body, e.fourth);
            offset += e.dataSize;
        }
        for (int32_t i = 1; i <= count; ++i) PutBytes(body, BoxElementData(work.voci, i), Entry(work.voci, i).dataSize);
        // The name data is a separate block, so its offsets start again from 1. An empty name adds
        // nothing, and the next name gets the same offset.
        offset = 1;
        for (int32_t i = 1; i <= count; ++i) {
            PutInt(body, offset);
            PutInt(body, NameEntry(work.nomi, i).dataSize);
            offset += NameEntry(work.nomi, i).dataSize;
        }
        for (int32_t i = 1; i <= count; ++i)
            PutBytes(body, BoxElementData(work.nomi, i), NameEntry(work.nomi, i).dataSize);
        mask |= 1 << kSezioneTabella;
    }
    TerminateStiliModulo(work);

    const int64_t total = kSizeCodiciFile2 + static_cast<int64_t>(body.size());
    if (total > INT32_MAX) {
        CADFatalError("WriteFileStili");
        return;
    }
    // Mask and length have to be in place before the checksum is taken, as it covers the whole
    // header. Its own field is set to 0 first so that the result does not depend on an old value
    // there.
    std::memcpy(reinterpret_cast<uint8_t*>(&header) + 48, &mask, 4);
    header.lenFile = static_cast<int32_t>(total);
    header.crc = 0;
    header.crc = NumberCRC(&header, kSizeCodiciFile2);
    // File positions count from 1, so the body starts directly after the header at
    // kSizeCodiciFile2 + 1.
    WriteFile(file, 1, &header, kSizeCodiciFile2);
    if (!body.empty()) WriteFile(file, kSizeCodiciFile2 + 1, body.data(), static_cast<int32_t>(body.size()));
    // When a longer file is overwritten, its old tail has to go, or the size would no longer match
    // the length in the header.
    TruncateFile(file, static_cast<int32_t>(total) + 1);
}

void ReadFileStili(platform::FileHandle file, FileStili& record, int32_t& status) {
    const int32_t kind = record.tabella.testa.tipo;
    // Stays at failure until the last line, so each early return below reports one without setting
    // it again.
    status = 1;
    int32_t result = 0;
    ControlCodiciFile2(file, kind, kControlloApertura, result);
    if (result != 0) {
        status = result;
        return;
    }
    // The check has matched the length in the header with the file's size.
    int32_t size = 0;
    GetFileSize(file, size);
    if (size < kSizeCodiciFile2) {
        MessageCode(kMsgFileIncompatibile, result);
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ReadFile(file, 1, bytes.data(), size);

    // Holds pointers into bytes, so both must live until the entries have been inserted below.
    Lettura l;
    if (!ParseFile(bytes, kind, l)) {
        MessageCode(l.stileDanneggiato ? kMsgStileFileDanneggiato : kMsgFileIncompatibile, result);
        return;
    }
    // A section the file lacks leaves that part of the record as it was before the read.
    if (l.mask & (1 << kSezioneNome)) std::memcpy(record.nome, l.nome.data(), sizeof record.nome);
    if (l.mask & (1 << kSezioneDati1)) ReplaceArray(record.dati1, record.lenDati1, l.dati1);
    if (l.mask & (1 << kSezioneDati2)) ReplaceArray(record.dati2, record.lenDati2, l.dati2);
    if (l.mask & (1 << kSezioneTabella)) {
        // The table is made anew so that entries from before the read do not mix with those of the
        // file.
        TerminateStiliModulo(record.tabella);
        CreateStiliModuloSetScala(record.tabella, kind);
        record.tabella.testa = l.testa;
        for (int32_t i = 0; i < l.numVoci; ++i) {
            int32_t e[4];
            std::memcpy(e, l.elementi + 16 * i, 16);
            // Length, code and use counter are taken over as stored. Only the offset is left at 0,
            // since it described a place in the file.
            BoxElementHead head{0, e[1], e[2], e[3]};
            BoxElementIns(record.tabella.voci, i + 1, &head, l.datiVoci + e[0] - 1);
            int32_t d[2];
            std::memcpy(d, l.elementiNomi + 8 * i, 8);
            DescrittoreNomeStile name{0, d[1]};
            BoxElementIns(record.tabella.nomi, i + 1, &name, d[1] > 0 ? l.datiNomi + d[0] - 1 : nullptr);
        }
    }
    status = 0;
}

void IncorporaFileStili(StiliModulo& table, const FileStili& record) {
    StiliModulo work;
    CreateStiliModuloSetScala(work, record.tabella.testa.tipo);
    CopyStiliModulo(work, record.tabella);
    if (work.nomi.count != work.voci.count) {
        TerminateStiliModulo(work);
        CADFatalError("IncorporaFileStili");
        return;
    }
    char16_t slot[kSlotNomeStile];
    // Going from the last position to the first, a deletion moves only entries that have already
    // been visited.
    for (int32_t pos = work.voci.count; pos >= 1; --pos) {
        NameSlot(work.nomi, pos, slot);
        const int32_t found = CompareBoxUCNome(table.nomi, slot, 0);
        if (found == 0) continue;
        const BoxElementHead& mine = Entry(work.voci, pos);
        const BoxElementHead& theirs = Entry(table.voci, found);
        const void* a = BoxElementData(work.voci, pos);
        const void* b = BoxElementData(table.voci, found);
        // Only an entry equal in both name and record is dropped. One with the same name but
        // different bytes stays in the working copy and gets a changed name below.
        if (CompareBytes(a, b, mine.dataSize, theirs.dataSize) == 0) {
            BoxElementDel(work.voci, pos);
            BoxElementDel(work.nomi, pos);
        }
    }
    // Counted after the duplicates are gone. The buffers below have room for at least one name, so
    // their pointers are valid even when a table is empty.
    const int32_t countA = table.nomi.count;
    const int32_t countB = work.nomi.count;
    std::vector<char16_t> listA(static_cast<size_t>(std::max(countA, 1)) * kSlotNomeStile, u'\0');
    std::vector<char16_t> listB(static_cast<size_t>(std::max(countB, 1)) * kSlotNomeStile, u'\0');
    std::vector<int32_t> changed(static_cast<size_t>(std::max(countB, 1)), 0);
    for (int32_t i = 1; i <= countA; ++i) NameSlot(table.nomi, i, listA.data() + (i - 1) * kSlotNomeStile);
    for (int32_t i = 1; i <= countB; ++i) NameSlot(work.nomi, i, listB.data() + (i - 1) * kSlotNomeStile);
    // Changes names in listB where they clash and marks those entries in changed; the table's
    // existing names are not written back.
    UniqueUCNomiLista(listA.data(), listB.data(), changed.data(), countA, countB, kSlotNomeStile);
    for (int32_t i = 1; i <= countB; ++i) {
        int32_t code = 0, pos = 0;
        NewCodeBox(table.voci, code, pos);
        // The code and use counter from the file are dropped: they belong to the module the styles
        // came from, and nothing in this one refers to the new entry yet.
        BoxElementHead head{0, Entry(work.voci, i).dataSize, code, 0};
        BoxElementIns(table.voci, pos, &head, BoxElementData(work.voci, i));
        // A changed name comes from the list, where its length must be counted again; an unchanged
        // one is copied with its stored length. Either way it goes in at the position its record
        // has just taken.
        if (changed[static_cast<size_t>(i - 1)]) {
            const char16_t* name = listB.data() + (i - 1) * kSlotNomeStile;
            DescrittoreNomeStile d{0, 2 * LenUCString(name, kSlotNomeStile)};
            BoxElementIns(table.nomi, pos, &d, name);
        } else {
            DescrittoreNomeStile d{0, NameEntry(work.nomi, i).dataSize};
            BoxElementIns(table.nomi, pos, &d, BoxElementData(work.nomi, i));
        }
    }
    TerminateStiliModulo(work);
}
