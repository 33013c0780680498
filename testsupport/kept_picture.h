// Compares what a raster device context holds with a picture kept under testdata, so that engine
// tests check whole repaints pixel for pixel without seeing the image library.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"

namespace testsupport {

// Empty when the context's pixels (colour only) equal the PNG picture at testdata/<relative>;
// otherwise what differs: the sizes, or the count of differing pixels and the first of them.
// With SUITE_UPDATE_PIXELS set in the environment the picture is written anew and "" returned.
std::string CompareWithKeptPicture(HDC dc, const std::string& relative);

} // namespace testsupport
