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
#include "cad/engine/exchange/gif_context.h"
#include "cad/engine/exchange/gif_rows.h"

namespace {

bool StringToReal8Checked(std::string_view field, double& value) {
    return StringToReal8(value, field.data(), static_cast<int32_t>(field.size())) == 0 && std::isfinite(value);
}

constexpr int32_t kLenNomeLayer = 64;
constexpr int32_t kLenNomeProgramma = 80;
constexpr int32_t kMaskFlagsLayer = 0x180F;
constexpr int32_t kLayerDefinito = INT32_MIN; // bit 31

bool TestoRiga(const ContestoGIF& c, int32_t n, char16_t* text, int32_t limit) {
    int32_t length = n - 3;
    int32_t code = 1;
    if (length < 0) length = 0;
    TakeTextGIF(c.Riga() + 3, length, text, limit, 1, code);
    return code == 0;
}

// Splits a real list at commas into count members (an empty member is 0); false on a bad one.
bool ListaReali(const ContestoGIF& c, int32_t n, double* values, int32_t count) {
    std::string_view rest(c.Riga() + 3, static_cast<size_t>(n > 3 ? n - 3 : 0));
    for (int32_t i = 0; i < count; ++i) {
        const size_t comma = rest.find(',');
        std::string_view field = rest.substr(0, comma);
        values[i] = 0.0;
        while (!field.empty() && field.back() == ' ')
            field.remove_suffix(1);
        if (!field.empty() && (StringToReal8Checked(field, values[i]) == false)) return false;
        if (comma == std::string_view::npos) return i == count - 1;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

void ImportaGIF_DataFile(ContestoGIF& c, RecordDataFile& r, int32_t& code) {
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

void EsportaGIF_DataFile(ContestoGIF& c, double pixelX, double pixelY) {
    SaveGIFKey(c, "<>");
    SaveGIFText(c, "DATAFILE");
    SaveGIFRow(c, kRigaTesto8, "NP", 0, nullptr, 0, nullptr, "Torvelimax", nullptr, 10);
    SaveGIFReal(c, "px", pixelX);
    SaveGIFReal(c, "py", pixelY);
}

void ImportaGIF_Modulo(ContestoGIF& c, RecordDocumento& document, int32_t& code) {
    code = 1;
    int32_t kind = 0, hm = 0, lm = 0, scratch = 0;
    char16_t name[kLenNomeModulo] = {};
    double values[6];
    for (int32_t n; (n = TakeRowGIF(c)) > 0;) {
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
        else if (ChiaveGIF(c, n, "MZ") || ChiaveGIF(c, n, "DF") || ChiaveGIF(c, n, "DT")) ok = ListaReali(c, n, values, 1);
        else if (ChiaveGIF(c, n, "WL")) ok = ListaReali(c, n, values, 2);
        else if (ChiaveGIF(c, n, "PP")) ok = ListaReali(c, n, values, 6);
        else if (ChiaveGIF(c, n, "PI") || ChiaveGIF(c, n, "DI")) ok = ListaReali(c, n, values, 3);
        else if (ChiaveGIF(c, n, "DM") || ChiaveGIF(c, n, "VM") || ChiaveGIF(c, n, "PM") || ChiaveGIF(c, n, "IM"))
            ok = LeggiInteroGIF(c, n, scratch);
        if (!ok) return;
    }
    if (kind == 0 || hm == 0 || name[0] == 0 || ImportaGIF_Index(c, 0, 0, hm, kIndiceModulo) != 0) return;
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    if (!table) return;
    for (int32_t pos = 1; pos <= table->count; ++pos) {
        const auto* element = reinterpret_cast<const ElementModulo*>(BoxElement(*table, pos, sizeof(ElementModulo)));
        if (element->modulo && EqualUCNome(element->modulo->nome, name) != 0) return;
    }
    RecordModulo* module = nullptr;
    InsertNewModulo(document, module, kind, name);
    if (!module) return;
    AddStandardStiliModulo(*module);
    ImportaGIF_MOD_Table(c, kind, module->codice, 0, 0, hm);
    if (lm == 1) c.mappa.back().flag = 1;
    code = 0;
}

void EsportaGIF_Modulo(ContestoGIF& c, const RecordModulo& module, int32_t kind, int32_t root) {
    SaveGIFKey(c, "<>");
    SaveGIFText(c, "MODULE");
    SaveGIFText(c, kind == kModuloBlocco ? "BLOCK" : "DISEGNO");
    SaveGIFUText(c, "NM", module.nome, LenUCString(module.nome, kLenNomeModulo));
    SaveGIFInt(c, "HM", c.HM);
    SaveGIFInt(c, "LM", root);
}

void ImportaGIF_OriginTranslate(ContestoGIF& c, int32_t& code) {
    code = 1;
    for (int32_t n; (n = TakeRowGIF(c)) > 0;) {
        if (c.nuovoRecord || !ChiaveGIF(c, n, "PT")) return;
        const int32_t m = TakeRowGIF(c);
        if (m == 0 || !c.nuovoRecord) return;
        // A member row has no key: read it as a list that starts at its first byte.
        std::string row = "   " + std::string(c.Riga(), static_cast<size_t>(m));
        ContestoGIF member;
        member.buffer.assign(row.begin(), row.end());
        if (!ListaReali(member, static_cast<int32_t>(row.size()), c.origine, 3)) return;
    }
    code = 0;
}

void EsportaGIF_OriginTranslate(ContestoGIF& c, int32_t& written) {
    written = 0;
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
    if (hm == 0 || hl < kLayerMin || hl > kLayerMax) return;
    const int32_t at = ImportaGIF_Index(c, 0, 0, hm, kIndiceModulo);
    if (at == 0) return;
    const VoceMappaGIF& m = c.mappa[static_cast<size_t>(at - 1)];
    if (m.chiave1 == 0) return; // the number names a style
    RecordModulo* module = nullptr;
    GetPointerModulo(document, m.chiave1, m.chiave2, module);
    if (!module || module->layer[IndiceLayer(hl)].flags != 0) return;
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
    SaveGIFInt(c, "LF", layer.flags & 0x7FFFFFFF);
    SaveGIFInt(c, "LC", layer.colore);
    SaveGIFUText(c, "LN", layer.nome, LenUCString(layer.nome, kLenNomeLayer));
}
