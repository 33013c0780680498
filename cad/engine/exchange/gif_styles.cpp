// STYLE blocks, reference rows and inline sub-blocks of the four simple style kinds.
#include "cad/engine/exchange/gif_styles.h"

#include <algorithm>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_rows.h"

namespace {

// Outcome of one row in a style key loop.
enum class Riga { Letta, Fine, Errore };

// The integer of a key row in lo..hi.
bool Intero(const ContestoGIF& c, int32_t n, int32_t lo, int32_t hi, int32_t& v) {
    return LeggiInteroGIF(c, n, v) && v >= lo && v <= hi;
}

// The value passes through a local, so a refused row leaves the field as it was. The ranges passed
// here stay within 0..250, so the cast to a byte loses nothing.
bool Byte(const ContestoGIF& c, int32_t n, int32_t lo, int32_t hi, uint8_t& field) {
    int32_t v = 0;
    if (!Intero(c, n, lo, hi, v)) return false;
    field = static_cast<uint8_t>(v);
    return true;
}

// Bits outside the mask are dropped, not refused: with mask 0x1F a row value of 37 is stored as 5.
bool Bits(const ContestoGIF& c, int32_t n, int32_t mask, uint8_t& field) {
    int32_t v = 0;
    if (!LeggiInteroGIF(c, n, v)) return false;
    field = static_cast<uint8_t>(v & mask);
    return true;
}

// Keeps the low 24 bits, so 0x01FF0000 is stored as 0xFF0000; only an unreadable integer is
// refused.
bool Colore(const ContestoGIF& c, int32_t n, int32_t& field) {
    int32_t v = 0;
    if (!LeggiInteroGIF(c, n, v)) return false;
    field = v & 0xFFFFFF;
    return true;
}

} // namespace

// HM and HS stay in the context, where RegistraStileGIF picks them up after the key loop has
// ended; only the name goes to the caller's buffer.
int32_t ChiaviComuniStileGIF(ContestoGIF& c, int32_t n, char16_t* name) {
    if (ChiaveGIF(c, n, "HM")) return LeggiInteroGIF(c, n, c.HM) ? 1 : -1;
    if (ChiaveGIF(c, n, "HS")) return LeggiInteroGIF(c, n, c.HS) ? 1 : -1;
    if (ChiaveGIF(c, n, "NS")) {
        // The value starts after the two key letters and one separator, so a row of 8 characters
        // leaves 5 for the name.
        int32_t length = n - 3;
        int32_t code = 1;
        TakeTextGIF(c.Riga() + 3, length, name, kSlotNomeStile, 1, code);
        return code == 0 ? 1 : -1;
    }
    return 0;
}

