// Stand-ins for the temperature, shear and domain drawings until their own files replace this one:
// the files of those drawings hold their frame, module and layer only.
#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/drawing_section.h"

void SezioneMappaColori() {}
void SezioneTemperature() {}
void SezioneStaffe() {}
void DisegnoDominio2D() {}
void DisegnoDominio3D() {}
