// A free-standing view record over a 200 x 200 white back buffer, with one world unit per pixel
// and the world origin at the lower-left pixel, so world (x, y) lands on pixel (x, 199 - y).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/vector.h"
#include "cad/engine/render/box_corners.h"
#include "platform/gdi/gdi.h"

namespace rendertest {

inline constexpr int32_t kSide = 200;
inline constexpr double kPixel = 0.0254 / 96;

template <typename T> T Field(const uint8_t* grc, int32_t at) {
    T v;
    std::memcpy(&v, grc + at, sizeof v);
    return v;
}
template <typename T> void SetField(uint8_t* grc, int32_t at, T v) {
    std::memcpy(grc + at, &v, sizeof v);
}
inline int32_t Stored(int32_t offset) {
    return kGRCStoredOffset + offset;
}

// The window record of view operation 1.
struct Finestra {
    int32_t handle, technology, width, height;
    double pixelX, pixelY;
};

inline void SetWindow(uint8_t* grc, int32_t width, int32_t height, double pixel = kPixel) {
    const Finestra window{7, DT_RASDISPLAY, width, height, pixel, pixel};
    SetVistaGRC(grc, &window, 1);
}

inline BoxQuattroAngoli MakeBox(double x1, double y1, double x2, double y2) {
    return BoxQuattroAngoli{{{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}}};
}

class Canvas : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateGRC(grc);
        ASSERT_NE(grc, nullptr);
        dc = CreateRasterDC(kSide, kSide);
        ASSERT_NE(dc, 0u);
        SetDeviceGRC(grc, dc, 0);
        SetWindow(grc, kSide, kSide);
        const double origin[3] = {0.0, 0.0, kPixel};
        SetVistaGRC(grc, origin, 11);
    }
    void TearDown() override {
        DeleteDC(dc);
        TerminateGRC(grc);
    }
    COLORREF Pixel(int32_t x, int32_t y) const { return GetPixel(dc, x, y); }
    // Pixels of the buffer that are not white.
    int32_t Inked() const {
        int32_t count = 0;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++count;
        return count;
    }
    void SetBox(int32_t at, const BoxQuattroAngoli& box) { std::memcpy(grc + at, &box, sizeof box); }
    void SetScopo(int32_t scopo) { SetField<int32_t>(grc, kGRCScopo, scopo); }

    uint8_t* grc = nullptr;
    HDC dc = 0;
};

} // namespace rendertest