namespace {

bool ChiaveColore(const ContestoGIF& c, int32_t n, RecordStileColore& r) {
    // Packed records are read through locals: a field may lie at any address.
    int32_t v = 0;
    // The field is assigned only after a good read. The trailing "true" matters: without it a
    // value of 0 would make the whole expression false and refuse a valid row.
    if (ChiaveGIF(c, n, "C1")) return Colore(c, n, v) && ((r.C1 = v), true);
    if (ChiaveGIF(c, n, "C2")) return Colore(c, n, v) && ((r.C2 = v), true);
    return false;
}

// LC and lc are separate keys, a code in 0..3 and a positive real, so matching here depends on
// upper and lower case being told apart. Each row is checked on its own; rules that span several
// keys wait for FineLinea, because the rows may come in any order.
bool ChiaveLinea(const ContestoGIF& c, int32_t n, RecordStileLinea& r) {
    if (ChiaveGIF(c, n, "TY")) return Byte(c, n, 1, 5, r.TY);
    if (ChiaveGIF(c, n, "MD")) return Bits(c, n, 0x1F, r.MD);
    if (ChiaveGIF(c, n, "LC")) return Byte(c, n, 0, 3, r.LC);
    if (ChiaveGIF(c, n, "LJ")) return Byte(c, n, 0, 3, r.LJ);
    double v = 0.0;
    if (ChiaveGIF(c, n, "sp")) return LeggiRealeGIF(c, n, v) && v >= 0.0 && ((r.sp = v), true);
    if (ChiaveGIF(c, n, "lc")) return LeggiRealeGIF(c, n, v) && v > 0.0 && ((r.lc = v), true);
    static const char* const kP[] = {"P1", "P2", "P3", "P4"};
    for (int i = 0; i < 4; ++i)
        if (ChiaveGIF(c, n, kP[i])) return Byte(c, n, 0, 200, r.P[i]);
    return false;
}

// BC starts at 1 while the other byte keys start at 0, because FineTesto takes a BC of 0 to mean
// that the row was absent.
bool ChiaveTesto(const ContestoGIF& c, int32_t n, RecordStileTesto& r) {
    if (ChiaveGIF(c, n, "TY")) return Bits(c, n, 0x0F, r.TY);
    if (ChiaveGIF(c, n, "MD")) return Bits(c, n, 0xFF, r.MD);
    if (ChiaveGIF(c, n, "FS")) return Byte(c, n, 0, 250, r.FS);
    double v = 0.0;
    if (ChiaveGIF(c, n, "hc")) return LeggiRealeGIF(c, n, v) && v > 0.0 && ((r.hc = v), true);
    if (ChiaveGIF(c, n, "BC")) return Byte(c, n, 1, 250, r.BC);
    if (ChiaveGIF(c, n, "DC")) return Byte(c, n, 0, 250, r.DC);
    if (ChiaveGIF(c, n, "PB")) return Byte(c, n, 0, 250, r.PB);
    if (ChiaveGIF(c, n, "PH")) return Byte(c, n, 0, 250, r.PH);
    if (ChiaveGIF(c, n, "NF")) {
        int32_t length = n - 3;
        int32_t code = 1;
        TakeFixedTextGIF(c.Riga() + 3, length, r.NF, kMaxNomeFont, 1, code);
        // The font name carries its length in NN instead of relying on a terminator. A failed read
        // sets NN to 0, and the false returned below refuses the style.
        r.NN = static_cast<int8_t>(code == 0 ? length : 0);
        return code == 0;
    }
    return false;
}

bool ChiavePunto(const ContestoGIF& c, int32_t n, RecordStilePunto& r) {
    double v = 0.0;
    int32_t i = 0;
    if (ChiaveGIF(c, n, "dm")) return LeggiRealeGIF(c, n, v) && v > 0.0 && ((r.dm = v), true);
    if (ChiaveGIF(c, n, "TY")) return Intero(c, n, 1, 15, i) && ((r.TY = i), true);
    if (ChiaveGIF(c, n, "MD")) return Bits(c, n, 0x03, r.MD);
    if (ChiaveGIF(c, n, "FS")) return Byte(c, n, 0, 250, r.FS);
    if (ChiaveGIF(c, n, "F1")) return Byte(c, n, 0, 250, r.F1);
    if (ChiaveGIF(c, n, "F2")) return Byte(c, n, 0, 250, r.F2);
    if (ChiaveGIF(c, n, "F3")) return Byte(c, n, 0, 250, r.F3);
    return false;
}

// Runs once all rows are in. The record began zero-filled, so TY 0 or lc 0 means that a required
// row never came.
bool FineLinea(const RecordStileLinea& r) {
    if (r.TY == 0 || !(r.lc > 0.0)) return false;
    const int32_t p1 = r.P[0], p2 = r.P[1], p3 = r.P[2], p4 = r.P[3];
    // The P values used by types 2 to 5 must add up to 200, each weighted by how often the type
    // counts it. Type 3 with 100, 40, 20 gives 100 + 80 + 20 = 200; type 4 with 80, 20, 30 gives
    // 80 + 60 + 60 = 200. Values a type does not use are not checked, and type 1 uses none.
    switch (r.TY) {
    case 1: return true;
    case 2: return p1 + p2 == 200;
    case 3: return p1 + 2 * p2 + p3 == 200;
    case 4: return p1 + 3 * p2 + 2 * p3 == 200;
    case 5: return p1 + p2 + p3 + p4 == 200;
    default: return false;
    }
}
// A text style needs a height row hc, a BC row and a font name that is not empty; the other keys
// may be missing and then stay 0.
bool FineTesto(const RecordStileTesto& r) {
    return r.hc > 0.0 && r.BC != 0 && r.NN > 0;
}
// Only dm and TY are required; their readers accept no zero, so a zero here means the row was
// missing.
bool FinePunto(const RecordStilePunto& r) {
    return r.dm > 0.0 && r.TY != 0;
}

// The key loop of a STYLE block (depth 0: ends with the block, takes HM HS NS) or of an inline
// sub-block (depth 1: ends at ">>"). keyRow reads one key of the kind; done checks the record.
template <class Record, class Key, class Done>
void LeggiStile(ContestoGIF& c, Record& r, char16_t* name, int32_t& result, int32_t depth, Key key, Done done) {
    // Refusal is the preset outcome, so every early return below refuses the style; only the two
    // places where done accepts the record set 0. The zero fill is what lets done recognise a
    // missing key.
    result = 1;
    std::memset(&r, 0, sizeof r);
    for (;;) {
        const int32_t n = TakeRowGIF(c);
        // The end of the block is the normal end at depth 0. At depth 1 it means that the closing
        // row never came, and the result stays 1.
        if (n == 0) {
            if (depth == 0 && done(r)) result = 0;
            return;
        }
        // Tested before nuovoRecord, so that the closing row ends the sub-block whatever that flag
        // says.
        if (depth == 1 && RigaUgualeGIF(c, n, ">>")) {
            if (done(r)) result = 0;
            return;
        }
        if (c.nuovoRecord) return;
        // Only a STYLE block has a module number, style number and name. At depth 1 these keys go
        // straight to the kind's reader, and name is not touched by this loop.
        if (depth == 0) {
            const int32_t common = ChiaviComuniStileGIF(c, n, name);
            if (common < 0) return;
            if (common > 0) continue;
        }
        // False stands for an unknown key as well as a bad value, so either one refuses the whole
        // style.
        if (!key(c, n, r)) return;
    }
}

// A null name writes no NS row.
void ScriviNome(ContestoGIF& c, const char16_t* name) {
    if (!name) return;
    SaveGIFUText(c, "NS", name, LenUCString(name, kSlotNomeStile), kSlotNomeStile - 1);
}

// The whole STYLE block or sub-block of a kind: frame, rows, close.
template <class Rows>
void ScriviStile(ContestoGIF& c, const char* kindRow, const char* subKey, const char* refKey, int32_t number,
                 const char16_t* name, int32_t mode, Rows rows) {
    if (!InizioStileGIF(c, kindRow, subKey, refKey, number, name, mode)) return;
    rows();
    FineStileGIF(c, mode);
}

} // namespace

