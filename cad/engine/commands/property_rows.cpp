/*
 * Describes an object's geometry as a table of rows for the dialog and stores the confirmed rows
 * back into the object. RigheTipo is the one description both directions use: it lists, for the
 * object's type and mode, where each value lives, how it is stored and what is refused. Riempi
 * turns that list into rows, values and bindings; Scrivi builds the list again, rejects a table
 * that does not match it, checks the values and only then writes. Rows are numbered from 1: rows 1
 * to 6 are the origin and the angles, and entry k of the list, counted from 0, is row k + 7.
 * Values share one byte buffer, so their positions must be assigned before a value is set.
 */
#include "cad/engine/commands/property_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/commands/surface_faces.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/byte_fields.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/measures.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface_cleanup.h"
#include "cad/engine/geometry/type_change.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/services/engine_services.h"
#include "platform/core/whole_chars.h"

namespace {

using byte_fields::ReadReal;
using byte_fields::ReadWord;
using byte_fields::WriteReal;
using byte_fields::WriteWord;

// k counts from 1. A row outside the table, or past the bytes really allocated, gives nullptr,
// which makes the readers below return 0 or empty text and the setters do nothing.
const RigaProprieta* Riga(const TabellaProprieta& t, int32_t k) {
    if (!t.rows || k < 1 || k > t.rowCount || k * static_cast<int32_t>(sizeof(RigaProprieta)) > t.rowsBytes)
        return nullptr;
    return t.rows + (k - 1);
}

// The bytes of row k's value inside the buffer, or nullptr.
uint8_t* Valore(const TabellaProprieta& t, int32_t k, int32_t bytes) {
    const RigaProprieta* row = Riga(t, k);
    if (!row || !t.values || row->valuePosition < 1 || bytes > row->valueBytes) return nullptr;
    // Positions count from 1, so a value of 8 bytes at position 9 needs a buffer of at least 16
    // bytes. The sum is made in 64 bits so that it cannot overflow.
    if (static_cast<int64_t>(row->valuePosition) - 1 + row->valueBytes > t.valuesBytes) return nullptr;
    return t.values + (row->valuePosition - 1);
}

// A row that owns a parameter entry: a bindable row, or a read-only one that keeps its entry.
bool ConParametro(int32_t flags) {
    // This flag outweighs the others. A read-only row with kRigaLegameTenuto still owns an entry,
    // which keeps the entries of the rows after it in their places.
    if (flags & kRigaNonLegabile) return false;
    return (flags & kRigaSolaLettura) == 0 || (flags & kRigaLegameTenuto) != 0;
}

bool Legabile(const RigaProprieta& row) {
    return ConParametro(row.flags);
}

// block := a fresh zero-filled block of bytes (none for 0), the old one freed; size its bytes.
void Blocco(void*& block, int32_t& size, int32_t bytes) {
    if (block) Deallocate(block);
    // The size is reset before allocating, so it is non-zero only when a block was obtained.
    size = 0;
    if (bytes <= 0) return;
    Allocate(block, bytes);
    if (!block) {
        CADFatalError("DimensionaTabellaProprieta");
        return;
    }
    size = bytes;
}

void LiberaTabella(TabellaProprieta& t) {
    if (t.rows) Deallocate(t.rows);
    if (t.values) Deallocate(t.values);
    if (t.bindings) Deallocate(t.bindings);
    // Clears the sizes and the row count along with the pointers, so freeing the same table twice
    // does nothing the second time.
    t = TabellaProprieta{};
}

// Messages of refused values.
constexpr int32_t kMsgDiversoDaZero = 2106;
constexpr int32_t kMsgMaggioreDiZero = 2108;
constexpr int32_t kMsgLati = 2109;
constexpr int32_t kMsgNonEseguito = 14723;

// Three origin coordinates and three angles come before the rows of the type, and the first six
// parameter entries belong to them.
constexpr int32_t kRighePosizione = 6;
// Room for the one long text row a type may have, on top of 8 bytes per row. A module instance has
// 10 rows: its values take 9 * 8 + 256 = 328 bytes out of 10 * 8 + 512 = 592.
constexpr int32_t kRiservaValori = 512;
constexpr int32_t kDimSlot = 8;

// Where a row's value comes from and goes to.
enum class Fonte : uint8_t {
    kReale,        // real of the fixed part at `at`
    kIntero,       // 32-bit integer of the fixed part at `at`
    kByte,         // signed byte of the fixed part at `at`
    kSpessore,     // thickness `at` (0 start, 1 end) of the list of reals
    kMisura,       // measure `at` of MisureOggetto, read-only
    kChiusa,       // polyline closed flag
    kAssociata,    // fill boundary taken from tied objects, read-only
    kNomeFill,     // name of the module of a module fill, read-only
    kNomeModulo,   // name of the module placed by an instance, read-only
    kTestoScritta, // the characters of a text line
    kTestoMulti,   // a multi-line text: the rows show a hint, the text travels in the blocks
    kAzione,       // a surface switch, shown as 0
    kDeformazione, // a picture's deformation coefficient, read-only
};

// How a written value is stored.
enum class Regola : uint8_t {
    kCosi,         // as entered
    kAssoluto,     // absolute value
    kPositivoOUno, // 0 or less becomes 1
    kGiro,         // reduced modulo a whole turn
    kAmpiezza,     // sweep reduced by NormalizzaAngolo
    kLati21,       // integer limited to 3..21
    kLati80,       // integer limited to 3..80
    kAncora,       // integer limited to 1..9
    kSfumatura,    // shading type limited to 0..4
};

// Values refused because the object would be degenerate.
enum class Limite : uint8_t {
    kNessuno,
    kPositivo, // 0 or below refused
    kNonZero,  // 0 refused
    kLati,     // fewer than 3 refused
};

// One row of a type. The meaning of at depends on fonte: a byte offset in the fixed part, or an
// index into the reals, the measures or the surface switches. limite is checked before anything is
// stored and regola is applied while storing. The helpers below fill the fields by position, so
// their order must not change.
struct Voce {
    int32_t label;
    int32_t descrizione;
    Fonte fonte;
    int32_t at;
    Regola regola = Regola::kCosi;
    Limite limite = Limite::kNessuno;
    int32_t unita = kUnitaRigaLunghezza;
    int32_t tipo = kVariabileReale;
    int32_t byte = kDimSlot;
    int32_t flags = 0;
};

Voce Reale(int32_t label, int32_t descr, int32_t at, Regola regola = Regola::kCosi,
           Limite limite = Limite::kNessuno, int32_t unita = kUnitaRigaLunghezza, int32_t flags = 0) {
    return {label, descr, Fonte::kReale, at, regola, limite, unita, kVariabileReale, kDimSlot, flags};
}
Voce Numero(int32_t label, int32_t descr, Fonte fonte, int32_t at, Regola regola, int32_t flags,
            Limite limite = Limite::kNessuno) {
    return {label, descr, fonte, at, regola, limite, kUnitaRigaNumero, kVariabileIntera, kDimSlot, flags};
}
Voce Testo(int32_t label, int32_t descr, Fonte fonte, int32_t bytes, int32_t flags) {
    return {label,        descr,           fonte, 0,    Regola::kCosi, Limite::kNessuno,
            kUnitaRigaNumero, kVariabileTesto, bytes, flags};
}
// which indexes both arrays, so their order must follow the kMisura constants. The description id
// is the label id plus one: 11971 goes with 11972.
Voce Misura(int32_t which) {
    static constexpr int32_t kLabel[] = {11971, 11975, 11973, 11977, 11979};
    static constexpr int32_t kUnita[] = {kUnitaRigaLunghezza, kUnitaRigaLunghezza, kUnitaRigaArea, kUnitaRigaArea,
                                         kUnitaRigaVolume};
    return {kLabel[which],    kLabel[which] + 1, Fonte::kMisura,  which,    Regola::kCosi,
            Limite::kNessuno, kUnita[which],     kVariabileReale, kDimSlot, kRigaSolaLettura};
}

// The two rows take no parameter entry. Their at is an index into the list of reals, which has to
// hold a pair before a typed thickness can be stored.
void Spessori(std::vector<Voce>& v) {
    const int32_t flags = kRigaNonNegativa | kRigaNonLegabile;
    v.push_back({11985, 11987, Fonte::kSpessore, 0, Regola::kCosi, Limite::kNessuno, kUnitaRigaLunghezza,
                 kVariabileReale, kDimSlot, flags});
    v.push_back({11986, 11988, Fonte::kSpessore, 1, Regola::kCosi, Limite::kNessuno, kUnitaRigaLunghezza,
                 kVariabileReale, kDimSlot, flags});
}

// Relative points: count vectors of three reals from offset 96, labels and descriptions numbered
// on from the two first ids.
void Punti(std::vector<Voce>& v, int32_t label, int32_t descr, int32_t count) {
    // With count 2 this gives six rows at offsets 96 to 136. The label ids run on for 3 * count
    // numbers, so the descriptions start right after them: labels 12041 to 12046, descriptions
    // from 12047.
    for (int32_t k = 0; k < 3 * count; ++k)
        v.push_back(Reale(label + k, descr + k, 96 + 8 * k));
}

// The code treats 1 as solid, 3 as a module copy and 4 as shaded.
int32_t ModoFill(const OggettoEspanso& o) {
    return o.fissa[kOffRiempimentoModo];
}

// The fixed part may end before the shading block; this is tested before the shading values or the
// module reference are read.
bool FillCompleto(const OggettoEspanso& o) {
    return o.dimFissa >= kOffRiempimentoSfumatura + kDimRiempimentoSfumatura;
}

// A polyline that cannot be read counts as having no elements, so its element count is not taken
// from the damaged data.
int32_t NumElementi(const OggettoEspanso& o) {
    if (o.tipo == kTipoPolilinea)
        return PolilineaLeggibile(o) ? ReadWord(o.fissa + kOffPolilineaNumElementi) : 0;
    if (o.tipo == kTipoQuota) return std::max(0, ReadWord(o.fissa + kOffQuotaNumElementi));
    return 0;
}

// The rows of the type after the six placement rows; false for a type without rows.
bool RigheTipo(const OggettoEspanso& o, std::vector<Voce>& v) {
    const Limite pos = Limite::kPositivo, nz = Limite::kNonZero;
    const int32_t ge0 = kRigaNonNegativa, gt0 = kRigaPositiva;
    // The order of the calls is both the row order and the order of the parameter entries. Scrivi
    // and the checks build the list again and expect the same one, so it may depend only on data
    // that stay the same while the dialog is open.
    switch (o.tipo) {
    case kTipoPunto:
        // A value of 0 or less is not refused here but stored as 1: typing -2 gives 1.
        v.push_back(Reale(12026, 12027, 96, Regola::kPositivoOUno, Limite::kNessuno, kUnitaRigaNumero, gt0));
        return true;
    case kTipoRetta:
        Punti(v, 12031, 12034, 1);
        Spessori(v);
        v.push_back(Misura(kMisuraLunghezza));
        return true;
    case kTipoQSpline:
    case kTipoCSpline:
        if (o.tipo == kTipoQSpline)
            Punti(v, 12041, 12047, 2);
        else
            Punti(v, 12061, 12070, 3);
        Spessori(v);
        v.push_back(Misura(kMisuraLunghezza));
        v.push_back(Misura(kMisuraArea));
        return true;
    case kTipoArcoCerchio:
        v.push_back(Reale(12083, 12085, 96, Regola::kAssoluto, pos, kUnitaRigaLunghezza, ge0));
        v.push_back(Reale(12024, 12025, 104, Regola::kGiro, Limite::kNessuno, kUnitaRigaAngolo));
        // The limit is tested after NormalizzaAngolo, so a sweep of a whole turn, which is reduced
        // to 0, is refused like a typed 0.
        v.push_back(Reale(12084, 12086, 112, Regola::kAmpiezza, nz, kUnitaRigaAngolo));
        Spessori(v);
        v.push_back(Misura(kMisuraLunghezza));
        v.push_back(Misura(kMisuraArea));
        return true;
    case kTipoArcoEllisse:
        v.push_back(Reale(12091, 12095, 96, Regola::kAssoluto, nz, kUnitaRigaLunghezza, ge0));
        v.push_back(Reale(12092, 12096, 104, Regola::kAssoluto, nz, kUnitaRigaLunghezza, ge0));
        v.push_back(Reale(12093, 12097, 112, Regola::kGiro, Limite::kNessuno, kUnitaRigaAngolo));
        v.push_back(Reale(12094, 12098, 120, Regola::kAmpiezza, nz, kUnitaRigaAngolo));
        Spessori(v);
        v.push_back(Misura(kMisuraLunghezza));
        v.push_back(Misura(kMisuraArea));
        return true;
    case kTipoRettangolo:
    case kTipoEllisse: {
        const bool rect = o.tipo == kTipoRettangolo;
        // An ellipse stores the absolute value of its sizes, while a rectangle keeps the sign of
        // its sides; 0 is refused for both.
        const Regola regola = rect ? Regola::kCosi : Regola::kAssoluto;
        v.push_back(Reale(rect ? 12101 : 12121, rect ? 12103 : 12123, 96, regola, nz, kUnitaRigaLunghezza, ge0));
        v.push_back(Reale(rect ? 12102 : 12122, rect ? 12104 : 12124, 104, regola, nz, kUnitaRigaLunghezza, ge0));
        Spessori(v);
        v.push_back(Misura(kMisuraPerimetro));
        v.push_back(Misura(kMisuraArea));
        return true;
    }
    case kTipoCerchio:
    case kTipoPoligono:
        if (o.tipo == kTipoCerchio)
            v.push_back(Reale(12111, 12112, 96, Regola::kAssoluto, pos, kUnitaRigaLunghezza, ge0));
        else {
            v.push_back(Reale(12083, 12085, 96, Regola::kAssoluto, pos, kUnitaRigaLunghezza, ge0));
            // Fewer than 3 sides are refused by the limit, so the rule only acts at the upper end:
            // 30 is stored as 21.
            v.push_back(Numero(12132, 12134, Fonte::kIntero, kOffPoligonoLati, Regola::kLati21, kRigaLati,
                               Limite::kLati));
        }
        Spessori(v);
        v.push_back(Misura(kMisuraPerimetro));
        v.push_back(Misura(kMisuraArea));
        return true;
    case kTipoPolilinea: {
        // There are no thickness rows for the whole polyline, because its list of reals holds a
        // pair for each element.
        const int32_t flags = kRigaNonLegabile | (NumElementi(o) == 1 ? kRigaSolaLettura : 0);
        v.push_back(Numero(12143, 12146, Fonte::kChiusa, 0, Regola::kCosi, flags));
        v.push_back(Misura(kMisuraLunghezza));
        v.push_back(Misura(kMisuraPerimetro));
        v.push_back(Misura(kMisuraArea));
        return true;
    }
    case kTipoQuota: {
        const int32_t flags = kRigaPositiva | kRigaNonLegabile;
        // The distance is drawn as the radius of the angular, radius and diameter kinds. The linear,
        // coordinate and leader kinds measure their points alone: their distance only places the
        // node that turns the dimension (its length from the first point to the direction point),
        // so it is shown read-only rather than taken and never drawn.
        const int32_t kind = o.fissa[kOffQuotaTipo];
        const bool drawn = kind == kQuotaAngolare || kind == kQuotaAngolareBase || kind == kQuotaRaggio ||
                           kind == kQuotaDiametro;
        v.push_back(Reale(12161, 12163, 96, Regola::kPositivoOUno, Limite::kNessuno, kUnitaRigaLunghezza,
                          drawn ? flags : flags | kRigaSolaLettura));
        v.push_back(
            Reale(12162, 12164, 104, Regola::kPositivoOUno, Limite::kNessuno, kUnitaRigaNumero, flags));
        return true;
    }
    case kTipoRiempimento: {
        // The fill's scale sizes its hatch and its module copy: a solid or shaded fill has neither,
        // so its scale is shown and kept, with its binding, and not taken.
        const int32_t mode = ModoFill(o);
        // Each of the two variants owns a parameter entry, so the binding of the scale is entry 7
        // in every mode.
        const int32_t scale = mode == 1 || mode == 4 ? gt0 | kRigaSolaLettura | kRigaLegameTenuto : gt0;
        v.push_back(
            Reale(12201, 12211, 96, Regola::kPositivoOUno, Limite::kNessuno, kUnitaRigaNumero, scale));
        v.push_back(Numero(12202, 12212, Fonte::kAssociata, 0, Regola::kCosi, kRigaSolaLettura));
        // The shading type is the integer at the start of the block; the six reals follow at
        // offsets 8 to 48 from it.
        if ((mode == 1 || mode == 4) && FillCompleto(o)) {
            v.push_back(Numero(12204, 12214, Fonte::kIntero, kOffRiempimentoSfumatura, Regola::kSfumatura,
                               kRigaNonLegabile));
            for (int32_t k = 0; k < 6; ++k)
                v.push_back(Reale(12205 + k, 12215 + k, kOffRiempimentoSfumatura + 8 + 8 * k, Regola::kCosi,
                                  Limite::kNessuno, kUnitaRigaNumero, kRigaNonLegabile));
        } else if (mode == 3) {
            v.push_back(Testo(12203, 12213, Fonte::kNomeFill, 256, kRigaSolaLettura));
        }
        return true;
    }
    case kTipoImmagine:
        v.push_back(Reale(12251, 12262, 96, Regola::kAssoluto, nz, kUnitaRigaLunghezza, gt0));
        v.push_back(Reale(12252, 12263, 104, Regola::kAssoluto, nz, kUnitaRigaLunghezza, gt0));
        // The corner shifts in their stored order: x and y of corner 1, then of corners 2 to 4.
        for (int32_t k = 0; k < 8; ++k)
            v.push_back(Reale(12253 + k, 12264 + k, 112 + 8 * k));
        v.push_back({12261, 12272, Fonte::kDeformazione, 0, Regola::kCosi, Limite::kNessuno, kUnitaRigaNumero,
                     kVariabileReale, kDimSlot, kRigaSolaLettura});
        return true;
    case kTipoScritta:
        v.push_back(Reale(12221, 12224, 96, Regola::kPositivoOUno, Limite::kNessuno, kUnitaRigaNumero, gt0));
        v.push_back(Numero(12223, 12226, Fonte::kByte, kOffScrittaAncora, Regola::kAncora,
                           kRigaAncora | kRigaNonLegabile));
        // The slot takes two bytes for each character, and the last character of it is kept for
        // the closing zero.
        v.push_back(Testo(12222, 12225, Fonte::kTestoScritta, 2 * kMaxCaratteriScritta, kRigaTestoVisibile));
        return true;
    case kTipoTesto:
        v.push_back(Reale(12231, 12236, kOffTestoFattore, Regola::kPositivoOUno, Limite::kNessuno,
                          kUnitaRigaNumero, gt0));
        v.push_back(Reale(12232, 12237, kOffTestoPassoX, Regola::kCosi, Limite::kNessuno, kUnitaRigaLunghezza,
                          kRigaNonLegabile));
        v.push_back(Reale(12233, 12238, kOffTestoPassoY, Regola::kCosi, Limite::kNessuno, kUnitaRigaLunghezza,
                          kRigaNonLegabile));
        v.push_back(Numero(12234, 12239, Fonte::kByte, kOffTestoAncora, Regola::kAncora,
                           kRigaAncora | kRigaNonLegabile));
        v.push_back(Testo(12235, 12240, Fonte::kTestoMulti, 128,
                          kRigaSolaLettura | kRigaTestoMultiriga | kRigaTestoVisibile));
        return true;
    case kTipoModulo:
        v.push_back(Testo(12301, 12305, Fonte::kNomeModulo, 256, kRigaSolaLettura));
        for (int32_t k = 0; k < 3; ++k)
            v.push_back(
                Reale(12302 + k, 12306 + k, kOffModuloScala + 8 * k, Regola::kCosi, pos, kUnitaRigaNumero, gt0));
        return true;
    case kTipoSuperficie:
        v.push_back(Misura(kMisuraSuperficie));
        v.push_back(Misura(kMisuraVolume));
        // Here at is the index into Azioni::valore, so the order of these rows must match the
        // order in EseguiAzioni.
        for (int32_t k = 0; k < 4; ++k)
            v.push_back(Numero(12242 + k, 12246 + k, Fonte::kAzione, k, Regola::kCosi, kRigaNonLegabile));
        return true;
    case kTipoPrisma:
        for (int32_t k = 0; k < 3; ++k)
            v.push_back(Reale(13011 + k, 13014 + k, 96 + 8 * k, Regola::kCosi, pos, kUnitaRigaLunghezza, gt0));
        v.push_back(Misura(kMisuraSuperficie));
        v.push_back(Misura(kMisuraVolume));
        return true;
    case kTipoCilindro:
        v.push_back(Reale(13021, 13024, 96, Regola::kCosi, pos, kUnitaRigaLunghezza, gt0));
        v.push_back(Reale(13022, 13025, 104, Regola::kCosi, pos, kUnitaRigaLunghezza, gt0));
        // With flags 0 the number of sides can be bound to a variable. A typed 100 is stored as
        // 80.
        v.push_back(Numero(13023, 13026, Fonte::kIntero, 112, Regola::kLati80, 0, Limite::kLati));
        v.push_back(Misura(kMisuraSuperficie));
        v.push_back(Misura(kMisuraVolume));
        return true;
    default:
        return false;
    }
}

int32_t NomeTipo(const OggettoEspanso& o) {
    switch (o.tipo) {
    case kTipoPunto:
        return 11901;
    case kTipoRetta:
        return 11902;
    case kTipoQSpline:
        return 11903;
    case kTipoCSpline:
        return 11905;
    case kTipoArcoCerchio:
        return 11907;
    case kTipoArcoEllisse:
        return 11908;
    case kTipoRettangolo:
        return 11910;
    case kTipoCerchio:
        return 11911;
    case kTipoEllisse:
        return 11912;
    case kTipoPoligono:
        return 11914;
    case kTipoPolilinea:
        return 11915;
    case kTipoQuota:
        return 11916;
    case kTipoRiempimento: {
        const int32_t mode = ModoFill(o);
        // Modes 1 to 4 give ids 11917 to 11920; another mode shows the id of mode 2.
        return mode >= 1 && mode <= 4 ? 11916 + mode : 11918;
    }
    case kTipoImmagine:
        return 11923;
    case kTipoScritta:
        return 11921;
    case kTipoTesto:
        return 11922;
    case kTipoModulo:
        switch (ReadWord(o.fissa + kOffModuloTipo)) {
        case 10201:
            return 11925;
        case 10301:
            return 11926;
        case 10401:
            return 11927;
        default:
            return 11924;
        }
    case kTipoSuperficie:
        return 11928;
    case kTipoPrisma:
        return 11930;
    case kTipoCilindro:
        return 11931;
    default:
        return 0;
    }
}

// The parameter entries the object's table needs: six placement entries, then one per bindable
// row, or the entries of the elements for polylines and dimensions.
int32_t NumeroParametri(const OggettoEspanso& o, const std::vector<Voce>& voci) {
    // The type rows of polylines and dimensions take no entries, so the entries past the sixth
    // belong to the elements. A dimension with 4 elements needs 6 + 3 * 4 = 18.
    if (o.tipo == kTipoPolilinea) return PolilineaLeggibile(o) ? NParEPL(o) : kRighePosizione;
    if (o.tipo == kTipoQuota) return kRighePosizione + 3 * NumElementi(o);
    int32_t n = kRighePosizione;
    for (const Voce& v : voci)
        n += ConParametro(v.flags) ? 1 : 0;
    return n;
}

// Gives the object at least `count` parameter entries, new ones unbound.
void AssicuraParametri(OggettoEspanso& o, int32_t count) {
    // Only entries that both the count and the block size cover are taken as present; the others
    // are zeroed below even when the count claims them.
    const int32_t have =
        o.parametri ? std::min(o.numParametri, std::max(0, o.dimParametri) / kDimParametro) : 0;
    if (have >= count && o.numParametri >= count) return;
    void* block = o.parametri;
    Reallocate(block, count * kDimParametro);
    if (!block) {
        CADFatalError("ModificaOggettoDim");
        return;
    }
    o.parametri = static_cast<int32_t*>(block);
    // An entry is three integers, so with 6 entries present and 8 wanted the clearing starts at
    // integer 18.
    std::memset(o.parametri + 3 * std::max(0, have), 0,
                static_cast<size_t>((count - std::max(0, have)) * kDimParametro));
    o.dimParametri = count * kDimParametro;
    o.numParametri = count;
}

// An object whose entries bind nothing has no parameter list: it is not parametric.
void TogliParametriVuoti(OggettoEspanso& o) {
    if (o.numParametri <= 0 || !o.parametri) return;
    // Only the first integer of an entry, the variable, is tested. The block itself stays; this
    // takes back the padding AssicuraParametri added for the dialog when nothing was bound.
    const int32_t n = std::min(o.numParametri, o.dimParametri / kDimParametro);
    for (int32_t k = 0; k < n; ++k)
        if (o.parametri[3 * k] != 0) return;
    o.numParametri = 0;
}

std::u16string NomeModulo(RecordDocumento& d, int32_t kind, int32_t code) {
    Box* table = nullptr;
    // The result is empty for an unknown kind, a code of 0 or less, or a module no longer in the
    // table. The table is searched first, so GetPointerModulo is asked only for a code that is
    // present.
    if (IndiceTipoModulo(kind) == 0 || code <= 0) return {};
    GetPointerBoxModuli(d, kind, table);
    if (!table || BoxElementFind(*table, code) == 0) return {};
    RecordModulo* module = nullptr;
    GetPointerModulo(d, kind, code, module);
    if (!module) return {};
    const char16_t* name = module->nome;
    // The name ends at the first zero, or at kLenNomeModulo when it fills the whole array.
    return std::u16string(name, std::find(name, name + kLenNomeModulo, u'\0'));
}

std::u16string TestoStringa(int32_t id) {
    char16_t text[128] = {};
    // The last element of the array stays 0, and the clamp turns a negative result into an empty
    // text.
    const int32_t n = LoadUCString(id, text, 127);
    return std::u16string(text, static_cast<size_t>(std::clamp(n, 0, 127)));
}

// The bytes of the two text blocks of a multi-line text, within its variable part.
void BlocchiMultiriga(const OggettoEspanso& o, int32_t& n1, int32_t& n2) {
    // The stored sizes are cut to what the variable part holds: with 100 bytes present, sizes of
    // 80 and 40 give 80 and 20.
    const int64_t total = o.variabile ? std::max(0, o.dimVariabile) : 0;
    n1 = static_cast<int32_t>(std::clamp<int64_t>(ReadWord(o.fissa + kOffTestoCaratteri), 0, total));
    n2 = static_cast<int32_t>(std::clamp<int64_t>(ReadWord(o.fissa + kOffTestoTabella), 0, total - n1));
}

// How far the displaced corners stretch the picture: the proportion of the mean width over the
// mean height of the frame, over the proportion the picture was read with (fixed part, beside
// the size of its data; the variable part is the picture data itself). 1 for an undeformed
// picture, and for a frame or proportion that gives no number.
double Deformazione(const OggettoEspanso& o) {
    const uint8_t* f = o.fissa;
    const double q = ReadReal(f + kOffImmagineProporzione);
    // Shifts are stored as x and y for each corner in turn, so the y of corner 3 is at 112 + 32 +
    // 8 = 152.
    auto d = [f](int32_t corner, int32_t axis) { return ReadReal(f + 112 + 16 * (corner - 1) + 8 * axis); };
    // With width 200, height 100, proportion 2 and no shifts, k is 200 and the result is 1. Moving
    // corners 2 and 3 by 20 in x adds 20 to the mean width and gives 220 / 200 = 1.1.
    const double k = (ReadReal(f + 104) + (d(3, 1) + d(4, 1) - d(1, 1) - d(2, 1)) / 2) * q;
    if (k == 0 || !std::isfinite(k)) return 1.0;
    const double def = (ReadReal(f + 96) + (d(2, 0) - d(1, 0) + d(3, 0) - d(4, 0)) / 2) / k;
    return std::isfinite(def) ? def : 1.0;
}
// How far the displaced corners stretch the picture: the proportion of the mean width over the
// mean height of the frame, over the proportion the picture was read with (fixed part, beside
// the size of its data; the variable part is the picture data itself). 1 for an undeformed
// picture, and for a frame or proportion that gives no number.

void MettiValore(TabellaProprieta& t, int32_t k, const Voce& v, RecordDocumento& d, const OggettoEspanso& o,
                 const double (&misure)[5]) {
    const uint8_t* f = o.fissa;
    switch (v.fonte) {
    case Fonte::kReale:
        return ImpostaValoreRealeRiga(t, k, ReadReal(f + v.at));
    case Fonte::kIntero:
        return ImpostaValoreInteroRiga(t, k, ReadWord(f + v.at));
    case Fonte::kByte:
        return ImpostaValoreInteroRiga(t, k, static_cast<int8_t>(f[v.at]));
    case Fonte::kSpessore:
        // A missing list of reals is shown as thickness 0, which is also how a list of zeros is
        // treated when the object is stored.
        return ImpostaValoreRealeRiga(t, k, o.reali && o.numReali > v.at ? o.reali[v.at] : 0.0);
    case Fonte::kMisura: {
        double m = misure[v.at];
        // A measure that was not computed or is no finite number is shown as 0.
        if (m == kMisuraNonCalcolata || !std::isfinite(m)) m = 0;
        // A surface whose closure byte is 0 shows no volume, whatever MisureOggetto returned.
        if (v.at == kMisuraVolume && o.tipo == kTipoSuperficie && f[kOffSuperficieChiusura] == 0) m = 0;
        return ImpostaValoreRealeRiga(t, k, m);
    }
    case Fonte::kChiusa:
        return ImpostaValoreInteroRiga(t, k, f[kOffPolilineaChiusa] != 0 ? 1 : 0);
    case Fonte::kAssociata:
        return ImpostaValoreInteroRiga(t, k, (f[kOffRiempimentoBordo] & kRiempimentoBordoDaLegami) ? 1 : 0);
    case Fonte::kNomeFill:
        if (!FillCompleto(o)) return;
        return ImpostaValoreTestoRiga(
            t, k,
            NomeModulo(d, ReadWord(f + kOffRiempimentoModulo), ReadWord(f + kOffRiempimentoModulo + 4)));
    case Fonte::kNomeModulo:
        return ImpostaValoreTestoRiga(
            t, k, NomeModulo(d, ReadWord(f + kOffModuloTipo), ReadWord(f + kOffModuloCodice)));
    case Fonte::kTestoScritta: {
        // The stored count is capped to the size of the character array, and the text is then cut
        // at its first zero even if the count goes further.
        const int32_t n = std::min<int32_t>(f[kOffScrittaNumCaratteri], kMaxCaratteriScritta);
        std::u16string text(static_cast<size_t>(n), u'\0');
        std::memcpy(text.data(), f + kOffScrittaTesto, 2 * static_cast<size_t>(n));
        text.resize(static_cast<size_t>(std::find(text.begin(), text.end(), u'\0') - text.begin()));
        return ImpostaValoreTestoRiga(t, k, text);
    }
    case Fonte::kTestoMulti:
        return ImpostaValoreTestoRiga(t, k, TestoStringa(12241));
    case Fonte::kAzione:
        return ImpostaValoreInteroRiga(t, k, 0);
    case Fonte::kDeformazione:
        return ImpostaValoreRealeRiga(t, k, Deformazione(o));
    }
}

// fmod keeps the sign, so a turn and a quarter becomes a quarter and its negative becomes minus a
// quarter.
double Giro(double x) {
    return std::fmod(x, kDuePi);
}

// Rules for integers fall through to the default here, and rules for reals do so in the overload
// below. A rule therefore has an effect only when it fits the value kind of its row.
double ApplicaRegola(Regola regola, double x) {
    switch (regola) {
    case Regola::kAssoluto:
        return std::fabs(x);
    case Regola::kPositivoOUno:
        return x > 0 ? x : 1.0;
    case Regola::kGiro:
        return Giro(x);
    case Regola::kAmpiezza:
        return NormalizzaAngolo(x);
    default:
        return x;
    }
}

int32_t ApplicaRegola(Regola regola, int32_t n) {
    switch (regola) {
    case Regola::kLati21:
        return std::clamp(n, 3, 21);
    case Regola::kLati80:
        return std::clamp(n, 3, 80);
    case Regola::kAncora:
        return std::clamp(n, 1, 9);
    case Regola::kSfumatura:
        return std::clamp(n, 0, 4);
    default:
        return n;
    }
}

// The switches of a surface's rows, run after every value is written.
struct Azioni {
    int32_t valore[4] = {0, 0, 0, 0};
};

void ScriviValore(const TabellaProprieta& t, int32_t k, const Voce& v, OggettoEspanso& o, Azioni& azioni) {
    uint8_t* f = o.fissa;
    switch (v.fonte) {
    case Fonte::kReale:
        return WriteReal(f + v.at, ApplicaRegola(v.regola, ValoreRealeRiga(t, k)));
    case Fonte::kIntero:
        return WriteWord(f + v.at, ApplicaRegola(v.regola, ValoreInteroRiga(t, k)));
    case Fonte::kByte:
        f[v.at] = static_cast<uint8_t>(static_cast<int8_t>(ApplicaRegola(v.regola, ValoreInteroRiga(t, k))));
        return;
    case Fonte::kSpessore:
        // The list of reals is not enlarged here: the caller sizes it before the rows are filled,
        // otherwise the typed thickness is dropped.
        if (o.reali && o.numReali > v.at) o.reali[v.at] = ValoreRealeRiga(t, k);
        return;
    case Fonte::kChiusa:
        if (ValoreInteroRiga(t, k) == 0) {
            f[kOffPolilineaChiusa] = 0;
            return;
        }
        // Any non-zero entry is stored as 1, and the flag is already set when ChiudiPolilinea
        // works on the object.
        f[kOffPolilineaChiusa] = 1;
        if (PolilineaLeggibile(o)) ChiudiPolilinea(o);
        return;
    case Fonte::kTestoScritta: {
        const std::u16string text = ValoreTestoRiga(t, k);
        const size_t n = platform::WholeCharsPrefix(text, kMaxCaratteriScritta - 1);
        // The whole array is cleared first, so a shorter text leaves nothing of the old one. At
        // most kMaxCaratteriScritta - 1 characters are copied, so a zero always follows them.
        std::memset(f + kOffScrittaTesto, 0, 2 * kMaxCaratteriScritta);
        std::memcpy(f + kOffScrittaTesto, text.data(), 2 * n);
        f[kOffScrittaNumCaratteri] = static_cast<uint8_t>(n);
        return;
    }
    case Fonte::kAzione:
        azioni.valore[v.at] = ValoreInteroRiga(t, k);
        return;
    default: // read-only sources
        return;
    }
}

// The multi-line text's edited blocks become its text data.
void ScriviBlocchi(const DatiProprieta& p, OggettoEspanso& o) {
    const int32_t n1 = p.textBlock1 ? p.textBlock1Bytes : 0, n2 = p.textBlock2 ? p.textBlock2Bytes : 0;
    void* block = o.variabile;
    // At least one byte is requested, so an empty text still has a block and a null pointer can
    // only mean failure.
    Reallocate(block, std::max(n1 + n2, 1));
    if (!block) {
        CADFatalError("ModificaOggettoDim");
        return;
    }
    o.variabile = static_cast<uint8_t*>(block);
    if (n1 > 0) std::memcpy(o.variabile, p.textBlock1, static_cast<size_t>(n1));
    if (n2 > 0) std::memcpy(o.variabile + n1, p.textBlock2, static_cast<size_t>(n2));
    // The second block follows the first without a gap, and the two sizes stored below are what
    // BlocchiMultiriga splits them by: 80 and 20 make 100 bytes with the second block at offset
    // 80.
    o.dimVariabile = n1 + n2;
    WriteWord(o.fissa + kOffTestoCaratteri, n1);
    WriteWord(o.fissa + kOffTestoTabella, n2);
}

void EseguiAzioni(const Azioni& a, OggettoEspanso& o) {
    // The switches run in this order, each on the result of the one before. The fourth passes its
    // value on, while the first three only count as on or off.
    if (a.valore[0] != 0) SuperficieUnisciVertici(o);
    if (a.valore[1] != 0) ModificaSupVolDelFN(o);
    if (a.valore[2] != 0) SuperficieInvertiNormali(o);
    if (a.valore[3] != 0) ModificaSupVolChFace(o, a.valore[3]);
}

// A shaded or solid fill becomes solid for a shading type below 1, else shaded.
void ModoSfumatura(OggettoEspanso& o) {
    const int32_t mode = ModoFill(o);
    if ((mode != 1 && mode != 4) || !FillCompleto(o)) return;
    // Reads the type that ScriviValore has just stored: 0 gives mode 1, and 1 to 4 give mode 4.
    o.fissa[kOffRiempimentoModo] = ReadWord(o.fissa + kOffRiempimentoSfumatura) < 1 ? 1 : 4;
}

// The flags of the six placement rows. A solid fill is drawn in its boundaries' own frames and
// has no pattern the fill's frame would place: its frame is shown and kept, with its bindings,
// and not taken.
int32_t FlagsPosizione(const OggettoEspanso& o) {
    return o.tipo == kTipoRiempimento && ModoFill(o) == 1 ? kRigaSolaLettura | kRigaLegameTenuto : 0;
}

bool TipoValido(const OggettoEspanso& o) {
    // The rows read the fixed part at fixed offsets without checks of their own, so this test has
    // to pass before RigheTipo or a reader is called.
    const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo);
    return layout && o.fissa && o.dimFissa >= layout->dimFissa;
}

