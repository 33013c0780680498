// Decoding of TIFF pictures into packed DIBs through libtiff.
#pragma once

#include "cad/engine/raster/dib.h"

namespace platform {
class CFile;
}

// Decodes the first image of the TIFF file in file (read from its start through Read, Seek and
// GetLength; left open) into a 24-bit DIB, or a 1-bit DIB for a bilevel image, with the file's
// resolution. Null when the file cannot be read or its kind is not handled; DIBDecodeMessage()
// then tells why. The caller owns the block.
ImmagineDIB* TIFFToDIB(platform::CFile& file);
