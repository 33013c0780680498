// The check of the whole project before an analysis, one group of masks at a time: 1 the section
// components (geometry, bars, tendons, boundary, relations between the sections), 2 the mesh,
// 3 the thermal data, 4 the static data, 5 the shear options. The messages of a group are shown
// as one list titled "CONTROLLO DATI", with a heading above the messages of each section or topic.
#pragma once

#include <cstdint>

inline constexpr int32_t kCheckComponents = 1;
inline constexpr int32_t kCheckMesh = 2;
inline constexpr int32_t kCheckThermal = 3;
inline constexpr int32_t kCheckStatic = 4;
inline constexpr int32_t kCheckShear = 5;

// refused = 1 when the shown list holds an error (warnings are shown and let the analysis go on).
// An unknown group checks nothing and gives 0. The mesh group also computes the mesh grid.
void ControlloDati(const int32_t& group, int32_t& refused);

// The check of a project as it opens, whatever opens it (a document, an FdS text with PXR's own
// block, or an FdS text merged into the project): the values of every table the analyses read
// (thermal and static tables of the sections, static tables of the bars and tendons, the thermal
// values of the boundary) by the checks of their masks. A value no mask would take (a density or a
// strength ratio of 0, a temperature below absolute zero, left by a damaged file) is shown in the
// list of "CONTROLLO DATI"; the project stays open, to be mended in its masks. Tables not filled
// in yet are left to the analysis's check, but for the sections of an FdS text that has no block
// of their thermal tables (sectionsWithoutThermal, bit s-1 for section s; an older layout has no
// such block): those tables never came from the file, and are told as the thermal analysis would
// tell them.
// Values whose damage no mask could show are also mended here, each told in the same list: a unit
// whose factor its dialog would refuse takes the unit a new project starts from, and a real that is
// not a number is named by its row (or its name in a form) and set as where it is set: in the action
// lists (N-Mx-My axial forces, reference action, verification and shear actions), the document's
// forms (mesh size, exposure time, shear parameters), the section, bar and tendon grids (vertices,
// shape parameters, positions, areas and field values; an outline or the bars of fields are made
// anew from them), the components' material masks, the initial strains, the sections' thermal
// forms (emission, air convection and radiation, free water) and the shear verification's data it
// is set to 0, a blank cell; a thermal value of the boundary takes the
// value AUTO SET DATI of its mask gives, and the concrete and cube-to-cylinder factors, which no form
// sets, those of a new project.
void ControlOpenedProject(uint32_t sectionsWithoutThermal);