// The rows of the object held in the table: false when the table is not the one the object's
// type fills (the dialog was given another table, or the object changed type).
bool TabellaDelTipo(const TabellaProprieta& t, const OggettoEspanso& o, std::vector<Voce>& voci) {
    if (!TipoValido(o) || !RigheTipo(o, voci)) return false;
    const int32_t n = kRighePosizione + static_cast<int32_t>(voci.size());
    if (t.rowCount != n || !t.rows) return false;
    // Equal counts are not enough: a rectangle and an ellipse both have 12 rows, and only the
    // labels, 12101 against 12121, tell them apart.
    for (int32_t k = 0; k < static_cast<int32_t>(voci.size()); ++k)
        if (t.rows[kRighePosizione + k].labelId != voci[static_cast<size_t>(k)].label) return false;
    return true;
}

// The angles are not stored but derived from the frame matrix. Scrivi derives them again in the
// same way, so an angle nobody touched compares equal bit for bit.
void Angoli(const OggettoEspanso& o, double (&a)[3]) {
    MatriceRotazione frame;
    std::memcpy(frame.m, o.fissa + kOffMatrice, sizeof frame.m);
    MatRotazToAngoli(frame, a[0], a[1], a[2]);
}

int32_t Riempi(RecordDocumento& d, RecordInput& r) {
    OggettoEspanso& o = r.objectBuilt;
    DatiProprieta& p = r.properties;
    std::vector<Voce> voci;
    if (!TipoValido(o) || !RigheTipo(o, voci)) {
        CADFatalError("ModificaOggettoDim");
        return 0;
    }
    const int32_t n = kRighePosizione + static_cast<int32_t>(voci.size());
    TabellaProprieta& t = p.object;
    DimensionaTabellaProprieta(t, n, kDimSlot * n + kRiservaValori);
    if (!t.rows) return 0;
    for (int32_t k = 0; k < kRighePosizione; ++k)
        ImpostaRigaProprieta(t.rows[k], 12007 + k, 12001 + k, k < 3 ? kUnitaRigaLunghezza : kUnitaRigaAngolo,
                             kVariabileReale, kDimSlot, FlagsPosizione(o));
    for (int32_t k = 0; k < static_cast<int32_t>(voci.size()); ++k) {
        const Voce& v = voci[static_cast<size_t>(k)];
        ImpostaRigaProprieta(t.rows[kRighePosizione + k], v.descrizione, v.label, v.unita, v.tipo, v.byte,
                             v.flags);
    }
    // Needs the valueBytes of every row and must come before the first value is set: until then
    // the positions in the zero-filled rows are 0 and Valore refuses them.
    PosizioniValoriRighe(t.rows, 1, n);
    for (int32_t k = 0; k < 3; ++k)
        ImpostaValoreRealeRiga(t, k + 1, ReadReal(o.fissa + kOffOrigine + 8 * k));
    double angoli[3];
    Angoli(o, angoli);
    for (int32_t k = 0; k < 3; ++k)
        ImpostaValoreRealeRiga(t, k + 4, angoli[k]);
    double misure[5];
    MisureOggetto(o, misure);
    for (int32_t k = 0; k < static_cast<int32_t>(voci.size()); ++k)
        MettiValore(t, kRighePosizione + k + 1, voci[static_cast<size_t>(k)], d, o, misure);

    const int32_t params = NumeroParametri(o, voci);
    // CopiaLegamiRighe takes one entry per bindable row, so the list is padded to that length
    // first. Scrivi removes it again if nothing ends up bound.
    if (o.numParametri <= 0 || o.numParametri < params) AssicuraParametri(o, params);
    CopiaLegamiRighe(t.rows, o.parametri, t.bindings, n, 1);

    p.typeNameId = NomeTipo(o);
    t.captionId = p.typeNameId;
    p.elementCount = NumElementi(o);
    // The picture data begin with the picture's kind, which the dialog names in its title.
    p.pictureData = o.tipo == kTipoImmagine && o.variabile && o.dimVariabile >= 4 ? o.variabile : nullptr;
    if (o.tipo == kTipoTesto) {
        int32_t n1 = 0, n2 = 0;
        BlocchiMultiriga(o, n1, n2);
        // The dialog works on copies owned by the input record, which LiberaTabelleProprieta
        // frees. The edited text reaches the object only through ScriviBlocchi.
        auto copia = [](uint8_t*& target, int32_t& size, const uint8_t* source, int32_t bytes) {
            void* block = target;
            Blocco(block, size, bytes);
            target = static_cast<uint8_t*>(block);
            if (target && bytes > 0) std::memcpy(target, source, static_cast<size_t>(bytes));
        };
        copia(p.textBlock1, p.textBlock1Bytes, o.variabile, n1);
        copia(p.textBlock2, p.textBlock2Bytes, o.variabile ? o.variabile + n1 : nullptr, n2);
    }
    return 0;
}

