#include "cad/engine/raster/tiff_decode.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <tiffio.h>

#include "cad/engine/raster/dib_message.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"

namespace {

constexpr uint16_t kWhiteIsZero = 0;
constexpr uint16_t kBlackIsZero = 1;
constexpr uint16_t kRGB = 2;
constexpr uint16_t kPalette = 3;
constexpr uint16_t kSeparated = 5;

constexpr uint16_t kUnitNone = 1;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;
constexpr int32_t kUnitlessPelsPerMeter = 2835; // 72 dots per inch
constexpr double kInchesPerMetre = 39.37008;

// libtiff's own buffers for one image stay below this; our strip buffer and DIB have their own limit.
constexpr tmsize_t kLibraryAllocationLimit = tmsize_t{1} << 30;

// --- client procedures over the file object ---

platform::CFile& FileOf(thandle_t handle) { return *static_cast<platform::CFile*>(handle); }

tmsize_t TIFFReadFileProc(thandle_t handle, void* buffer, tmsize_t size) {
    const int64_t got = FileOf(handle).Read(buffer, size);
    return got < 0 ? 0 : got;
}

// Pictures are only read: nothing is ever written through this procedure.
tmsize_t TIFFWriteFileProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t TIFFSeekFileProc(thandle_t handle, toff_t offset, int whence) {
    const auto from = whence == SEEK_CUR   ? platform::CFile::current
                      : whence == SEEK_END ? platform::CFile::end
                                           : platform::CFile::begin;
    const int64_t at = FileOf(handle).Seek(static_cast<int64_t>(offset), from);
    return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}

int TIFFCloseFileProc(thandle_t) { return 0; } // the caller owns the file

toff_t TIFFSizeFileProc(thandle_t handle) {
    const int64_t length = FileOf(handle).GetLength();
    return length < 0 ? 0 : static_cast<toff_t>(length);
}

int TIFFMapFileProc(thandle_t, void**, toff_t*) { return 0; }
void TIFFUnmapFileProc(thandle_t, void*, toff_t) {}

// --- messages: kept for the caller, never printed ---

int KeepError(TIFF*, void*, const char* module, const char* format, va_list args) {
    DIBKeepDecodeMessage(true, module, format, args);
    return 1;
}

int KeepWarning(TIFF*, void*, const char* module, const char* format, va_list args) {
    DIBKeepDecodeMessage(false, module, format, args);
    return 1;
}

void KeepGlobalError(const char* module, const char* format, va_list args) {
    DIBKeepDecodeMessage(true, module, format, args);
}

void KeepGlobalWarning(const char* module, const char* format, va_list args) {
    DIBKeepDecodeMessage(false, module, format, args);
}

// While alive, the process-wide handlers (used by library paths that have no image at hand) keep
// the messages too; the previous handlers come back afterwards.
class GlobalHandlers {
public:
    GlobalHandlers()
        : error_(TIFFSetErrorHandler(KeepGlobalError)), errorExt_(TIFFSetErrorHandlerExt(nullptr)),
          warning_(TIFFSetWarningHandler(KeepGlobalWarning)), warningExt_(TIFFSetWarningHandlerExt(nullptr)) {}
    ~GlobalHandlers() {
        TIFFSetErrorHandler(error_);
        TIFFSetErrorHandlerExt(errorExt_);
        TIFFSetWarningHandler(warning_);
        TIFFSetWarningHandlerExt(warningExt_);
    }
    GlobalHandlers(const GlobalHandlers&) = delete;
    GlobalHandlers& operator=(const GlobalHandlers&) = delete;

private:
    TIFFErrorHandler error_;
    TIFFErrorHandlerExt errorExt_;
    TIFFErrorHandler warning_;
    TIFFErrorHandlerExt warningExt_;
};

// Owns what a decoding holds, so every way out releases it.
struct Decoding {
    TIFF* image = nullptr;
    void* strip = nullptr;
    ImmagineDIB* dib = nullptr;
    ~Decoding() {
        platform::ReleaseBlock(strip);
        platform::ReleaseBlock(dib);
        if (image) TIFFClose(image);
    }
    ImmagineDIB* Release() {
        ImmagineDIB* done = dib;
        dib = nullptr;
        return done;
    }
};

// What the row conversion needs to know of the image.
struct Layout {
    uint16_t photometric = 0;
    uint16_t bits = 0;          // per sample
    uint16_t samples = 1;       // per pixel
    int64_t width = 0;
    const uint8_t* map[3] = {}; // palette: red, green, blue as 8-bit values
};

// Sample s (counted over the whole row) of bits bits, the most significant bit first.
uint32_t PackedSample(const uint8_t* row, int64_t s, uint16_t bits) {
    if (bits == 8) return row[s];
    if (bits == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * s, 2); // libtiff delivers 16-bit samples in the host's order
        return v;
    }
    const int64_t bit = s * bits;
    const uint32_t byte = row[bit >> 3];
    const int shift = 8 - static_cast<int>(bit & 7) - bits;
    return (byte >> shift) & ((1u << bits) - 1);
}

