// DATAFILE, MODULE, ORIGIN_TRANSLATE and LAYER blocks.
#include "cad/engine/exchange/gif_file_blocks.h"

#include <cmath>
#include <cstring>
#include <string>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/number_text.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/engine/exchange/gif_rows.h"

namespace {

// Reads and writes the blocks that describe the file itself, its modules and their layers. A
// reader is entered once the block's word has been taken; it gathers the rows into local values,
// starts from a failure code and gives 0 only when the whole block has been accepted. The modules
// must be read first: reading one enters its number in the context's map, and the layer reader
// finds its module through that number. Writers mirror this with a "<>" row, the block's word and
// then the key rows.
constexpr int32_t kLenNomeLayer = 64;
constexpr int32_t kLenNomeProgramma = 80;
// Keeps bits 0 to 3, 11 and 12 of the flags a file gives: 0x1234 becomes 0x1004. Bit 31 is outside
// the mask, so a file cannot set the defined mark itself.
constexpr int32_t kMaskFlagsLayer = 0x180F;
constexpr int32_t kLayerDefinito = INT32_MIN; // bit 31

// The value starts at column 3, after the two-letter key and its blank; a shorter row gives an
// empty text. The code starts at 1, so only a 0 set by TakeTextGIF counts as success.
bool TestoRiga(const ContestoGIF& c, int32_t n, char16_t* text, int32_t limit) {
    int32_t length = n - 3;
    int32_t code = 1;
    if (length < 0) length = 0;
    TakeTextGIF(c.Riga() + 3, length, text, limit, 1, code);
    return code == 0;
}

// The value of the current key row as a list of count reals.
bool ListaReali(const ContestoGIF& c, int32_t n, double* values, int32_t count) {
    // A row of three characters or fewer gives an empty value; without the test a negative length
    // would turn into a huge size_t.
    const std::string_view value(c.Riga() + 3, static_cast<size_t>(n > 3 ? n - 3 : 0));
    return ImportaGIF_ListaReali(value, values, count) == 0;
}

} // namespace

// An unknown key is passed over here, because ok starts true; the MODULE and LAYER readers refuse
// one. A V1 above 0 gives 15021, which stops the import like any other code that is not 0.
void ImportaGIF_DataFile(ContestoGIF& c, RecordDataFile& r, int32_t& code) {
    // Keys the block lacks read as zero, so a block without V1 is accepted.
    std::memset(&r, 0, sizeof r);
    code = 1;
    for (int32_t n; (n = TakeRowGIF(c)) > 0;) {
        if (c.nuovoRecord) return;
        bool ok = true;
        if (ChiaveGIF(c, n, "NP")) ok = TestoRiga(c, n, r.nome, kLenNomeProgramma);
        else if (ChiaveGIF(c, n, "V1")) ok = LeggiInteroGIF(c, n, r.V1);
        else if (ChiaveGIF(c, n, "V2")) ok = LeggiInteroGIF(c, n, r.V2);
        else if (ChiaveGIF(c, n, "V3")) ok = LeggiInteroGIF(c, n, r.V3);
        else if (ChiaveGIF(c, n, "px")) ok = LeggiRealeGIF(c, n, r.px);
        else if (ChiaveGIF(c, n, "py")) ok = LeggiRealeGIF(c, n, r.py);
        if (!ok) return;
    }
    code = r.V1 > 0 ? 15021 : 0;
}

// V1, V2 and V3 are not written: read back they stay 0, which the reader accepts.
void EsportaGIF_DataFile(ContestoGIF& c, double pixelX, double pixelY) {
    SaveGIFKey(c, "<>");
    SaveGIFText(c, "DATAFILE");
    SaveGIFRow(c, kRigaTesto8, "NP", 0, nullptr, 0, nullptr, "Torvelimax", nullptr, 10);
    SaveGIFReal(c, "px", pixelX);
    SaveGIFReal(c, "py", pixelY);
}