int32_t Verifica(const TabellaProprieta& t, const std::vector<Voce>& voci) {
    for (int32_t k = 1; k <= t.rowCount; ++k) {
        const RigaProprieta& row = t.rows[k - 1];
        // Read-only rows are not written back, so their values cannot make the object invalid and
        // are not checked.
        if ((row.flags & kRigaSolaLettura) || row.valueKind != kVariabileReale) continue;
        if (!std::isfinite(ValoreRealeRiga(t, k))) return kMsgNonEseguito;
    }
    for (int32_t k = 0; k < static_cast<int32_t>(voci.size()); ++k) {
        const Voce& v = voci[static_cast<size_t>(k)];
        const int32_t row = kRighePosizione + k + 1;
        switch (v.limite) {
        case Limite::kPositivo:
            // This limit looks at the value as typed, before its rule. For a circle -5 is refused,
            // whereas for an ellipse, checked by the case below, it passes and is stored as 5.
            if (!(ValoreRealeRiga(t, row) > 0)) return kMsgMaggioreDiZero;
            break;
        case Limite::kNonZero: {
            // The rule comes first so that the test sees the number that would be stored.
            const double x = ApplicaRegola(v.regola, ValoreRealeRiga(t, row));
            if (x == 0) return kMsgDiversoDaZero;
            break;
        }
        case Limite::kLati:
            // Refusing here leaves only the upper bound of the rule to take effect.
            if (ValoreInteroRiga(t, row) < 3) return kMsgLati;
            break;
        case Limite::kNessuno:
            break;
        }
    }
    return 0;
}