// A grey sample as an 8-bit level where black is zero.
uint8_t GreyLevel(uint32_t sample, uint16_t bits, uint16_t photometric) {
    uint32_t v = 0;
    switch (bits) {
    case 2: v = sample * 85; break;
    case 4: v = sample * 16; break;
    case 8: v = sample; break;
    default: v = sample >> 8; break; // 16
    }
    if (photometric == kWhiteIsZero) v = 255 - v;
    return static_cast<uint8_t>(v);
}

uint8_t InkToColour(uint8_t ink, uint8_t black) {
    const double x = ink / 255.0, k = black / 255.0;
    return static_cast<uint8_t>(std::floor(255.0 * (1.0 - (x * (1.0 - k) + k)) + 0.5));
}

// Converts one scanline into a DIB row (blue, green, red for 24 bits).
void ConvertRow(const Layout& l, const uint8_t* in, int64_t inSize, uint8_t* out, int64_t outSize) {
    if (l.bits == 1 && (l.photometric == kWhiteIsZero || l.photometric == kBlackIsZero)) {
        std::memcpy(out, in, static_cast<size_t>(inSize < outSize ? inSize : outSize));
        return;
    }
    for (int64_t i = 0; i < l.width; ++i) {
        uint8_t* px = out + 3 * i;
        const int64_t s = i * l.samples;
        switch (l.photometric) {
        case kWhiteIsZero:
        case kBlackIsZero:
            px[0] = px[1] = px[2] = GreyLevel(PackedSample(in, s, l.bits), l.bits, l.photometric);
            break;
        case kRGB:
            px[0] = static_cast<uint8_t>(PackedSample(in, s + 2, l.bits) >> (l.bits - 8));
            px[1] = static_cast<uint8_t>(PackedSample(in, s + 1, l.bits) >> (l.bits - 8));
            px[2] = static_cast<uint8_t>(PackedSample(in, s, l.bits) >> (l.bits - 8));
            break;
        case kPalette: {
            const uint32_t index = PackedSample(in, s, l.bits);
            px[0] = l.map[2][index];
            px[1] = l.map[1][index];
            px[2] = l.map[0][index];
            break;
        }
        default: { // separated: cyan, magenta, yellow, black
            const uint8_t* ink = in + s;
            px[0] = InkToColour(ink[2], ink[3]);
            px[1] = InkToColour(ink[1], ink[3]);
            px[2] = InkToColour(ink[0], ink[3]);
            break;
        }
        }
    }
}