bool InizioStileGIF(ContestoGIF& context, const char* kindRow, const char* subKey, const char* refKey,
                    int32_t number, const char16_t* name, int32_t mode) {
    // A non-zero number makes one reference row do for the whole style: number 5 with refKey "HC"
    // writes HC with 5 and the caller writes no rows. Number 0 falls through to the inline
    // sub-block.
    if (mode == kModoOggettoStile && number != 0) {
        SaveGIFInt(context, refKey, number);
        return false;
    }
    // ApriStileGIF treats every mode but the block mode as inline, so unknown modes must be
    // stopped here.
    if (mode != kModoBloccoStile && mode != kModoOggettoStile) return false;
    ApriStileGIF(context, kindRow, subKey, number, name, mode);
    return true;
}

// A STYLE block gets no closing row, which matches the reader: at depth 0 it ends with the block,
// at depth 1 at ">>".
void FineStileGIF(ContestoGIF& context, int32_t mode) {
    if (mode == kModoOggettoStile) SaveGIFKey(context, ">>");
}

// The kind row comes directly after "STYLE" because ImportaGIF_Stile takes it first, before the
// key loop starts. The inline form uses neither number nor name.
void ApriStileGIF(ContestoGIF& context, const char* kindRow, const char* subKey, int32_t number,
                  const char16_t* name, int32_t mode) {
    if (mode == kModoBloccoStile) {
        SaveGIFKey(context, "<>");
        SaveGIFText(context, "STYLE");
        SaveGIFText(context, kindRow);
        SaveGIFInt(context, "HM", context.HM);
        SaveGIFInt(context, "HS", number);
        ScriviNome(context, name);
    } else {
        SaveGIFKey(context, "<<");
        SaveGIFKey(context, subKey);
    }
}