int32_t Scrivi(RecordInput& r) {
    OggettoEspanso& o = r.objectBuilt;
    const TabellaProprieta& t = r.properties.object;
    std::vector<Voce> voci;
    if (!TabellaDelTipo(t, o, voci)) {
        CADFatalError("ModificaOggettoDim");
        return kMsgNonEseguito;
    }
    // UnoScrivi has made this check already; repeating it keeps the object unchanged on refusal
    // for a direct caller of mode 2 as well.
    if (const int32_t refused = Verifica(t, voci); refused != 0) return refused;
    // A frame shown read-only keeps its exact bits.
    const bool placement = (t.rows[0].flags & kRigaSolaLettura) == 0;
    for (int32_t k = 0; k < 3 && placement; ++k)
        WriteReal(o.fissa + kOffOrigine + 8 * k, ValoreRealeRiga(t, k + 1));
    // The frame is rebuilt from the angles only when one of them was changed: an unchanged frame
    // keeps its exact bits.
    double shown[3], typed[3];
    Angoli(o, shown);
    bool changed = false;
    for (int32_t k = 0; k < 3; ++k) {
        typed[k] = ValoreRealeRiga(t, k + 4);
        // The bytes are compared, so a change from 0.0 to -0.0 counts too.
        changed = changed || std::memcmp(&typed[k], &shown[k], sizeof(double)) != 0;
    }
    if (changed && placement) {
        MatriceRotazione frame;
        // All three angles go into the new matrix, even when only one was changed.
        MatRotazZYX(frame, typed[0], typed[1], typed[2]);
        std::memcpy(o.fissa + kOffMatrice, frame.m, sizeof frame.m);
    }
    Azioni azioni;
    for (int32_t k = 0; k < static_cast<int32_t>(voci.size()); ++k) {
        const Voce& v = voci[static_cast<size_t>(k)];
        // Measures, names and values that are only shown stay as the object has them.
        if (v.flags & kRigaSolaLettura) continue;
        ScriviValore(t, kRighePosizione + k + 1, v, o, azioni);
    }
    // These steps follow the loop because they depend on stored values: ModoSfumatura reads the
    // shading type just written, and the surface switches have only been collected so far.
    if (o.tipo == kTipoRiempimento) ModoSfumatura(o);
    if (o.tipo == kTipoTesto) ScriviBlocchi(r.properties, o);
    if (o.tipo == kTipoSuperficie) EseguiAzioni(azioni, o);
    // voci still fits here, because ModoSfumatura only switches between modes 1 and 4, which have
    // the same rows. The bindings are copied back only when the list has an entry for each
    // bindable row.
    if (o.parametri && o.numParametri >= NumeroParametri(o, voci) && t.bindings)
        CopiaLegamiRighe(t.rows, o.parametri, t.bindings, t.rowCount, 2);
    TogliParametriVuoti(o);
    return 0;
}

} // namespace

