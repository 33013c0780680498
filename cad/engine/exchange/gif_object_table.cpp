// The object blocks that the import reads, by keyword.
#include "cad/engine/database/object_types.h"
#include "cad/engine/exchange/gif_import.h"
#include "cad/engine/exchange/object_blocks.h"

namespace {

// Turns the object type into a template argument, so that each type gets its own plain function
// with the signature of LettoreOggettoGIF, which a constant table can point to; the document
// parameter is unnamed because this reader needs only the context and the work record.
template <int32_t Tipo>
void Leggi(ContestoGIF& context, RecordDocumento&, OggettoEspanso& object, int32_t& code) {
    code = ImportaGIF_Oggetto(context, Tipo, object);
}

// FILL alone carries 1, which has its block read again in the fourth pass.
constexpr LettoreBloccoGIF kLettori[] = {
    {"POINT", &Leggi<kTipoPunto>, 0},           {"LINE", &Leggi<kTipoRetta>, 0},
    {"QSPLINE", &Leggi<kTipoQSpline>, 0},       {"CSPLINE", &Leggi<kTipoCSpline>, 0},
    {"CIRCLEARC", &Leggi<kTipoArcoCerchio>, 0}, {"ELLIPSEARC", &Leggi<kTipoArcoEllisse>, 0},
    {"RECTANGLE", &Leggi<kTipoRettangolo>, 0},  {"CIRCLE", &Leggi<kTipoCerchio>, 0},
    {"ELLIPSE", &Leggi<kTipoEllisse>, 0},       {"POLYGON", &Leggi<kTipoPoligono>, 0},
    {"POLYLINE", &Leggi<kTipoPolilinea>, 0},    {"DIMENSION", &Leggi<kTipoQuota>, 0},
    {"RTEXT", &Leggi<kTipoScritta>, 0},         {"TTEXT", &Leggi<kTipoTesto>, 0},
    {"OBJ_MODULE", &Leggi<kTipoModulo>, 0},     {"SURFACE", &Leggi<kTipoSuperficie>, 0},
    {"PRISMA", &Leggi<kTipoPrisma>, 0},         {"CILINDRO", &Leggi<kTipoCilindro>, 0},
    {"FILL", &Leggi<kTipoRiempimento>, 1},
};

} // namespace

const LettoreBloccoGIF* LettoriOggettiGIF(int32_t& count) {
    // Taken from the array itself, so a row added to the table is counted without another change.
    count = static_cast<int32_t>(std::size(kLettori));
    // The table has static storage: the pointer stays valid for the whole run and the caller must
    // not free it.
    return kLettori;
}
