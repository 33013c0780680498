// The boundary of the base section: the kind of each of its edges (grid mask 10034, packet 4001)
// and the thermal values of the hot, second hot and cold faces with the initial temperature (record
// form 10020, RecordDOC::boundaryThermal).
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;

inline constexpr int32_t kMaskBoundary = 10034;
inline constexpr int32_t kMaskBoundaryThermal = 10020;

// Shows mask 10034; confirmed 1 after OK (the packet then holds one kind per edge), 0 after
// Annulla, which leaves the packet exactly as it was.
void InputFrontiera(int32_t& confirmed);
// The descriptor of mask 10034 for the current base section (one row per edge).
void InputFrontiera_Mask(MaskDescriptor& descriptor);
// Edge kinds and vertices into the value buffer; the direction is not read.
void InputFrontiera_MemoryToMask(MaskDescriptor& descriptor, const int32_t& direction);
// Packet 4001 from the value buffer, one entry (kind + 100) per row; the direction is not read.
void InputFrontiera_MaskToMemory(MaskDescriptor& descriptor, const int32_t& direction);
// 1 as MemoryToMask, 2 as MaskToMemory, any other direction does nothing.
void InputFrontiera_Memory(MaskDescriptor& descriptor, const int32_t& direction);
// 14262 when the packet is empty or does not hold one entry per edge; 14011 per wrong entry.
// Under the headings of the mask, withdrawn when nothing follows them.
void ControlFrontiera(ErrorList& list);

// Shows mask 10020; confirmed 1 after OK. Without a base section it shows 11002 and does nothing.
void InputPTFro(int32_t& confirmed);
// Clears the descriptor and builds mask 10020.
void InputPTFro_MaskInit(MaskDescriptor& descriptor);
// Key non-zero: clears the descriptor and builds it with the key as mask id; key 0: rebuilds the
// fields of the descriptor as it is (value buffer kept) for the current data.
void InputPTFro_Mask(MaskDescriptor& descriptor, const int32_t& key);
// Direction 1 RecordDOC into the value buffer, any other value back; with the automatic-data flag
// at 1 both end by setting the defaults.
void InputPTFro_Memory(MaskDescriptor& descriptor, const int32_t& direction);
// 14012-14016 for coefficients, temperatures and ratio out of range, under the mask's headings.
void ControlPTFro(ErrorList& list);

// Plugs the exchange, rebuild and checks into the mask checks and the commands 10020 and 10034
// into the data menu.
void InstallBoundaryMaskRoutines();