// Filling returns 0; writing returns 0 or the message id of the refusal.
int32_t ModificaOggettoDim(RecordDocumento& document, RecordInput& record, int32_t mode) {
    if (mode == 1) return Riempi(document, record);
    if (mode == 2) return Scrivi(record);
    return 0;
}

// Changes nothing, so it can run before a write. A table that does not belong to the object's type
// gives kMsgNonEseguito, without the fatal error Scrivi raises for it.
int32_t VerificaOggettoDim(const RecordInput& record) {
    std::vector<Voce> voci;
    if (!TabellaDelTipo(record.properties.object, record.objectBuilt, voci)) return kMsgNonEseguito;
    return Verifica(record.properties.object, voci);
}

int32_t VerificaValoriOggetto(const OggettoEspanso& o) {
    std::vector<Voce> voci;
    // An object without rows, or with a fixed part too short for its type, is passed with 0, since
    // there is nothing to check it against.
    if (!TipoValido(o) || !RigheTipo(o, voci)) return 0;
    // The sizes of the object (radii, semi-axes, sides) as the rows take them back; angles are
    // left to the dialog, whose rule turns a whole turn into none, and a value that is no finite
    // number to the object list's own check, which refuses it when it is stored.
    for (const Voce& v : voci) {
        if (v.fonte != Fonte::kReale || v.limite == Limite::kNessuno || v.unita != kUnitaRigaLunghezza ||
            v.at + 8 > o.dimFissa)
            continue;
        // Here the rule is applied before both limits, unlike in Verifica: a stored circle radius
        // of -5 counts as 5 and passes.
        const double x = ApplicaRegola(v.regola, ReadReal(o.fissa + v.at));
        if (!std::isfinite(x)) continue;
        if (v.limite == Limite::kPositivo && !(x > 0)) return kMsgMaggioreDiZero;
        if (v.limite == Limite::kNonZero && x == 0) return kMsgDiversoDaZero;
    }
    return 0;
}