// No key is required for a colour: a block without C1 or C2 is accepted with that colour left at
// 0.
void ImportaGIF_SubStileColore(ContestoGIF& c, RecordStileColore& r, char16_t* name, int32_t& result,
                               int32_t depth) {
    LeggiStile(c, r, name, result, depth, ChiaveColore, [](const RecordStileColore&) { return true; });
}
void ImportaGIF_SubStileLinea(ContestoGIF& c, RecordStileLinea& r, char16_t* name, int32_t& result,
                              int32_t depth) {
    LeggiStile(c, r, name, result, depth, ChiaveLinea, FineLinea);
}
void ImportaGIF_SubStileTesto(ContestoGIF& c, RecordStileTesto& r, char16_t* name, int32_t& result,
                              int32_t depth) {
    LeggiStile(c, r, name, result, depth, ChiaveTesto, FineTesto);
}
void ImportaGIF_SubStilePunto(ContestoGIF& c, RecordStilePunto& r, char16_t* name, int32_t& result,
                              int32_t depth) {
    LeggiStile(c, r, name, result, depth, ChiavePunto, FinePunto);
}

// Takes the kind row, lets the reader of that kind fill one shared buffer at depth 0, then
// registers the result. An unknown kind leaves kind at 0 and is refused without reading further
// rows.
void ImportaGIF_Stile(ContestoGIF& c, RecordDocumento& document, int32_t& result) {
    result = 1;
    const int32_t n = TakeRowGIF(c);
    if (n == 0) return;
    StileEspanso record{};
    char16_t name[kSlotNomeStile] = {};
    int32_t kind = 0;
    if (RigaUgualeGIF(c, n, "COLOR")) {
        kind = kStileColore;
        ImportaGIF_SubStileColore(c, *reinterpret_cast<RecordStileColore*>(record.byte), name, result, 0);
    } else if (RigaUgualeGIF(c, n, "LINE")) {
        kind = kStileLinea;
        ImportaGIF_SubStileLinea(c, *reinterpret_cast<RecordStileLinea*>(record.byte), name, result, 0);
    } else if (RigaUgualeGIF(c, n, "TEXT")) {
        kind = kStileTesto;
        ImportaGIF_SubStileTesto(c, *reinterpret_cast<RecordStileTesto*>(record.byte), name, result, 0);
    } else if (RigaUgualeGIF(c, n, "DIMENSION")) {
        kind = kStileQuota;
        ImportaGIF_StileQuota(c, *reinterpret_cast<RecordStileQuota*>(record.byte), name, result, 0);
    } else if (RigaUgualeGIF(c, n, "FILL")) {
        kind = kStileCampitura;
        ImportaGIF_StileRiempimento(c, *reinterpret_cast<RecordStileTratteggio*>(record.byte), name, result, 0);
    } else if (RigaUgualeGIF(c, n, "POINT")) {
        kind = kStilePunto;
        ImportaGIF_SubStilePunto(c, *reinterpret_cast<RecordStilePunto*>(record.byte), name, result, 0);
    }
    // Any non-zero result of a kind's reader is reported as 1.
    if (kind == 0 || result != 0) {
        result = 1;
        return;
    }
    RegistraStileGIF(c, document, kind, record.byte, name, result);
}