namespace {

// The view values a MODULE block carries, each with its place in the stored part of the view
// record; the lists are read into the values and stored once the block has been read whole.
struct ValoriVistaGIF {
    double scala = 0, finestra[2] = {}, puntoAngoli[6] = {}, distanza = 0, fattore = 0, luce[3] = {},
           direzione[3] = {};
    // The lists need these marks because zeros are proper values for them. The other members use 0
    // for absent, since StoreView takes only positive values there.
    bool haScala = false, haFinestra = false, haPunto = false, haLuce = false, haDirezione = false;
    int32_t modo = 0, resa = 0, proiezione = 0, interruttore = 0;
};

// Offsets count bytes from the start of the stored part, not of the record. Copying with memcpy
// asks no alignment of the place.
void PutReals(uint8_t* grc, int32_t offset, const double* values, int32_t count) {
    std::memcpy(grc + kGRCStoredOffset + offset, values, sizeof(double) * static_cast<size_t>(count));
}
void PutInt(uint8_t* grc, int32_t offset, int32_t value) {
    std::memcpy(grc + kGRCStoredOffset + offset, &value, sizeof value);
}
void GetReals(const uint8_t* grc, int32_t offset, double* values, int32_t count) {
    std::memcpy(values, grc + kGRCStoredOffset + offset, sizeof(double) * static_cast<size_t>(count));
}
int32_t GetInt(const uint8_t* grc, int32_t offset) {
    int32_t value = 0;
    std::memcpy(&value, grc + kGRCStoredOffset + offset, sizeof value);
    return value;
}

// Offsets in the stored part of the values that have no named offset in the view record.
constexpr int32_t kGRCInterruttore3D = 884; // "IM", a 3-D switch (1 or 2)
// The three places adjoin: 944 plus one double is 952, and 952 plus three doubles is 976. Widening
// one would overwrite the next.
constexpr int32_t kGRCFattore3D = 944;      // "DT", a positive factor of the 3-D view
constexpr int32_t kGRCPuntoLuce = 952;      // "PI", three doubles
constexpr int32_t kGRCDirezione3D = 976;    // "DI", three doubles

// A mode outside its listed values, or a distance or factor not above 0, is dropped without
// failing the block, and the record keeps what it held. ProiezioneSet comes last, when every value
// is in place.
void StoreView(uint8_t* grc, ValoriVistaGIF& v) {
    if (!grc) return;
    if (v.haScala) {
        LimitaScala(v.scala);
        PutReals(grc, kGRCScale, &v.scala, 1);
    }
    if (v.haFinestra) SetOrigineVista(grc, v.finestra[0], v.finestra[1]);
    if (v.modo == 2 || v.modo == 3) PutInt(grc, kGRCModoVista, v.modo);
    if (v.resa == 11 || v.resa == 12 || v.resa == 13 || v.resa == 21) PutInt(grc, kGRCModoResa, v.resa);
    if (v.proiezione >= 1 && v.proiezione <= 4) PutInt(grc, kGRCTipoProiezione, v.proiezione);
    if (v.interruttore == 1 || v.interruttore == 2) PutInt(grc, kGRCInterruttore3D, v.interruttore);
    if (v.haPunto) {
        // "PP" carries six reals in one list: the first three are the view point, the last three
        // the angles.
        PutReals(grc, kGRCPuntoVista, v.puntoAngoli, 3);
        PutReals(grc, kGRCAngoliVista, v.puntoAngoli + 3, 3);
    }
    if (v.distanza > 0.0) PutReals(grc, kGRCDistanzaProspettiva, &v.distanza, 1);
    if (v.fattore > 0.0) PutReals(grc, kGRCFattore3D, &v.fattore, 1);
    if (v.haLuce) PutReals(grc, kGRCPuntoLuce, v.luce, 3);
    if (v.haDirezione) PutReals(grc, kGRCDirezione3D, v.direzione, 3);
    ProiezioneSet(grc);
}

// One view key of a MODULE block; false on a bad value or an unknown key.
bool ChiaveVista(const ContestoGIF& c, int32_t n, ValoriVistaGIF& v) {
    // The assignment sets the mark and gives the result at once, so the mark is true only when the
    // list was read whole.
    if (ChiaveGIF(c, n, "MZ")) return v.haScala = ListaReali(c, n, &v.scala, 1);
    if (ChiaveGIF(c, n, "WL")) return v.haFinestra = ListaReali(c, n, v.finestra, 2);
    if (ChiaveGIF(c, n, "PP")) return v.haPunto = ListaReali(c, n, v.puntoAngoli, 6);
    if (ChiaveGIF(c, n, "DF")) return ListaReali(c, n, &v.distanza, 1);
    if (ChiaveGIF(c, n, "DT")) return ListaReali(c, n, &v.fattore, 1);
    if (ChiaveGIF(c, n, "PI")) return v.haLuce = ListaReali(c, n, v.luce, 3);
    if (ChiaveGIF(c, n, "DI")) return v.haDirezione = ListaReali(c, n, v.direzione, 3);
    if (ChiaveGIF(c, n, "DM")) return LeggiInteroGIF(c, n, v.modo);
    if (ChiaveGIF(c, n, "VM")) return LeggiInteroGIF(c, n, v.resa);
    if (ChiaveGIF(c, n, "PM")) return LeggiInteroGIF(c, n, v.proiezione);
    if (ChiaveGIF(c, n, "IM")) return LeggiInteroGIF(c, n, v.interruttore);
    return false;
}

} // namespace

