// A fill style brought to the view before a fill is drawn or written: its pattern size in drawing
// units and the line widths of its hatch families dropped where the view would show them below
// one pixel.
#pragma once

#include <cstdint>

struct RecordStileTratteggio;

// Scales a working copy of a fill style. With a = 1 when the style keeps its size in paper units
// (MD bit value 1) and the view honours kept sizes, else the view scale, the pattern size dm
// becomes factor x dm / a. Each family in use gets the width a x fs / c (c likewise from the
// family's own paper-unit bit), or 0 when the view draws no widths or dm x that width shows
// below one pixel; a dash factor fc that is not above 0 becomes 1. The factor is the object's own
// scale (1 for previews).
void ScalaStileFill(uint8_t* grc, RecordStileTratteggio& style, double factor);