// Finds the style table of the module named by HM, then either reuses an entry with the same name
// and content or adds a new one. In both cases the code of the entry is mapped to HS, so later
// references by file number can be resolved. Result 0 is set only after that mapping.
void RegistraStileGIF(ContestoGIF& c, RecordDocumento& document, int32_t kind, uint8_t* record,
                      const char16_t* name, int32_t& result) {
    result = 1;
    const VoceMappaGIF* entry = ModuloMappaGIF(c, c.HM);
    // A number that names a style or a module cannot name this style too.
    if (!entry || ImportaGIF_Index(c, 0, 0, c.HS, kIndiceStile) != 0) return;
    RecordModulo* module = ModuloGIF(c, document, *entry);
    if (!module) return;
    StiliModulo* table = PointerStiliModulo(*module, kind);
    if (!table) return;

    int32_t packed = 0;
    StileEspanso compressed{};
    // Table entries are compared in compressed form. ComprimiStile works in place, so it gets a
    // copy; the expanded record is still needed for AccessStiEdit below.
    std::memcpy(compressed.byte, record, static_cast<size_t>(DimensioneStileEspanso(kind)));
    ComprimiStile(compressed.byte, packed, kind);

    // The position is 1-based, and a value above 0 means the name was found. Size is compared
    // before content, so memcmp runs only on records of equal length.
    const int32_t same = CompareBoxUCNome(table->nomi, name, 0);
    if (same > 0) {
        const auto* head = reinterpret_cast<const BoxElementHead*>(BoxElementAt(table->voci, same));
        if (head->dataSize == packed && std::memcmp(BoxElementData(table->voci, same), compressed.byte,
                                                    static_cast<size_t>(packed)) == 0) {
            // An identical entry is reused only beyond the first 20 positions of the colour table,
            // or beyond the first position of the other kinds. An identical colour at position 20
            // returns with result 1 and no mapping; at position 21 it is mapped.
            const int32_t standard = kind == kStileColore ? 20 : 1;
            if (same > standard) return;
            ImportaGIF_MOD_Table(c, 0, 0, kind, head->code, c.HS);
            result = 0;
            return;
        }
    }
    // Reached when the name is new or belongs to a style with other content. The existing style is
    // not overwritten: the import is added under a name made unique in the table.
    char16_t unique[kSlotNomeStile] = {};
    const int32_t length = LenUCString(name, kSlotNomeStile);
    if (length == 0) return;
    std::copy(name, name + std::min(length, kMaxNomeStile), unique);
    UniqueUCNomeBox(table->nomi, unique, kSlotNomeStile, 0);
    BoxElementHead head{};
    DescrittoreNomeStile nameEntry{};
    // Counted in bytes, two per char16_t, and measured after UniqueUCNomeBox because that call may
    // change the name: 5 characters give 10.
    nameEntry.dataSize = 2 * LenUCString(unique, kSlotNomeStile);
    AccessStiEdit(*module, *table, head, record, nameEntry, unique, 0, kAccessoAggiungi);
    // The code is read from head only after AccessStiEdit has run, since head was passed to it
    // zeroed.
    ImportaGIF_MOD_Table(c, 0, 0, kind, head.code, c.HS);
    result = 0;
}

