// The materials command (10100): the material mask of every component with a resisting
// material, one after the other (10101-10110 sections, 10111-10112 bar groups, 10113 tendons),
// each built by the mask of its material type.
#pragma once

#include <cstdint>

struct MaskDescriptor;

// result 1 when the user left the last mask with "&Fine", 0 on cancel (every material then as on
// entry) or when there is no geometric section.
void InputMAT(int32_t& result);
// The component of the descriptor's key through MatCorrente into the value buffer, and back. The
// component's packet is changed in place; a mask id outside 10101-10113 is fatal.
void InputMAT_MemoryToMask(MaskDescriptor& descriptor);
void InputMAT_MaskToMemory(MaskDescriptor& descriptor);
