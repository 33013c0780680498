// Hatch and shade patterns of one boundary of a fill. A hatch covers the area with families of
// parallel lines; a shade covers it with small square cells whose colour changes across the area.
// The fill drawer calls these once per boundary after it has selected the boundary's clip region,
// so lines and cells may overrun the boundary; in the touch test no region is made and the lines
// are tested as they are. ParametriTratteggio also serves the exchange export.
#pragma once

#include <cstddef>
#include <cstdint>

struct MatriceRotazione;
struct OggettoEspanso;
struct RecordModulo;
struct Vettore3;

// Hatch families of a fill style, and the values ParametriTratteggio gives for each of them:
// family origin x, y; period vector x, y; line direction angle; width (fs times the style scale);
// dash unit (fc times the style scale).
inline constexpr int32_t kFamiglieFill = 32;
inline constexpr int32_t kValoriFamiglia = 7;
using ParametriFamiglie = double[kFamiglieFill][kValoriFamiglia];

// TipoShade: how a channel of a shade cell follows its offset (dx, dy) from the fill origin.
inline constexpr int32_t kShadeLineare = 1;           // base + vx dx + vy dy
inline constexpr int32_t kShadeLineareSimmetrico = 2; // base + vx |dx| + vy |dy|
inline constexpr int32_t kShadePolare = 3;            // base + vx r + vy a, a in 0..2pi
inline constexpr int32_t kShadePolareSimmetrico = 4;  // base + vx r + vy |a|, a in -pi..pi

// The shade data of a fill (56 bytes of its fixed part): the kind, then the red, green and blue
// gradient vectors, colour steps on the 0-255 scale per unit of length along the fill's axes (for
// the polar kinds per unit of distance and per radian).
#pragma pack(push, 1)
struct DatiShadeFill {
    int32_t tipo;
    int32_t riservato;
    double rosso[2];
    double verde[2];
    double blu[2];
};
#pragma pack(pop)
static_assert(sizeof(DatiShadeFill) == 56);
static_assert(offsetof(DatiShadeFill, rosso) == 8 && offsetof(DatiShadeFill, blu) == 40);

// Whether the fill's fixed part is whole, its mode data included: everything the fill drawers
// read from it lies there.
bool FillLeggibile(const OggettoEspanso& fill);


// For each hatch family in use, its seven values in the frame of origin and axes (the axes as
// columns); the slots of families not in use are left as they are. A fill without a whole fill
// style leaves every slot as it is.
void ParametriTratteggio(const OggettoEspanso& fill, ParametriFamiglie& parameters, const Vettore3& origin,
                         const MatriceRotazione& axes);

// Draws (or under the touch purpose tests) the hatch lines of boundary (1-based) of the fill into
// the module's view record. The pen state, the pick box and the colours are left as they were;
// the dash phase, colpito and stop keep what the lines left.
void DrawFillTratteggio(RecordModulo& module, OggettoEspanso& fill, int32_t boundary);

// Draws the colour shade of boundary (1-based) of the fill as small cells, each in its own colour
// from the pen colour and the fill's shade data; both colours of the view record are put back.
void DrawFillShade(RecordModulo& module, OggettoEspanso& fill, int32_t boundary);