void ImpostaRigaProprieta(RigaProprieta& row, int32_t descriptionId, int32_t labelId, int32_t unit,
                          int32_t valueKind, int32_t valueBytes, int32_t flags) {
    // valuePosition is not set here; PosizioniValoriRighe has to run once all rows have their
    // sizes.
    row.flags = flags;
    row.labelId = labelId;
    row.descriptionId = descriptionId;
    row.unit = unit;
    row.valueKind = valueKind;
    row.valueBytes = valueBytes;
}

void PosizioniValoriRighe(RigaProprieta* rows, int32_t mode, int32_t rowCount) {
    if (mode != 1 || !rows) return;
    // Rows of 8, 8 and 256 bytes get the positions 1, 9 and 17.
    int32_t position = 1;
    for (int32_t k = 0; k < rowCount; ++k) {
        rows[k].valuePosition = position;
        position += rows[k].valueBytes;
    }
}

void CopiaLegamiRighe(const RigaProprieta* rows, int32_t* parameters, LegameRiga* bindings, int32_t rowCount,
                      int32_t mode) {
    if (!rows || !parameters || !bindings) return;
    // Bindings are kept one per row, while parameter entries are packed for bindable rows only. If
    // rows 1 to 6 and 8 are bindable and row 7 is not, row 8 uses the seventh entry, at parameters
    // + 18. Both directions must see the same flags, or entries would move to other rows.
    int32_t j = 0;
    for (int32_t k = 0; k < rowCount; ++k) {
        if (!Legabile(rows[k])) continue;
        int32_t* entry = parameters + 3 * j++;
        if (mode == 1)
            bindings[k] = {entry[0], entry[1], entry[2]};
        else if (mode == 2)
            entry[0] = bindings[k].variabile, entry[1] = bindings[k].indice1, entry[2] = bindings[k].indice2;
    }
}

