// Stand-ins for the domain drawings until their own files replace this one: the files of those
// drawings hold their frame, module and layer only.
#include "analysis/engine/output/drawing_export.h"

void DisegnoDominio3D() {}
