// The management of the section data bases (commands 10091-10093): the list of the elements of a
// chosen library, then the mask that adds the project's first section (bar group, tendons) under a
// name, replaces an element by it or deletes one.
#pragma once

#include <cstdint>

#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/store/error_list.h"

// Operations of the management mask.
inline constexpr int32_t kDataBaseNoOperation = 0;
inline constexpr int32_t kDataBaseAdd = 1;
inline constexpr int32_t kDataBaseReplace = 2;
inline constexpr int32_t kDataBaseDelete = 3;

void GestioneDBE(const int32_t& maskId);
void InputGestioneDBE(const int32_t& maskId, int32_t& confirmed);
void InputGestioneDBE_Mask(MaskDescriptor& descriptor, const int32_t& maskId);
void InputGestioneDBE_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void ControlGestioneDBE(ErrorList& list);

// The current name (64 units) and operation of the management state.
char16_t* DataBaseCurrentName();
int32_t& DataBaseOperation();

// Installs the command and the mask routines of 10091-10093.
void InstallDataBaseMaskRoutines();
