// How results are shown and printed and what the document is called: the display options of the
// domain results (mask 10241) and of the bars' drawing (10242), the document name (17511) and the
// print selection (17514, the nine print flags of RecordGV). Each returns 1 after OK and 0 after
// Annulla, which leaves the values as they were.
#pragma once

#include <cstdint>

struct MaskDescriptor;

inline constexpr int32_t kMaskDomainResults = 10241;
inline constexpr int32_t kMaskBarDrawing = 10242;
inline constexpr int32_t kMaskDocumentName = 17511;
inline constexpr int32_t kMaskPrintSelection = 17514;

void InputOPZ(const int32_t& code, int32_t& result);
// Clears the descriptor and builds mask 10241 or 10242; another id is fatal.
void InputOPZ_Mask(MaskDescriptor& descriptor, const int32_t& maskId);
// Direction 1 RecordDOC into the value buffer, any other value back.
void InputOPZ_Memory(MaskDescriptor& descriptor, const int32_t& direction);

void InputNDOC(int32_t& result);
void InputNDOC_Mask(MaskDescriptor& descriptor);

// Shows the print selection with the flags of what has not been computed (or has no bars or
// tendons) cleared and locked; 1 lets the print go on.
void InputStampa(int32_t& result);
void InputStampa_Mask(MaskDescriptor& descriptor);

// Plugs the commands 10241, 10242 and 17511 into the data menu and the print selection into the
// print command.
void InstallDisplayPrintMaskRoutines();
