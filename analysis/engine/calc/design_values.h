// The design values at the ultimate limit state of one component's material, written into the
// design slots of its property block from the characteristic values, the partial factor and the
// document's stress-strain law of the material family. Called on working copies of the component
// records before every calculation; the stored packets are never changed.
#pragma once

#include <cstdint>

// The messages of a law code that this version does not know (the same as the law mask's check).
inline constexpr int32_t kMessageConcreteLaw = 14081;
inline constexpr int32_t kMessageStructuralSteelLaw = 14082;
inline constexpr int32_t kMessageReinforcingSteelLaw = 14083;
inline constexpr int32_t kMessageTendonLaw = 14084;

// block is the address of the property block (byte 268 of the material element). err is 0 when
// the design slots are written; 1 when the document's law code of the family is unknown (a file
// can carry any code): the error message of the family is shown and the seven design slots are
// cleared, so that nothing computed from them looks valid.
void GetMatClsSLU(void* block, int32_t& err);
void GetMatAccSLU(void* block, int32_t& err);
void GetMatArmSLU(void* block, int32_t& err);
void GetMatCavSLU(void* block, int32_t& err);
