/*
 * Shows one polyline element or one dimension point as rows of the element property table, and
 * writes the edited rows back into the object being built. ModificaElementiOggetto picks the
 * handler by object type. In read mode a handler sizes the table, describes the rows and fills in
 * values and parameter bindings; in write mode it works out the same rows again and takes the
 * values back. A write therefore has to follow a read of the same element: the handlers compare
 * only the number of rows, not which element they belong to.
 */
#include "cad/engine/commands/element_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cad/engine/commands/property_rows.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/services/engine_services.h"
#include "platform/core/whole_chars.h"

namespace {

constexpr int32_t kModoLeggi = 1;
constexpr int32_t kModoScrivi = 2;
constexpr int32_t kSpessore = kRigaNonLegabile | kRigaNonNegativa; // the thickness rows

// Room of a table's value buffer beyond 8 bytes a row.
constexpr int32_t kMargineValori = 512;

// ---- polylines -------------------------------------------------------------------------------------

struct RighePunto {
    int32_t caption;
    // Nine places fit the largest element, a cubic with three points of three coordinates; shorter
    // elements leave the rest zero.
    int32_t labels[9];
    int32_t descriptions[9];
};

const RighePunto kSegmento = {11951, {12031, 12032, 12033}, {12034, 12035, 12036}};
const RighePunto kQSpline = {
    11952, {12041, 12042, 12043, 12044, 12045, 12046}, {12047, 12048, 12049, 12050, 12051, 12052}};
const RighePunto kCSpline = {11953,
                             {12061, 12062, 12063, 12064, 12065, 12066, 12067, 12068, 12069},
                             {12070, 12071, 12072, 12073, 12074, 12075, 12076, 12077, 12078}};
const RighePunto kArco = {
    11954, {12147, 12148, 12149, 12150, 12151, 12152}, {12153, 12154, 12155, 12156, 12157, 12158}};

// An unknown kind gives null, on which the polyline handler returns before it touches the table.
const RighePunto* RigheElemento(int32_t kind) {
    switch (kind) {
    case kElementoSegmento:
        return &kSegmento;
    case kElementoQSpline:
        return &kQSpline;
    case kElementoCSpline:
        return &kCSpline;
    case kElementoArco:
        return &kArco;
    default:
        return nullptr;
    }
}

// Gives 0 when the fixed part is missing or too short for the value. The bytes are copied because
// the offset need not be aligned for an int32.
int32_t IntFissa(const OggettoEspanso& o, int32_t offset) {
    int32_t v = 0;
    if (o.fissa && offset + 4 <= o.dimFissa) std::memcpy(&v, o.fissa + offset, 4);
    return v;
}

// The element count kept at offset of the fixed part when n is one of its elements; else the
// fatal error of the routine and 0.
int32_t ElementiValidi(const OggettoEspanso& o, int32_t offset, int32_t n, const char* routine) {
    // Elements are numbered from 1. An unreadable count comes back as 0, so every n is then
    // refused.
    const int32_t count = IntFissa(o, offset);
    if (n >= 1 && n <= count) return count;
    CADFatalError(routine);
    return 0;
}

void SizeTable(TabellaProprieta& table, int32_t rows) {
    DimensionaTabellaProprieta(table, rows, 8 * rows + kMargineValori);
}

// The list of reals holds a thickness pair per element; a shorter list is grown (zero-filled)
// before an element's pair is written.
void ThicknessPair(OggettoEspanso& o, int32_t n, double*& pair, bool grow) {
    pair = nullptr;
    // Element n owns the reals 2n-2 and 2n-1: for n = 3 six reals are needed and the pair is at
    // indices 4 and 5.
    const int32_t needed = 2 * n;
    if (o.numReali < needed && grow) {
        // The block goes through a local void pointer and is stored back, since growing may give a
        // different address.
        void* block = o.reali;
        ExpandMemoryDouble(block, o.dimReali, needed * kDimReale);
        o.reali = static_cast<double*>(block);
        // A capacity that is still too small means the growth failed: the count stays as it was
        // and the caller gets a null pair.
        if (o.dimReali < needed * kDimReale) return;
        // Only the new places are cleared. Growing from 2 reals to 6 zeroes indices 2 to 5 and
        // keeps the pair of the first element.
        std::fill(o.reali + std::max(o.numReali, 0), o.reali + needed, 0.0);
        o.numReali = needed;
    }
    if (o.numReali >= needed && o.reali) pair = o.reali + needed - 2;
}

} // namespace