// Every check comes before the module is made, so a refused block leaves no module behind. The
// code stays 1 for a wrong block and becomes kGIFMemoria when the room is lacking.
void ImportaGIF_Modulo(ContestoGIF& c, RecordDocumento& document, int32_t& code) {
    code = 1;
    int32_t kind = 0, hm = 0, lm = 0;
    char16_t name[kLenNomeModulo] = {};
    ValoriVistaGIF view;
    for (int32_t n; (n = TakeRowGIF(c)) > 0;) {
        // The kind is a bare word and not a key row, so it must be tested before nuovoRecord,
        // which would refuse it. Three of the words give a drawing module; a second kind row fails
        // the block.
        if (RigaUgualeGIF(c, n, "DISEGNO") || RigaUgualeGIF(c, n, "PROCESSO") || RigaUgualeGIF(c, n, "PROCEDURA") ||
            RigaUgualeGIF(c, n, "BLOCK")) {
            if (kind != 0) return;
            kind = RigaUgualeGIF(c, n, "BLOCK") ? kModuloBlocco : kModuloDisegno;
            continue;
        }
        if (c.nuovoRecord) return;
        bool ok = false;
        if (ChiaveGIF(c, n, "NM")) ok = TestoRiga(c, n, name, kLenNomeModulo);
        else if (ChiaveGIF(c, n, "HM")) ok = LeggiInteroGIF(c, n, hm) && hm >= 1;
        else if (ChiaveGIF(c, n, "LM")) ok = LeggiInteroGIF(c, n, lm) && (lm == 0 || lm == 1);
        else ok = ChiaveVista(c, n, view);
        if (!ok) return;
    }
    // The kind, the number and a name that is not empty are all required, and the number must not
    // be taken yet.
    if (kind == 0 || hm == 0 || name[0] == 0 || ImportaGIF_Index(c, 0, 0, hm, kIndiceModulo) != 0) return;
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    // The kind and the name with its letters folded: two names that compare equal (EqualUCNome)
    // give the same key.
    auto key = [](int32_t moduleKind, const char16_t* text) {
        // The kind goes first, so a drawing and a block may share a name, while "Abc" and "ABC" of
        // one kind collide.
        std::u16string folded(1, static_cast<char16_t>(moduleKind));
        for (int32_t i = 0; i < kLenNomeModulo && text[i] != 0; ++i)
            folded += FoldUCChar(text[i]);
        return folded;
    };
    // Names the document already holds are gathered once; each later module adds its own by the
    // insert below.
    if (!c.nomiModuliRaccolti) {
        c.nomiModuliRaccolti = true;
        for (const int32_t other : {kModuloDisegno, kModuloBlocco}) {
            Box* modules = nullptr;
            GetPointerBoxModuli(document, other, modules);
            for (int32_t pos = 1; modules && pos <= modules->count; ++pos) {
                const auto* element =
                    reinterpret_cast<const ElementModulo*>(BoxElement(*modules, pos, sizeof(ElementModulo)));
                if (element->modulo) c.nomiModuli.insert(key(other, element->modulo->nome));
            }
        }
    }
    // One insert both looks for the name and claims it; a name already there fails the block.
    if (!c.nomiModuli.insert(key(kind, name)).second) return;
    if (!c.PrendiMemoria(kGIFMemoriaModulo)) {
        code = kGIFMemoria;
        return;
    }
    RecordModulo* module = nullptr;
    InsertNewModulo(document, module, kind, name);
    if (!module) return;
    AddStandardStiliModulo(*module);
    StoreView(module->grc, view);
    // The file's number leads to the code the document gave the module; the two need not be equal.
    ImportaGIF_MOD_Table(c, kind, module->codice, 0, 0, hm);
    c.moduli.emplace(ChiaveModuloGIF(kind, module->codice), module);
    // Must follow ImportaGIF_MOD_Table directly, since back() is the entry it has just appended.
    // The import later requires exactly one entry with this flag.
    if (lm == 1) c.mappa.back().flag = 1;
    code = 0;
}