void DimensionaTabellaProprieta(TabellaProprieta& table, int32_t rowCount, int32_t valueBytes) {
    const int32_t n = std::max(0, rowCount);
    void* rows = table.rows;
    void* values = table.values;
    void* bindings = table.bindings;
    // The old blocks are freed, not enlarged, so earlier rows, values and bindings are lost and
    // the new ones start at zero.
    Blocco(rows, table.rowsBytes, n * static_cast<int32_t>(sizeof(RigaProprieta)));
    Blocco(values, table.valuesBytes, valueBytes);
    Blocco(bindings, table.bindingsBytes, n * static_cast<int32_t>(sizeof(LegameRiga)));
    table.rows = static_cast<RigaProprieta*>(rows);
    table.values = static_cast<uint8_t*>(values);
    table.bindings = static_cast<LegameRiga*>(bindings);
    // Without a row block the count is 0, so Riga refuses every row.
    table.rowCount = table.rows ? n : 0;
}

void LiberaTabelleProprieta(RecordInput& record) {
    DatiProprieta& p = record.properties;
    LiberaTabella(p.object);
    LiberaTabella(p.element);
    if (p.textBlock1) Deallocate(p.textBlock1);
    if (p.textBlock2) Deallocate(p.textBlock2);
    p.textBlock1Bytes = p.textBlock2Bytes = 0;
    // This address points into the object's variable part and is not owned here, so it is cleared
    // and not freed.
    p.pictureData = nullptr;
}

