// The raster backend (internal to platform/gdi): draws into a 32-bit QImage without antialiasing,
// pixel by pixel through the binary raster operations, clipped to the surface and the clip
// region. A back-buffer context owns its image; a memory context draws into its selected bitmap.
#pragma once

#include <memory>

#include "platform/gdi/device_backend.h"

namespace gdi {

class RasterBackend : public DeviceBackend {
  public:
    // A back buffer of its own (white) when width and height are positive; otherwise the surface
    // is the bitmap selected into the context (memory contexts).
    RasterBackend(int32_t width, int32_t height, int32_t dpi);

    int32_t DeviceCaps(int32_t index) const override;
    void Polyline(const DcState& state, const POINT* points, int32_t n) override;
    void PolyPolygon(const DcState& state, const POINT* points, const int32_t* counts,
                     int32_t rings) override;
    COLORREF SetPixel(const DcState& state, int32_t x, int32_t y, COLORREF colour) override;
    COLORREF GetPixel(const DcState& state, int32_t x, int32_t y) const override;
    bool PatBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop) override;
    bool BitBlt(const DcState& state, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& source,
                int32_t sx, int32_t sy, DWORD rop) override;
    const QImage* Surface(const DcState& state) const override;
    bool OpenDirectWords(const DcState& state, COLORREF point, DirectWords& words) override;
    void DirectWordsSet(const DcState& state, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) override;

    // The owned back buffer (nullptr for memory contexts).
    QImage* BackBuffer() { return ownsImage_ ? &image_ : nullptr; }
    bool Resize(int32_t width, int32_t height);
    // The pixels of the back buffer changed since the last call, then forgotten.
    QRect TakeDirty();

  private:
    QImage* Target(const DcState& state);
    // The memory hint of the back buffer from its size and words.
    void HintBackBuffer();
    // Keeps the words a drawing found (a shared buffer is copied when written) in the hint when
    // they are the back buffer's.
    void KeepHint(const QImage* image, const uint32_t* bits) {
        if (image == &image_) memoryHint.bits = reinterpret_cast<const unsigned char*>(bits);
    }
    QRect* DirtyOf(const QImage* image);

    QImage image_;
    QRect dirty_;
    bool ownsImage_;
    int32_t dpi_;
};

} // namespace gdi