// Handles element n of a polyline. Both modes first load the element and its parameter entries,
// because the write starts from the stored head and entries and replaces only what the table
// holds.
void ModificaOggettoDim_MOD_EPL(RecordInput& record, int32_t mode, int32_t n) {
    OggettoEspanso& o = record.objectBuilt;
    const int32_t count = ElementiValidi(o, kOffPolilineaNumElementi, n, "ModificaOggettoDim_MOD_EPL");
    if (count == 0) return;
    Vettore3 start{};
    TestaElementoPL head{};
    double body[kMaxRealiElemento] = {};
    PolilineaGetElemKE(o, n, start, head, body);
    const RighePunto* points = RigheElemento(head.tipo);
    if (!points) return;
    const int32_t np = NParElementoEPL(head);
    // Three rows for the start point, np for the element's own parameters and two for the
    // thicknesses: 8 rows when np is 3.
    const int32_t rows = np + 5;
    int32_t entries[3 * kMaxRealiElemento] = {};
    PolilineaParElemento(o, n, entries);
    TabellaProprieta& table = record.properties.element;

    if (mode == kModoLeggi) {
        SizeTable(table, rows);
        // The start point is for display only; write mode begins at row 4 and never reads these
        // rows.
        const int32_t startLabels[3] = {12016, 12017, 12018};
        const int32_t startDescriptions[3] = {12019, 12020, 12021};
        for (int32_t i = 0; i < 3; ++i)
            ImpostaRigaProprieta(table.rows[i], startDescriptions[i], startLabels[i], kUnitaRigaLunghezza,
                                 kVariabileReale, 8, kRigaSolaLettura);
        // The closing element of a closed polyline ends at the first point: its end is not its own.
        const bool closing = o.fissa[kOffPolilineaChiusa] != 0 && n == count;
        // The end point is the last three parameters. With np = 6, parameters 3 to 5 are locked,
        // which are rows 7 to 9, and the first three stay editable.
        for (int32_t i = 0; i < np; ++i) {
            const int32_t flags = closing && i >= np - 3 ? kRigaSolaLettura : 0;
            ImpostaRigaProprieta(table.rows[3 + i], points->descriptions[i], points->labels[i],
                                 kUnitaRigaLunghezza, kVariabileReale, 8, flags);
        }
        ImpostaRigaProprieta(table.rows[np + 3], 11987, 11985, kUnitaRigaLunghezza, kVariabileReale, 8,
                             kSpessore);
        ImpostaRigaProprieta(table.rows[np + 4], 11988, 11986, kUnitaRigaLunghezza, kVariabileReale, 8,
                             kSpessore);
        table.captionId = points->caption;
        // The places of the values depend on the row sizes, so this comes after the last row is
        // described and before the first value is stored.
        PosizioniValoriRighe(table.rows, 1, rows);
        // The value routines number rows from 1 while table.rows counts from 0: value row np + 4
        // is table.rows[np + 3].
        ImpostaValoreRealeRiga(table, 1, start.x);
        ImpostaValoreRealeRiga(table, 2, start.y);
        ImpostaValoreRealeRiga(table, 3, start.z);
        for (int32_t i = 0; i < np; ++i)
            ImpostaValoreRealeRiga(table, 4 + i, body[i]);
        double* pair = nullptr;
        // Reading must not change the object, so a short list is not grown and the missing
        // thicknesses show as 0.
        ThicknessPair(o, n, pair, false);
        ImpostaValoreRealeRiga(table, np + 4, pair ? pair[0] : 0.0);
        ImpostaValoreRealeRiga(table, np + 5, pair ? pair[1] : 0.0);
        CopiaLegamiRighe(table.rows, entries, table.bindings, rows, 1);
        return;
    }
    // A table with a different number of rows was laid out for another kind of element; its values
    // would land in the wrong parameters, so nothing is written.
    if (mode != kModoScrivi || table.rowCount != rows) return;
    for (int32_t i = 0; i < np; ++i)
        body[i] = ValoreRealeRiga(table, 4 + i);
    double* pair = nullptr;
    ThicknessPair(o, n, pair, true);
    // When the list could not be grown the thicknesses are dropped, but the geometry and bindings
    // are still written.
    if (pair) {
        pair[0] = ValoreRealeRiga(table, np + 4);
        pair[1] = ValoreRealeRiga(table, np + 5);
    }
    CopiaLegamiRighe(table.rows, entries, table.bindings, rows, 2);
    // The element's entries are taken out and put back with it, so that they stay in step.
    AccessParEPL(o, n, entries, kParElimina);
    // A separate variable is handed to the element access, so n still names the element when its
    // entries are put back.
    int32_t position = n;
    AccessElemPL(o, position, &head, body, kAccessoSostituisci);
    AccessParEPL(o, n, entries, kParInserisci);
}