double ValoreRealeRiga(const TabellaProprieta& table, int32_t k) {
    const uint8_t* at = Valore(table, k, 8);
    double v = 0;
    // A value can start at any byte of the buffer, so it is copied instead of read through a
    // double pointer. A missing row or a slot under 8 bytes gives 0.
    if (at) std::memcpy(&v, at, 8);
    return v;
}

int32_t ValoreInteroRiga(const TabellaProprieta& table, int32_t k) {
    const uint8_t* at = Valore(table, k, 4);
    int32_t v = 0;
    if (at) std::memcpy(&v, at, 4);
    return v;
}

std::u16string ValoreTestoRiga(const TabellaProprieta& table, int32_t k) {
    const RigaProprieta* row = Riga(table, k);
    const uint8_t* at = row ? Valore(table, k, row->valueBytes) : nullptr;
    std::u16string text;
    if (!at) return text;
    // The last character of the slot is never read as text, so 256 bytes give at most 127
    // characters even without a closing zero.
    for (int32_t i = 0; i + 1 < row->valueBytes / 2; ++i) {
        char16_t c;
        std::memcpy(&c, at + 2 * i, 2);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

void ImpostaValoreRealeRiga(TabellaProprieta& table, int32_t k, double value) {
    if (uint8_t* at = Valore(table, k, 8)) std::memcpy(at, &value, 8);
}

void ImpostaValoreInteroRiga(TabellaProprieta& table, int32_t k, int32_t value) {
    if (uint8_t* at = Valore(table, k, 4)) std::memcpy(at, &value, 4);
}

void ImpostaValoreTestoRiga(TabellaProprieta& table, int32_t k, const std::u16string& text) {
    const RigaProprieta* row = Riga(table, k);
    uint8_t* at = row ? Valore(table, k, row->valueBytes) : nullptr;
    // With fewer than 2 bytes the length computed below would be -1 and turn into a huge unsigned
    // number.
    if (!at || row->valueBytes < 2) return;
    std::memset(at, 0, static_cast<size_t>(row->valueBytes));
    const size_t n = platform::WholeCharsPrefix(text, static_cast<size_t>(row->valueBytes / 2 - 1));
    std::memcpy(at, text.data(), 2 * n);
}

std::u16string TestoMultiriga(const RecordInput& record) {
    const DatiProprieta& p = record.properties;
    std::u16string text;
    const std::vector<RigaTesto> lines =
        RigheBlocchiTesto(p.textBlock1, p.textBlock1 ? p.textBlock1Bytes : 0, p.textBlock2,
                          p.textBlock2 ? p.textBlock2Bytes : 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += u"\r\n";
        const size_t start = text.size();
        text.resize(start + static_cast<size_t>(lines[i].caratteri));
        // inizio is a byte offset into the first block, while caratteri counts characters of two
        // bytes.
        std::memcpy(text.data() + start, p.textBlock1 + lines[i].inizio,
                    2 * static_cast<size_t>(lines[i].caratteri));
    }
    // Characters after the last described line are appended, so that editing does not lose them.
    // If that line starts at byte 10 and has 5 characters, 20 bytes are described, and a block of
    // 26 bytes adds 3 characters.
    const int64_t described = lines.empty() ? 0 : lines.back().inizio + 2 * int64_t{lines.back().caratteri};
    // An odd last byte is no whole character and is left out.
    const int64_t held = p.textBlock1 ? p.textBlock1Bytes / 2 * 2 : 0;
    if (described < held) {
        const size_t start = text.size();
        text.resize(start + static_cast<size_t>((held - described) / 2));
        std::memcpy(text.data() + start, p.textBlock1 + described, static_cast<size_t>(held - described));
    }
    return text;
}

void ImpostaTestoMultiriga(RecordInput& record, const std::u16string& text) {
    DatiProprieta& p = record.properties;
    std::vector<uint8_t> characters, table;
    // Both blocks are made from the same text and replaced together, because the second describes
    // where the lines lie in the first.
    BlocchiTesto(text.data(), static_cast<int32_t>(text.size()), characters, table);
    auto copia = [](uint8_t*& target, int32_t& size, const std::vector<uint8_t>& bytes) {
        void* block = target;
        Blocco(block, size, static_cast<int32_t>(bytes.size()));
        target = static_cast<uint8_t*>(block);
        if (target && !bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
    };
    copia(p.textBlock1, p.textBlock1Bytes, characters);
    copia(p.textBlock2, p.textBlock2Bytes, table);
}
