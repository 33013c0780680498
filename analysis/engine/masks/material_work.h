// The material data the material masks and the default routines share: the element being edited,
// the masks' working states, and the document's automatic-data modes and strength classes.
#pragma once

#include <cstdint>

struct MaterialElement;

// The document's material settings, saved with it in this order.
enum MaterialMode : int32_t {
    kAutoSetTermCls = 0,     // 1: concrete conductivity, specific heat and density set automatically
    kAutoSetAggregatiCls,    // concrete strengths: 1 siliceous, 2 calcareous, 0 none
    kAutoSetTipoArm,         // reinforcing steel: 1 hot rolled, 2 cold worked, 0 none
    kAutoSetTipoCav,         // tendon steel: 1 wires and strands, 2 bars, 0 none
    kClasseResCls,           // concrete class 1-17
    kClasseResArm,           // reinforcing-steel class 1-2
    kClasseResCav,           // tendon-steel kind 1-4
    kAutoSetTermAcc,         // 1: structural-steel thermal properties set automatically
    kAutoSetResAcc,          // 1: structural-steel strengths set automatically
    kClasseResAcc,           // structural-steel grade 1-4
    kAutoSetClsAltaRes,      // 1: the strengths of concrete of 70 MPa or more
};

int32_t& MaterialModeValue(MaterialMode mode);

// The material element a material mask edits.
MaterialElement& MatCorrente();
// The automatic-data state of the mask being edited: 0 off, 1 asked for, 2 values set.
int32_t& MatStatoDati();
// 1 while the user asks for a strength class.
int32_t& MatSelClasse();
// Set to 1 before the component and material dialogs.
int32_t& ModoInputSez();