// ---- dimensions ------------------------------------------------------------------------------------

namespace {

constexpr int32_t kOffQuotaTipo = 120;
constexpr int32_t kOffCaratteriElemento = 9;
// The text follows five 8-byte reals, fields 0 to 4 of the body, hence byte 40.
constexpr int32_t kOffTestoElemento = 40;
constexpr int32_t kRigheQuotaMassime = 7;
// Six reals and one 128-byte text need 176 bytes, which fits in this size.
constexpr int32_t kValoriQuota = 184;
constexpr int32_t kByteTestoQuota = 128;
// 128 bytes are 64 UTF-16 units; one is kept for the closing zero.
constexpr int32_t kCaratteriTestoQuota = 63;
constexpr int32_t kParametriPosa = 6;
constexpr int32_t kParametriPunto = 3;

// The order matters: the fields from kCampoX to kCampoRot, less kCampoX, are the body's real
// indices 0 to 4. A new field put between them would shift what is read.
enum Campo { kCampoQuota, kCampoX, kCampoY, kCampoDT, kCampoDN, kCampoRot, kCampoTesto };

struct RigaQuota {
    Campo campo;
    int32_t label;
    int32_t description;
    int32_t unit;
    int32_t flags;
};

// Fields are 8 bytes apart, so field 3 starts at byte 24. Copying avoids reading a double through
// a byte pointer.
double RealeCorpo(const uint8_t* body, int32_t field) {
    double v = 0;
    std::memcpy(&v, body + 8 * field, 8);
    return v;
}

void ScriviCorpo(uint8_t* body, int32_t field, double v) {
    std::memcpy(body + 8 * field, &v, 8);
}

// For these kinds body field 0 is a radius and field 1 an angle, instead of x and y.
bool Angolare(int32_t kind) {
    return kind == 20 || kind == 80;
}

// The rows of point t of a dimension of kind with u points, in the order shown.
int32_t RigheQuota(int32_t kind, int32_t t, int32_t u, RigaQuota* rows, int32_t& caption) {
    int32_t n = 0;
    // Appends without a bounds check: the caller's array must have room for the seven rows of the
    // longest layout, three of position and four of text.
    auto add = [&](Campo campo, int32_t label, int32_t description, int32_t unit, int32_t flags) {
        rows[n++] = {campo, label, description, unit, flags};
    };
    caption = 11962; // "Punto quota"
    bool text = true;
    switch (kind) {
    case 10:
        // The first point has no point before it to measure from, so it gets neither a Quota row
        // nor text rows, just its two coordinates.
        if (t == 1) {
            caption = 11961;
            add(kCampoX, 12169, 12176, kUnitaRigaLunghezza, 0);
            add(kCampoY, 12170, 12175, kUnitaRigaLunghezza, 0);
            text = false;
        } else {
            add(kCampoQuota, 12165, 12166, kUnitaRigaLunghezza, kRigaSolaLettura);
            add(kCampoX, 12169, 12177, kUnitaRigaLunghezza, 0);
            add(kCampoY, 12170, 12178, kUnitaRigaLunghezza, 0);
        }
        break;
    case 20:
        if (t == 1) {
            caption = 11961;
            add(kCampoX, 12183, 12187, kUnitaRigaLunghezza, kRigaPositiva);
            add(kCampoY, 12184, 12188, kUnitaRigaAngolo, 0);
            text = false;
        } else {
            add(kCampoQuota, 12165, 12166, kUnitaRigaAngolo, kRigaSolaLettura);
            add(kCampoX, 12185, 12189, kUnitaRigaLunghezza, kRigaPositiva);
            add(kCampoY, 12186, 12190, kUnitaRigaAngolo, 0);
        }
        break;
    case 30:
    case 70:
        add(kCampoQuota, 12165, 12166, kUnitaRigaLunghezza, kRigaSolaLettura);
        add(kCampoX, 12169, 12177, kUnitaRigaLunghezza, 0);
        add(kCampoY, 12170, 12178, kUnitaRigaLunghezza, 0);
        break;
    case 40:
    case 50:
    case 60: {
        // The first point of a radius or diameter dimension is the knee of its leader, drawn on the
        // x axis at its XR: its YR is shown and kept, with its binding, and not taken.
        const int32_t knee = kind != 60 && t == 1 ? kRigaSolaLettura | kRigaLegameTenuto : 0;
        add(kCampoX, 12169, 12177, kUnitaRigaLunghezza, 0);
        add(kCampoY, 12170, 12178, kUnitaRigaLunghezza, knee);
        // These kinds have a single text, shown with the last point: that point has 6 rows and the
        // earlier ones 2.
        text = t == u;
        break;
    }
    case 80:
        add(kCampoQuota, 12165, 12166, kUnitaRigaAngolo, kRigaSolaLettura);
        add(kCampoX, 12185, 12189, kUnitaRigaLunghezza, 0);
        add(kCampoY, 12186, 12190, kUnitaRigaAngolo, 0);
        break;
    default:
        // No rows for an unknown kind; the caller then leaves table and object alone.
        return 0;
    }
    if (text) {
        // Offsets and rotation of the text cannot be bound to parameters, whereas the text row
        // below can.
        add(kCampoDT, 12171, 12179, kUnitaRigaLunghezza, kRigaNonLegabile);
        add(kCampoDN, 12172, 12180, kUnitaRigaLunghezza, kRigaNonLegabile);
        add(kCampoRot, 12173, 12181, kUnitaRigaAngolo, kRigaNonLegabile);
        if (kind == 60)
            add(kCampoTesto, 12191, 12192, kUnitaRigaNumero, 0);
        else
            add(kCampoTesto, 12174, 12182, kUnitaRigaNumero, 0);
    }
    return n;
}

// The value of the "Quota" row: the step from the point before (kinds 10 and 20) or the point's
// own coordinate (the base-line and coordinate kinds).
double ValoreQuota(OggettoEspanso& o, int32_t kind, int32_t t, const uint8_t* body) {
    // The measured quantity is the angle in field 1 for angular kinds and the coordinate in field
    // 0 for the others.
    const int32_t field = Angolare(kind) ? 1 : 0;
    const double own = RealeCorpo(body, field);
    if (kind != 10 && kind != 20) return own;
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t before[kDimCorpoElementoQuota] = {};
    int32_t position = t - 1;
    // t is at least 2 here, since the first point of kinds 10 and 20 has no Quota row. A point at
    // 120 after one at 75 shows 45.
    AccessElemQU(o, position, head, before, kAccessoLeggi);
    return own - RealeCorpo(before, field);
}

} // namespace

