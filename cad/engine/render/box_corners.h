// A box of four corners in the order lower-left, lower-right, upper-right, upper-left, the form
// of the view record's view, repaint and pick boxes.
#pragma once

#include "cad/engine/geometry/vector.h"

struct BoxQuattroAngoli {
    Vettore3 angolo[4];
};
static_assert(sizeof(BoxQuattroAngoli) == 96);
