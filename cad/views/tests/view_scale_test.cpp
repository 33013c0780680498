/*
 * Checks what SetViewDeviceScale writes into a fresh view record, with and without a window and
 * with unequal horizontal and vertical factors.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <cstring>

#include "cad/engine/database/view_record.h"
#include "cad/views/view_scale.h"
#include "platform/core/pointer_ids.h"
#include "platform/gdi/gdi.h"

namespace view_scale_test {

namespace {

template <class T> T Field(const uint8_t* grc, int32_t at) {
    T v;
    // Copying the bytes avoids reading a T through a pointer that may not be aligned for it.
    std::memcpy(&v, grc + at, sizeof v);
    return v;
}

TEST(SetViewDeviceScale, GivesTheViewRecordTheWindowAndThePaperSizeOfOnePixel) {
    struct Case {
        bool withView;
        double scaleH, scaleV;
    };
    const Case cases[] = {{true, 1.0, 1.0}, {false, 1.25, 0.8}};
    for (const Case& c : cases) {
        uint8_t* grc = nullptr;
        CreateGRC(grc);
        const HDC dc = CreateRasterDC(961, 481, 96);
        QWidget view;
        SetViewDeviceScale(c.withView ? &view : nullptr, QRect(0, 0, 400, 300), grc, dc, c.scaleH, c.scaleV);
        EXPECT_EQ(Field<int32_t>(grc, kGRCFinestra),
                  c.withView ? static_cast<int32_t>(platform::PointerId(&view)) : 0);
        EXPECT_EQ(Field<int32_t>(grc, kGRCTecnologia), GetDeviceCaps(dc, TECHNOLOGY));
        // 961 pixels at 96 dpi are 254 mm: 960 steps of 254/960 mm.
        EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCPixelX), c.scaleH * 0.254 / 960);
        // The vertical size comes from the device in whole millimetres and is spread over 481 - 1
        // = 480 steps.
        EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCPixelY),
                         c.scaleV * 0.001 * GetDeviceCaps(dc, VERTSIZE) / 480);
        // A 400-pixel width spans 399 steps: at factor 1 that is 399 * 0.254 / 960 = 0.10556875 m.
        EXPECT_DOUBLE_EQ(Field<double>(grc, kGRCCartaX), 399 * c.scaleH * 0.254 / 960);
        DeleteDC(dc);
        TerminateGRC(grc);
    }
}

} // namespace

} // namespace view_scale_test