// Handles point t of a dimension. The head and body are read whole, the editable fields are
// changed in these copies, and the point is replaced at the end, so anything without an editable
// row keeps its stored value.
void ModificaOggettoDim_MOD_EQU(RecordInput& record, int32_t mode, int32_t t) {
    OggettoEspanso& o = record.objectBuilt;
    const int32_t count = ElementiValidi(o, kOffQuotaNumElementi, t, "ModificaOggettoDim_MOD_EQU");
    if (count == 0) return;
    const int32_t kind = o.fissa[kOffQuotaTipo];
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    int32_t position = t;
    AccessElemQU(o, position, head, body, kAccessoLeggi);
    RigaQuota shown[kRigheQuotaMassime];
    int32_t caption = 0;
    const int32_t rows = RigheQuota(kind, t, count, shown, caption);
    if (rows == 0) return;
    // The point's three parameter entries follow the dimension's six placement entries.
    const int32_t first = kParametriPosa + kParametriPunto * (t - 1);
    int32_t* entries =
        o.parametri && o.numParametri >= first + kParametriPunto ? o.parametri + 3 * first : nullptr;
    int32_t noEntries[3 * kParametriPunto] = {};
    TabellaProprieta& table = record.properties.element;

    if (mode == kModoLeggi) {
        // The table is sized for the longest layout whatever the kind, and the real number of rows
        // is set afterwards.
        DimensionaTabellaProprieta(table, kRigheQuotaMassime, kValoriQuota);
        table.rowCount = rows;
        for (int32_t i = 0; i < rows; ++i) {
            const RigaQuota& r = shown[i];
            const bool text = r.campo == kCampoTesto;
            ImpostaRigaProprieta(table.rows[i], r.description, r.label, r.unit,
                                 text ? kVariabileTesto : kVariabileReale, text ? kByteTestoQuota : 8,
                                 r.flags);
        }
        table.captionId = caption;
        PosizioniValoriRighe(table.rows, 1, rows);
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t k = i + 1;
            switch (shown[i].campo) {
            case kCampoQuota:
                ImpostaValoreRealeRiga(table, k, ValoreQuota(o, kind, t, body));
                break;
            case kCampoTesto: {
                // The stored length is one byte and could claim up to 255 units; the limit keeps
                // the copy inside the text field.
                const int32_t length = std::min<int32_t>(head[kOffCaratteriElemento], kCaratteriTestoQuota);
                std::u16string text(static_cast<size_t>(length), u'\0');
                std::memcpy(text.data(), body + kOffTestoElemento, 2 * static_cast<size_t>(length));
                // Ends the text at its first zero unit, in case the stored length counts units
                // beyond it.
                text.resize(std::char_traits<char16_t>::length(text.c_str()));
                ImpostaValoreTestoRiga(table, k, text);
                break;
            }
            default:
                // The row's field gives the body index directly: kCampoDN less kCampoX is 3.
                ImpostaValoreRealeRiga(table, k, RealeCorpo(body, shown[i].campo - kCampoX));
                break;
            }
        }
        CopiaLegamiRighe(table.rows, entries ? entries : noEntries, table.bindings, rows, 1);
        return;
    }
    if (mode != kModoScrivi || table.rowCount != rows) return;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t k = i + 1;
        const double v = ValoreRealeRiga(table, k);
        // Locked rows are never taken back. This keeps the computed Quota out of the body and
        // preserves the stored YR of a leader's knee.
        if (shown[i].flags & kRigaSolaLettura) continue;
        switch (shown[i].campo) {
        case kCampoQuota:
            break;
        case kCampoX:
            // An angular point keeps its radius unless the new one is positive.
            if (!Angolare(kind) || v > 0) ScriviCorpo(body, 0, v);
            break;
        case kCampoY:
            ScriviCorpo(body, 1, Angolare(kind) ? NormalizzaAngoloSegno(v, 0) : v);
            break;
        case kCampoDT:
            ScriviCorpo(body, 2, v);
            break;
        case kCampoDN:
            ScriviCorpo(body, 3, v);
            break;
        case kCampoRot:
            // Whole turns are dropped and the sign is kept: a turn and a quarter becomes a
            // quarter, and the same backwards becomes minus a quarter.
            ScriviCorpo(body, 4, std::fmod(v, kDuePi));
            break;
        case kCampoTesto: {
            const std::u16string text = ValoreTestoRiga(table, k);
            const size_t length = platform::WholeCharsPrefix(text, kCaratteriTestoQuota);
            // The whole field is cleared first, so a shorter text leaves no tail of the old one
            // and is followed by a zero. The length byte in the head has to change along with it.
            std::memset(body + kOffTestoElemento, 0, kByteTestoQuota);
            std::memcpy(body + kOffTestoElemento, text.data(), 2 * length);
            head[kOffCaratteriElemento] = static_cast<uint8_t>(length);
            break;
        }
        }
    }
    CopiaLegamiRighe(table.rows, entries ? entries : noEntries, table.bindings, rows, 2);
    // Set again because the variable was already passed to the read above, which may have altered
    // it.
    position = t;
    AccessElemQU(o, position, head, body, kAccessoSostituisci);
}

// Object types other than polylines and dimensions have no element rows; for them the call does
// nothing.
void ModificaElementiOggetto(RecordInput& record, int32_t n, int32_t mode) {
    switch (record.objectBuilt.tipo) {
    case kTipoPolilinea:
        return ModificaOggettoDim_MOD_EPL(record, mode, n);
    case kTipoQuota:
        return ModificaOggettoDim_MOD_EQU(record, mode, n);
    default:
        return;
    }
}