void EsportaGIF_Modulo(ContestoGIF& c, const RecordModulo& module, int32_t kind, int32_t root) {
    SaveGIFKey(c, "<>");
    SaveGIFText(c, "MODULE");
    SaveGIFText(c, kind == kModuloBlocco ? "BLOCK" : "DISEGNO");
    SaveGIFUText(c, "NM", module.nome, LenUCString(module.nome, kLenNomeModulo), kLenNomeModulo - 1);
    SaveGIFInt(c, "HM", c.HM);
    SaveGIFInt(c, "LM", root);
    // Reduced files, and modules without a view record, end here; on reading, no view value is
    // then replaced.
    if (c.tipoFile != kFileGIFNativo || !module.grc) return;
    const uint8_t* grc = module.grc;
    // One array serves every list in turn; six is the length of the longest, "PP".
    double values[6];
    GetReals(grc, kGRCScale, values, 1);
    SaveGIFReal(c, "MZ", values[0]);
    GetReals(grc, kGRCOriginX, values, 1);
    GetReals(grc, kGRCOriginY, values + 1, 1);
    SaveGIFReals(c, "WL", values, 2);
    SaveGIFInt(c, "DM", GetInt(grc, kGRCModoVista));
    SaveGIFInt(c, "VM", GetInt(grc, kGRCModoResa));
    SaveGIFInt(c, "PM", GetInt(grc, kGRCTipoProiezione));
    // Written as stored, even when it is neither 1 nor 2; the reader then leaves its own record's
    // value alone.
    SaveGIFInt(c, "IM", GetInt(grc, kGRCInterruttore3D));
    GetReals(grc, kGRCPuntoVista, values, 3);
    GetReals(grc, kGRCAngoliVista, values + 3, 3);
    SaveGIFReals(c, "PP", values, 6);
    GetReals(grc, kGRCDistanzaProspettiva, values, 1);
    SaveGIFReal(c, "DF", values[0]);
    GetReals(grc, kGRCFattore3D, values, 1);
    SaveGIFReal(c, "DT", values[0]);
    GetReals(grc, kGRCPuntoLuce, values, 3);
    SaveGIFReals(c, "PI", values, 3);
    GetReals(grc, kGRCDirezione3D, values, 3);
    SaveGIFReals(c, "DI", values, 3);
}

