// The default drawing every DXF export starts from: release AC1015 with its classes, root
// dictionary, symbol tables with their default entries, the layer "0" and the model and paper
// space blocks (CDXFFile::CreateTemplate).
#pragma once

#include "plugins/dxf/dxf_records.h"

// Appends the LTYPE table (when missing) and its entries BYBLOCK, BYLAYER and CONTINUOUS.
void AddDefaultLinetypes(TableList& tables);
// The LAYER entry "0" (colour 7, CONTINUOUS) that every drawing has: the blocks stand on it.
void MakeDefaultLayer(CDXF_TableEntry& entry);
