// The material masks by material type: concrete (10083), structural steel (10084), generic
// resisting material (10085, a grid of six stress-strain points), reinforcing steel (10086) and
// tendon steel (10087). Each edits the material element in MatCorrente: its name, description,
// strength-class choice, automatic data and the values at ambient temperature that the
// document's stress-strain law of the family needs.
#pragma once

#include <cstdint>
#include <vector>

struct ErrorList;
struct MaskDescriptor;
struct MaterialElement;

inline constexpr int32_t kMaterialConcrete = 10083;
inline constexpr int32_t kMaterialSteel = 10084;
inline constexpr int32_t kMaterialGeneric = 10085;
inline constexpr int32_t kMaterialBars = 10086;
inline constexpr int32_t kMaterialTendons = 10087;

// key non-zero: a cleared descriptor with key as mask id and key; key 0: the descriptor is
// rebuilt in place for its own key (its value buffer kept). The read-only state follows the
// class choice and the automatic data.
void InputMATCls_Mask(MaskDescriptor& descriptor, const int32_t& key);
void InputMATAcc_Mask(MaskDescriptor& descriptor, const int32_t& key);
void InputMATArm_Mask(MaskDescriptor& descriptor, const int32_t& key);
void InputMATCav_Mask(MaskDescriptor& descriptor, const int32_t& key);
// Always a cleared descriptor with key as mask id and key.
void InputMATGen_Mask(MaskDescriptor& descriptor, const int32_t& key);

// Direction 1: MatCorrente into the value buffer; any other: the buffer into MatCorrente (the
// bytes the mask does not show are kept), then the class list or the automatic data when asked.
void InputMATCls_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputMATAcc_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputMATGen_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputMATArm_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputMATCav_Memory(MaskDescriptor& descriptor, const int32_t& direction);

// The findings of one material element of the type; a safety factor below 1 is a warning box.
void ControlMATCls(ErrorList& list, const MaterialElement& element);
void ControlMATAcc(ErrorList& list, const MaterialElement& element);
void ControlMATGen(ErrorList& list, const MaterialElement& element);
void ControlMATArm(ErrorList& list, const MaterialElement& element);
void ControlMATCav(ErrorList& list, const MaterialElement& element);

// The descriptor routine, exchange and check of a material type (10083-10087).
struct MaterialTypeRoutines {
    void (*build)(MaskDescriptor&, const int32_t&);
    void (*exchange)(MaskDescriptor&, const int32_t&);
    void (*check)(ErrorList&, const MaterialElement&);
};
// nullptr for another type.
const MaterialTypeRoutines* FindMaterialType(int32_t typeMask);

// A real a material mask of the type shows: its row (1-6 in the generic material's grid, else 0),
// the label of its column (0 in the grid, named then by name) and its byte in the element.
struct MaterialValue {
    int32_t row;
    int32_t label;
    const char16_t* name;
    int32_t byte;
};
// Empty for another type.
std::vector<MaterialValue> MaterialValues(int32_t typeMask);

// Plugs the five types into the mask checks.
void InstallMaterialTypeMaskRoutines();