// The DIB depth for an image, or 0 when its kind is not handled; why goes to the message.
uint16_t ChooseDepth(uint16_t photometric, uint16_t bits, uint16_t samples, uint16_t planar) {
    if (samples > 1 && planar == PLANARCONFIG_SEPARATE) {
        DIBKeepDecodeText(true, "TIFFToDIB: images with separate sample planes are not supported");
        return 0;
    }
    bool handled = false;
    uint16_t depth = 24;
    switch (photometric) {
    case kWhiteIsZero:
    case kBlackIsZero:
        if (bits == 1 && samples == 1) depth = 1;
        handled = (bits == 1 && samples == 1) || bits == 2 || bits == 4 || bits == 8 || bits == 16;
        break;
    case kRGB: handled = samples >= 3 && (bits == 8 || bits == 16); break;
    case kPalette: handled = samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8); break;
    case kSeparated: handled = samples >= 4 && bits == 8; break;
    default:
        DIBKeepDecodeText(true, "TIFFToDIB: photometric interpretation not supported");
        return 0;
    }
    if (!handled) {
        DIBKeepDecodeText(true, "TIFFToDIB: bits per sample not supported for this kind of image");
        return 0;
    }
    return depth;
}

// A resolution in pixels per metre as a 32-bit field; 0 when it does not fit.
int32_t PelsPerMeter(double value) {
    if (!(value >= 0.0 && value < static_cast<double>(std::numeric_limits<int32_t>::max()))) return 0;
    return static_cast<int32_t>(value);
}

void SetResolution(TIFF* image, ImmagineDIB* dib) {
    uint16_t unit = 0;
    float x = 0.0f, y = 0.0f;
    if (!TIFFGetField(image, TIFFTAG_RESOLUTIONUNIT, &unit)) unit = 0;
    if (!TIFFGetField(image, TIFFTAG_XRESOLUTION, &x)) x = 0.0f;
    if (!TIFFGetField(image, TIFFTAG_YRESOLUTION, &y)) y = 0.0f;
    double factor = 1.0;
    if (unit == kUnitNone) {
        dib->xPelsPerMeter = dib->yPelsPerMeter = kUnitlessPelsPerMeter;
        return;
    }
    if (unit == kUnitInch) factor = kInchesPerMetre;
    else if (unit == kUnitCentimetre) factor = 100.0;
    dib->xPelsPerMeter = PelsPerMeter(x * factor);
    dib->yPelsPerMeter = PelsPerMeter(y * factor);
}

void SetBilevelColours(ImmagineDIB* dib, uint16_t photometric) {
    auto* table = reinterpret_cast<uint8_t*>(dib) + kDIBInfoHeaderSize;
    uint8_t* white = photometric == kBlackIsZero ? table + 4 : table;
    white[0] = white[1] = white[2] = 255;
}

// The palette as 8-bit values. Entries are 16-bit with 65535 for full intensity, but some writers
// store 8-bit values there: a map with no entry above 255 is taken as such.
bool ReadPalette(TIFF* image, uint16_t bits, uint8_t (&map)[3][256]) {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(image, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
        DIBKeepDecodeText(true, "TIFFToDIB: palette image without a colour map");
        return false;
    }
    const uint16_t* arrays[3] = {red, green, blue};
    const int entries = 1 << bits;
    bool wide = false;
    for (const uint16_t* a : arrays)
        for (int i = 0; i < entries; ++i) wide = wide || a[i] > 255;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < entries; ++i)
            map[c][i] = static_cast<uint8_t>(wide ? arrays[c][i] >> 8 : arrays[c][i]);
    return true;
}

TIFF* OpenImage(platform::CFile& file) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, KeepWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibraryAllocationLimit);
    TIFF* image = TIFFClientOpenExt("TIFFName", "r", &file, TIFFReadFileProc, TIFFWriteFileProc,
                                    TIFFSeekFileProc, TIFFCloseFileProc, TIFFSizeFileProc, TIFFMapFileProc,
                                    TIFFUnmapFileProc, options);
    TIFFOpenOptionsFree(options);
    return image;
}

} // namespace

