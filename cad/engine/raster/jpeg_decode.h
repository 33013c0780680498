// Decoding of JPEG pictures into packed DIBs through libjpeg (interface version 62).
#pragma once

#include <cstdint>

#include "cad/engine/raster/dib.h"

namespace platform {
class CFile;
}

// Decodes the JPEG picture read from file (from its position on, through Read; left open) into an
// 8-bit DIB with a grey ramp (one component), a 24-bit one (three) or a 32-bit one holding the
// four samples in file order, with the JFIF density as resolution. A truncated file is decoded
// as far as its data go (with the library's warning as DIBDecodeMessage()). Null on any library
// error; DIBDecodeMessage() then holds the library's text. The caller owns the block.
ImmagineDIB* JPEGToDIB(platform::CFile& file);

// Reads the header of the JPEG picture in file: 1 with its width and height, 0 when the library
// reports an error (its text in DIBDecodeMessage()).
int32_t JPEGGetSize(platform::CFile& file, int32_t& width, int32_t& height);
