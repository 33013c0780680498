// The message an image library gave while decoding a picture into a DIB. The libraries never
// print or end the program: their errors and warnings are kept here for the caller to show.
#pragma once

#include <cstdarg>

// The message of the last TIFFToDIB, JPEGToDIB or JPEGGetSize call: its first error, or when
// none came its first warning; "" when the call gave neither.
const char* DIBDecodeMessage();

// For the decoders: forget the message at the start of a call, and keep one (printf format).
// An error replaces a kept warning but not a kept error; a warning is kept only when nothing is.
void DIBClearDecodeMessage();
void DIBKeepDecodeMessage(bool error, const char* module, const char* format, va_list args);
void DIBKeepDecodeText(bool error, const char* text);