ImmagineDIB* TIFFToDIB(platform::CFile& file) {
    DIBClearDecodeMessage();
    GlobalHandlers handlers;
    Decoding d;
    // Offsets in a TIFF file count from its first byte, the header included.
    if (file.Seek(0, platform::CFile::begin) != 0) {
        DIBKeepDecodeText(true, "TIFFToDIB: cannot read the file");
        return nullptr;
    }
    d.image = OpenImage(file);
    if (!d.image) return nullptr;

    uint32_t width = 0, length = 0, rowsPerStrip = 0;
    uint16_t bits = 0, photometric = 0, samples = 1, planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(d.image, TIFFTAG_IMAGEWIDTH, &width)) width = 0;
    if (!TIFFGetField(d.image, TIFFTAG_IMAGELENGTH, &length)) length = 0;
    TIFFGetFieldDefaulted(d.image, TIFFTAG_BITSPERSAMPLE, &bits); // absent: 1 bit
    if (!TIFFGetField(d.image, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0;
    TIFFGetFieldDefaulted(d.image, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(d.image, TIFFTAG_PLANARCONFIG, &planar);
    // The library's own value: absent means one strip, and it may have cut one big strip in rows.
    if (!TIFFGetFieldDefaulted(d.image, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip)) rowsPerStrip = length;
    if (rowsPerStrip == 0 || rowsPerStrip > length) rowsPerStrip = length;

    if (width < 1 || length < 1 || width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        DIBKeepDecodeText(true, "TIFFToDIB: image size out of range");
        return nullptr;
    }
    const uint16_t depth = ChooseDepth(photometric, bits, samples, planar);
    if (depth == 0) return nullptr;

    Layout layout;
    layout.photometric = photometric;
    layout.bits = bits;
    layout.samples = samples;
    layout.width = width;
    const int64_t scanline = TIFFScanlineSize64(d.image);
    // Every sample the conversion reads must lie inside the scanline.
    const int64_t rowBits = static_cast<int64_t>(width) * samples * bits;
    if (scanline <= 0 || scanline < (rowBits + 7) / 8) {
        DIBKeepDecodeText(true, "TIFFToDIB: scanline size out of range");
        return nullptr;
    }
    const int64_t rowSize = DIBRowSize(width, depth);
    if (rowSize > kDIBMaxBlockSize / length) {
        DIBKeepDecodeText(true, "TIFFToDIB: image too large");
        return nullptr;
    }
    const int64_t stripSize = TIFFStripSize64(d.image);
    if (stripSize < scanline || stripSize > kDIBMaxBlockSize) {
        DIBKeepDecodeText(true, "TIFFToDIB: strip size out of range");
        return nullptr;
    }

    uint8_t map[3][256] = {};
    if (photometric == kPalette) {
        if (!ReadPalette(d.image, bits, map)) return nullptr;
        for (int c = 0; c < 3; ++c) layout.map[c] = map[c];
    }

    int64_t realSize = 0;
    d.strip = platform::AllocateZeroed(stripSize, realSize);
    d.dib = DIBCreate(static_cast<int32_t>(width), static_cast<int32_t>(length), depth);
    if (!d.strip || !d.dib) {
        DIBKeepDecodeText(true, "TIFFToDIB: not enough memory");
        return nullptr;
    }
    SetResolution(d.image, d.dib);
    if (depth == 1) SetBilevelColours(d.dib, photometric);

    uint8_t* rows = DIBGetBits(d.dib);
    const auto* strip = static_cast<const uint8_t*>(d.strip);
    for (uint32_t t = 0; t < length; t += rowsPerStrip) {
        const uint32_t count = rowsPerStrip < length - t ? rowsPerStrip : length - t;
        const int64_t wanted = static_cast<int64_t>(count) * scanline;
        const tmsize_t got = TIFFReadEncodedStrip(d.image, TIFFComputeStrip(d.image, t, 0), d.strip,
                                                  wanted < stripSize ? wanted : stripSize);
        if (got < 0) return nullptr;
        const int64_t complete = got / scanline; // a short strip leaves its missing rows blank
        for (int64_t k = 0; k < complete && k < count; ++k) {
            uint8_t* out = rows + (static_cast<int64_t>(length) - 1 - t - k) * rowSize;
            ConvertRow(layout, strip + k * scanline, scanline, out, rowSize);
        }
    }
    return d.Release();
}
