// A dimension style brought to the view before a dimension is drawn or measured: its size D in
// drawing units, its line widths dropped where the view would show them below one pixel, its
// colours under the view's colour rule and its text style scaled like any text.
#pragma once

#include <cstdint>

struct RecordStileQuota;

// The style size D of a dimension: factor x the style's size, divided by the view scale unless
// the style keeps its size (its mode bit 1) and the view honours kept sizes (the per-object
// switch of sizes is on). A view record of null reads as scale 1 with the switch off.
double DimensioneStileQuota(const uint8_t* grc, const RecordStileQuota& style, double factor);

// Scales a working copy of a dimension style to the view: the size becomes D, each of the six
// width codes becomes 0 when its width at D is below one pixel (all six when the view draws no
// widths), the seven colour pairs follow the view's colour rule and the text style is scaled
// with the same factor. The factor is the object's own scale (1 for previews).
void ScalaStileQuota(uint8_t* grc, RecordStileQuota& style, double factor);