// The coordinates are read into the context, where ReadObject subtracts them from objects of
// module number 1. A block without "PT" is accepted and leaves the origin as it was.
void ImportaGIF_OriginTranslate(ContestoGIF& c, int32_t& code) {
    code = 1;
    for (int32_t n; (n = TakeRowGIF(c)) > 0;) {
        if (c.nuovoRecord || !ChiaveGIF(c, n, "PT")) return;
        if (ImportaGIF_RighePunti(c, c.origine, 3, 1) != 0) return;
    }
    code = 0;
}

void EsportaGIF_OriginTranslate(ContestoGIF& c, int32_t& written) {
    written = 0;
    // Absolute values keep opposite coordinates from cancelling: (5, -5, 0) sums to 10 and is
    // written. A zero origin writes no block, and written stays 0.
    if (std::fabs(c.origine[0]) + std::fabs(c.origine[1]) + std::fabs(c.origine[2]) == 0.0) return;
    SaveGIFKey(c, "<>");
    SaveGIFText(c, "ORIGIN_TRANSLATE");
    SaveGIFKey(c, "PT");
    SaveGIFRow(c, kRigaMembriReali, "  ", 0, nullptr, 0, c.origine, nullptr, nullptr, 3);
    written = 1;
}

void ImportaGIF_Layer(ContestoGIF& c, RecordDocumento& document, int32_t& code) {
    code = 1;
    VoceLayer entry{};
    int32_t hm = 0, hl = 0;
    for (int32_t n; (n = TakeRowGIF(c)) > 0;) {
        if (c.nuovoRecord) return;
        bool ok = false;
        if (ChiaveGIF(c, n, "HM")) ok = LeggiInteroGIF(c, n, hm) && hm >= 1;
        else if (ChiaveGIF(c, n, "HL")) ok = LeggiInteroGIF(c, n, hl) && hl >= kLayerMin && hl <= kLayerMax;
        else if (ChiaveGIF(c, n, "LF")) {
            ok = LeggiInteroGIF(c, n, entry.flags);
            entry.flags &= kMaskFlagsLayer;
        } else if (ChiaveGIF(c, n, "LC")) {
            ok = LeggiInteroGIF(c, n, entry.colore);
            entry.colore &= 0xFFFFFF;
        }
        else if (ChiaveGIF(c, n, "LN")) ok = TestoRiga(c, n, entry.nome, kLenNomeLayer);
        if (!ok) return;
    }
    // Without an "HL" row hl is still 0, so the range is tested again here.
    if (hm == 0 || hl < kLayerMin || hl > kLayerMax) return;
    const VoceMappaGIF* m = ModuloMappaGIF(c, hm);
    if (!m) return;
    RecordModulo* module = ModuloGIF(c, document, *m);
    // Flags other than 0 mean the layer is already defined, so a second block for it is refused.
    if (!module || module->layer[IndiceLayer(hl)].flags != 0) return;
    // Makes the flags differ from 0 even when "LF" is 0 or missing; StoreObject refuses objects on
    // a layer whose flags are 0.
    entry.flags |= kLayerDefinito;
    entry.numOggetti = 0;
    module->layer[IndiceLayer(hl)] = entry;
    code = 0;
}

void EsportaGIF_Layer(ContestoGIF& c, const VoceLayer& layer, int32_t number) {
    SaveGIFKey(c, "<>");
    SaveGIFText(c, "LAYER");
    SaveGIFInt(c, "HM", c.HM);
    SaveGIFInt(c, "HL", number);
    // Bit 31 only marks the layer as defined in memory; it is removed here and set again on
    // reading.
    SaveGIFInt(c, "LF", layer.flags & 0x7FFFFFFF);
    SaveGIFInt(c, "LC", layer.colore);
    SaveGIFUText(c, "LN", layer.nome, LenUCString(layer.nome, kLenNomeLayer), kLenNomeLayer - 1);
}
