// The DXF colour index (ACI) palette: ACI 1 to 255 and RGB colours as 0x00BBGGRR.
#pragma once

#include <cstdint>

// The 0x00BBGGRR colour of ACI 1 to 255; 0 outside that range (callers decide what happens
// there).
int32_t AciToRgb(int32_t aci);

// The ACI whose palette colour is nearest (Euclidean in R, G, B) to rgb; the lowest ACI among
// equally near rows.
int32_t NearestAci(int32_t rgb);
