// Straight segments through a list of points appended to a polyline (used by the type changes,
// the picture frame and the exchange reader).
#include <cstring>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/transform.h"
#include "cad/engine/geometry/vector.h"

void PolilineaDaPunti(OggettoEspanso& polilinea, const Vettore3* punti, int32_t chiusura, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t j = i == chiusura ? 1 : i + 1;
        const Vettore3& a = punti[i - 1];
        const Vettore3& b = punti[j - 1];
        double body[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        int32_t header[2] = {kElementoSegmento, 24};
        int32_t position = 0;
        AccessElemPL(polilinea, position, header, body, 12);
    }
}
