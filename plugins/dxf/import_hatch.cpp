// DXF hatches as native FILL objects.
#include "plugins/dxf/import_converter.h"

void EntityConverter::Hatch(CDXF_ENTITY& entity) {
    CountUnsupported(entity.name.Text());
}