// The keys written must match those ChiaveColore accepts, as the reader refuses a style with an
// unknown key. The same pairing holds for the line, text and point writers and their readers.
void EsportaGIF_StileColore(ContestoGIF& c, int32_t number, const RecordStileColore& r, const char16_t* name,
                            int32_t mode) {
    ScriviStile(c, "COLOR", "SC", "HC", number, name, mode, [&] {
        SaveGIFInt(c, "C1", r.C1);
        SaveGIFInt(c, "C2", r.C2);
    });
}

void EsportaGIF_StileLinea(ContestoGIF& c, int32_t number, const RecordStileLinea& r, const char16_t* name,
                           int32_t mode) {
    ScriviStile(c, "LINE", "SL", "HL", number, name, mode, [&] {
        SaveGIFInt(c, "TY", r.TY);
        SaveGIFInt(c, "MD", r.MD);
        SaveGIFInt(c, "LC", r.LC);
        SaveGIFInt(c, "LJ", r.LJ);
        SaveGIFReal(c, "sp", r.sp);
        SaveGIFReal(c, "lc", r.lc);
        // All four values are passed on whatever the type, including those FineLinea ignores for
        // it.
        SaveGIFInt(c, "P1", r.P[0]);
        SaveGIFInt(c, "P2", r.P[1]);
        SaveGIFInt(c, "P3", r.P[2]);
        SaveGIFInt(c, "P4", r.P[3]);
    });
}

void EsportaGIF_StileTesto(ContestoGIF& c, int32_t number, const RecordStileTesto& r, const char16_t* name,
                           int32_t mode) {
    ScriviStile(c, "TEXT", "ST", "HT", number, name, mode, [&] {
        SaveGIFInt(c, "TY", r.TY);
        SaveGIFInt(c, "MD", r.MD);
        SaveGIFInt(c, "FS", r.FS);
        SaveGIFReal(c, "hc", r.hc);
        SaveGIFInt(c, "BC", r.BC);
        SaveGIFInt(c, "DC", r.DC);
        SaveGIFInt(c, "PB", r.PB);
        SaveGIFInt(c, "PH", r.PH);
        // NN is a signed byte from the record, so it is clamped to 0..kMaxNomeFont before it
        // serves as the length of NF.
        SaveGIFUText(c, "NF", r.NF, std::clamp<int32_t>(r.NN, 0, kMaxNomeFont), kMaxNomeFont);
    });
}

void EsportaGIF_StilePunto(ContestoGIF& c, int32_t number, const RecordStilePunto& r, const char16_t* name,
                           int32_t mode) {
    ScriviStile(c, "POINT", "SP", "HP", number, name, mode, [&] {
        SaveGIFReal(c, "dm", r.dm);
        SaveGIFInt(c, "TY", r.TY);
        SaveGIFInt(c, "MD", r.MD);
        SaveGIFInt(c, "FS", r.FS);
        SaveGIFInt(c, "F1", r.F1);
        SaveGIFInt(c, "F2", r.F2);
        SaveGIFInt(c, "F3", r.F3);
    });
}

// The wrappers index c.stile by style slot: 0 colour, 1 line, 2 text, 5 point. A slot number of 0
// writes the record inline. The name is null because neither a reference row nor a sub-block
// carries one.
void EsportaGIF_StileColoreOggetto(ContestoGIF& c, const RecordStileColore& r) {
    EsportaGIF_StileColore(c, c.stile[0], r, nullptr, kModoOggettoStile);
}
void EsportaGIF_StileLineaOggetto(ContestoGIF& c, const RecordStileLinea& r) {
    EsportaGIF_StileLinea(c, c.stile[1], r, nullptr, kModoOggettoStile);
}
void EsportaGIF_StileTestoOggetto(ContestoGIF& c, const RecordStileTesto& r) {
    EsportaGIF_StileTesto(c, c.stile[2], r, nullptr, kModoOggettoStile);
}
void EsportaGIF_StilePuntoOggetto(ContestoGIF& c, const RecordStilePunto& r) {
    EsportaGIF_StilePunto(c, c.stile[5], r, nullptr, kModoOggettoStile);
}
