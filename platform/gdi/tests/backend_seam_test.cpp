// A device context hands its drawing, in device pixels and with its state, to whatever backend it
// was made over: a printer or metafile backend needs nothing else.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/device_backend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/raster_dc.h"

namespace backend_seam_test {

namespace {

// Checks what a device context passes to its backend, using one that draws nothing and notes each
// line and polygon call. The test sets pen, raster operation, fill mode and origin through the
// ordinary drawing functions, draws one line and one pair of rings, then compares the notes with
// the expected device points and state. Each note copies its values, so it can be read after the
// drawing call has returned.
struct Call {
    std::vector<POINT> points;
    std::vector<int32_t> counts;
    COLORREF pen;
    int32_t rop;
    int32_t fillMode;
};

class RecordingBackend : public gdi::DeviceBackend {
  public:
    explicit RecordingBackend(std::vector<Call>& calls) : calls_(calls) {}
    // Every capability but TECHNOLOGY is 100, so the surface counts as 100 by 100 pixels.
    int32_t DeviceCaps(int32_t index) const override { return index == TECHNOLOGY ? DT_METAFILE : 100; }
    void Polyline(const gdi::DcState& state, const POINT* points, int32_t n) override {
        calls_.push_back(Call{{points, points + n}, {n}, state.pen->colour, state.rop2, state.polyFillMode});
    }
    void PolyPolygon(const gdi::DcState& state, const POINT* points, const int32_t* counts,
                     int32_t rings) override {
        // The rings lie one after the other in points, so the sum of their counts is the number of
        // points to copy.
        int32_t total = 0;
        for (int32_t i = 0; i < rings; ++i)
            total += counts[i];
        calls_.push_back(Call{{points, points + total},
                              {counts, counts + rings},
                              state.pen->colour,
                              state.rop2,
                              state.polyFillMode});
    }
    COLORREF SetPixel(const gdi::DcState&, int32_t, int32_t, COLORREF colour) override { return colour; }
    COLORREF GetPixel(const gdi::DcState&, int32_t, int32_t) const override { return 0; }
    bool PatBlt(const gdi::DcState&, int32_t, int32_t, int32_t, int32_t, DWORD) override { return true; }
    bool BitBlt(const gdi::DcState&, int32_t, int32_t, int32_t, int32_t, const QImage&, int32_t, int32_t,
                DWORD) override {
        return true;
    }
    const QImage* Surface(const gdi::DcState&) const override { return nullptr; }

  private:
    // Owned by the test: the context owns the backend, so the notes must live outside it and
    // outlast it.
    std::vector<Call>& calls_;
};

TEST(BackendSeam, DrawingReachesTheBackendInDevicePixelsWithTheContextState) {
    std::vector<Call> calls;
    const HDC dc = gdi::CreateDcOverBackend(std::make_unique<RecordingBackend>(calls), false);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
    const HPEN pen = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    SetPolyFillMode(dc, WINDING);
    // Moves x only, by 10: a point that arrived unconverted would show in x, while y stays as
    // given.
    SetViewportOrgEx(dc, 10, 0, nullptr);

    MoveToEx(dc, 0, 0, nullptr);
    // MoveToEx leaves no note; the line arrives as one Polyline of two points, (10, 0) and (15,
    // 6).
    LineTo(dc, 5, 6);
    const POINT rings[6] = {{0, 0}, {4, 0}, {4, 4}, {1, 1}, {2, 1}, {2, 2}};
    const int32_t counts[2] = {3, 3};
    PolyPolygon(dc, rings, counts, 2);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].points.size(), 2u);
    EXPECT_EQ(calls[0].points[0].x, 10);
    EXPECT_EQ(calls[0].points[1].x, 15);
    EXPECT_EQ(calls[0].points[1].y, 6);
    EXPECT_EQ(calls[0].pen, RGB(1, 2, 3));
    EXPECT_EQ(calls[0].rop, R2_XORPEN);
    EXPECT_EQ(calls[1].counts, (std::vector<int32_t>{3, 3}));
    // The last point of the second ring, (2, 2), moved by 10: the conversion covers all rings, not
    // just the first.
    EXPECT_EQ(calls[1].points[5].x, 12);
    EXPECT_EQ(calls[1].fillMode, WINDING);
    // A context without a picture has nothing to copy from.
    const HDC raster = CreateRasterDC(10, 10);
    EXPECT_FALSE(BitBlt(raster, 0, 0, 5, 5, dc, 0, 0, SRCCOPY));
    DeleteDC(raster);
    // The pen is still selected into dc, so the context is deleted before it.
    DeleteDC(dc);
    DeleteObject(pen);
}

} // namespace

} // namespace backend_seam_test
