// Geometric quantities of an object read like variables.
#include "cad/engine/geometry/variable_quantities.h"

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/measures.h"
#include "cad/engine/geometry/object_nodes.h"
#include "cad/engine/geometry/parametric_objects.h"
#include "cad/engine/geometry/tie_placement.h"
#include "cad/engine/geometry/vector.h"

// Works on a temporary expanded copy of the object, brought up to date with its parameters and
// ties before anything is measured.
void ValoreGeometricoOggetto(RecordModulo& module, int32_t code, int32_t quantity, double& value,
                             int32_t& message) {
    value = 0.0;
    message = 0;
    // Codes of 0 or less are not looked up and count as absent. This return comes before the
    // record is created, so it has nothing to release.
    const int32_t pos = code > 0 ? BoxElementFind(module.oggetti, code) : 0;
    if (pos == 0) {
        message = kMessaggioOggettoNonTrovato;
        return;
    }
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, pos, o);
    ParametriOggetto(module, o);
    ApplicaTieOggetto(module, o);
    if (quantity == kGrandezzaNodoX || quantity == kGrandezzaNodoY) {
        Vettore3 p{0, 0, 0};
        int32_t selector = 0, status = 0;
        GetNodeOggetto(o, p, selector, status, kNodoRiferimento);
        value = quantity == kGrandezzaNodoX ? p.x : p.y;
    } else if (quantity >= kGrandezzaLunghezza && quantity <= kGrandezzaArea) {
        // The length is m[0], so the quantity codes from length to area must stay consecutive and
        // in the order in which MisureOggetto fills the array.
        double m[5];
        MisureOggetto(o, m);
        value = m[quantity - kGrandezzaLunghezza];
    } else {
        // No return here: the record still has to be released below.
        message = kMessaggioGrandezzaNonCalcolata;
    }
    TerminateOggetto(o);
}
