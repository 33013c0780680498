// The engine side of the rebar masks (17026) and the tendon masks (17027): the working copies of a
// bar group's and the tendon group's arrangement, the exchange of their header, list and field
// pages, and their checks.
#pragma once

#include <cstdint>

struct ErrorList;
struct MaskDescriptor;
struct SezArmElement;
struct SezCavElement;

inline constexpr int32_t kMaskSezArm = 17026;
inline constexpr int32_t kMaskSezCav = 17027;
inline constexpr int32_t kArrangementHeaderBytes = 182;
inline constexpr int32_t kMaxBars = 100;
inline constexpr int32_t kMaxTendons = 80;

// The bars (tendons) of an arrangement by fields made anew from its fields, as storing the field
// page makes them: a field that would pass the limit is left out.
void GeneraCampiArmature(SezArmElement& element);
void GeneraCampiCavi(SezCavElement& element);

SezArmElement& ElemSezArm();
SezCavElement& ElemSezCav();

// Direction 1 memory to mask, 2 mask to memory; the descriptor's key chooses the page (0 header,
// 2001/3001 the list, 2002/3002 the fields). Storing fields regenerates the bars or tendons.
void InputSezArm_Memory(MaskDescriptor& descriptor, const int32_t& direction);
void InputSezCav_Memory(MaskDescriptor& descriptor, const int32_t& direction);
// The checks of the header (key 0) or of the second page; every finding is an error.
void ControlSezArm(ErrorList& list, const SezArmElement& element, const int32_t& key);
void ControlSezCav(ErrorList& list, const SezCavElement& element, const int32_t& key);
// Warnings for bars (18450) and tendons (18451) of zero area, by row of the list or field table:
// they carry nothing, so an analysis runs as if they were not there.
void ControlSezArmAree(ErrorList& list, const SezArmElement& element);
void ControlSezCavAree(ErrorList& list, const SezCavElement& element);

// Plugs the exchange and the checks of both masks into the mask checks.
void InstallArrangementMaskRoutines();
