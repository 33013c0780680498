// A point style brought to the view before a point symbol is drawn or written: its size in
// drawing units and its line width dropped where the view would show it below one pixel, and the
// pen state the symbol is drawn with.
#pragma once

#include <cstdint>

struct RecordStilePunto;

// Scales a working copy of a point style: dm becomes factor x dm, divided by the view scale
// unless the style keeps its size (MD bit value 1) and the view honours kept sizes; FS becomes 0
// when the view draws no widths or the width FS x dm x 0.0005 shows below one pixel. The factor
// is the object's own scale (1 for previews).
void ScalaStilePunto(uint8_t* grc, RecordStilePunto& style, double factor);
// Loads the pen state for a point symbol: continuous, filled outlines, round caps, mitre joins,
// width FS x dm x 0.0005.
void StileLineaPunto(uint8_t* grc, const RecordStilePunto& style);
