// TIFF files for the decoder tests: written by libtiff itself, or laid out byte by byte where a
// test needs a tag left out or a value no writer would store.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace tifftest {

// An image as libtiff's writer takes it: scanlines top row first (16-bit samples in host order).
struct TiffImage {
    uint32_t width = 1, height = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK, bits = 8, samples = 1;
    // Rows are packed and each starts on a new byte. Rows beyond the end of data are written as
    // zeros; for separate planes the planes follow one another.
    std::vector<uint8_t> data;
    std::vector<uint16_t> colormap; // red, green, blue arrays of 2^bits entries each
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 0;      // 0: the writer's default
    uint16_t resolutionUnit = 0;    // 0: no resolution tags
    float xres = 0, yres = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t tileSize = 0;          // not 0: written in tiles of this size
};

// A file that can't be opened gives the same empty result as an empty file.
inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// Writes image through libtiff and returns the file's bytes (empty when the writer failed).
inline std::vector<uint8_t> WriteTiff(const TiffImage& image) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array.
    char path[] = "/tmp/suite-tiff-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    // Only the unique name is needed; TIFFOpen opens the path itself.
    close(fd);
    TIFF* tif = TIFFOpen(path, "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, image.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, image.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, image.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, image.planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, image.compression);
    // Samples beyond the colour ones must be declared as extra: RGB with 4 samples has one, grey
    // with 2 has one, and CMYK with 4 has none.
    const int colourSamples = image.photometric == PHOTOMETRIC_RGB ? 3
                              : image.photometric == PHOTOMETRIC_SEPARATED ? 4 : 1;
    if (image.samples > colourSamples) {
        std::vector<uint16_t> extra(image.samples - colourSamples, EXTRASAMPLE_UNASSALPHA);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(extra.size()), extra.data());
    }
    if (!image.colormap.empty()) {
        // libtiff takes three separate arrays and reads 2^bits entries from each. A 4-bit map of
        // 48 values is passed as pointers to 0, 16 and 32.
        const size_t n = image.colormap.size() / 3;
        TIFFSetField(tif, TIFFTAG_COLORMAP, image.colormap.data(), image.colormap.data() + n,
                     image.colormap.data() + 2 * n);
    }
    // RESUNIT_NONE is 1, not 0, so it still writes the resolution tags.
    if (image.resolutionUnit != 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, image.resolutionUnit);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, image.xres);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, image.yres);
    }
    // After the first failed write the && skips the remaining ones, but the file is still closed
    // and removed below.
    bool ok = true;
    if (image.tileSize != 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, image.tileSize);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, image.tileSize);
        // Tiles get a constant filler and image.data is ignored. TIFF wants tile sides that are
        // multiples of 16; a 32 x 32 image with size 16 takes four tiles.
        std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)), 0x55);
        for (uint32_t y = 0; y < image.height; y += image.tileSize)
            for (uint32_t x = 0; x < image.width; x += image.tileSize)
                ok = ok && TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
    } else {
        if (image.rowsPerStrip != 0) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, image.rowsPerStrip);
        const int planes = image.planar == PLANARCONFIG_SEPARATE ? image.samples : 1;
        // Needs the size, depth and plane tags set above. With separate planes a scanline covers
        // one sample, so 2 RGB pixels take 2 bytes instead of 6.
        const size_t line = static_cast<size_t>(TIFFScanlineSize(tif));
        std::vector<uint8_t> row(line);
        for (int p = 0; p < planes; ++p)
            for (uint32_t y = 0; y < image.height; ++y) {
                // For a 2 x 2 image in three planes, plane 2 row 1 starts at (2 * 2 + 1) * 2 = 10.
                const size_t at = (static_cast<size_t>(p) * image.height + y) * line;
                // A row that data fills only partly must end in zeros, not in leftovers of the row
                // before.
                std::fill(row.begin(), row.end(), 0);
                if (at < image.data.size())
                    std::memcpy(row.data(), image.data.data() + at, std::min(line, image.data.size() - at));
                ok = ok && TIFFWriteScanline(tif, row.data(), y, static_cast<uint16_t>(p)) == 1;
            }
    }
    // Closing writes the directory, so the file can't be read back before this.
    TIFFClose(tif);
    std::vector<uint8_t> bytes = ok ? ReadWholeFile(path) : std::vector<uint8_t>{};
    std::remove(path);
    return bytes;
}

// A little-endian TIFF laid out by hand: one directory with the given tags and one strip holding
// pixels (StripOffsets and StripByteCounts are added).
class TiffBuilder {
public:
    TiffBuilder& Short(uint16_t tag, std::vector<uint16_t> values) {
        Entry e{3, static_cast<uint32_t>(values.size()), {}};
        for (uint16_t v : values) Put16(e.bytes, v);
        entries_[tag] = e;
        return *this;
    }
    TiffBuilder& Long(uint16_t tag, std::vector<uint32_t> values) {
        Entry e{4, static_cast<uint32_t>(values.size()), {}};
        for (uint32_t v : values) Put32(e.bytes, v);
        entries_[tag] = e;
        return *this;
    }
    // One rational is two 32-bit numbers, 8 bytes with a count of 1, so it is stored outside its
    // directory entry.
    TiffBuilder& Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
        Entry e{5, 1, {}};
        Put32(e.bytes, numerator);
        Put32(e.bytes, denominator);
        entries_[tag] = e;
        return *this;
    }
    TiffBuilder& Remove(uint16_t tag) {
        entries_.erase(tag);
        return *this;
    }

    // Lays out the header, the directory, the values too long for their entries, then the pixels.
    // A 1 x 1 grey PlainImage has 6 tags plus the 2 added here: the directory takes 2 + 96 + 4 =
    // 102 bytes and the pixel lands at offset 110.
    std::vector<uint8_t> Build(const std::vector<uint8_t>& pixels) const {
        std::map<uint16_t, Entry> entries = entries_;
        // The 4 placeholder bytes let the entry count and all sizes be settled before the pixel
        // offset is known.
        entries[273] = Entry{4, 1, {0, 0, 0, 0}}; // patched below
        Entry counts{4, 1, {}};
        Put32(counts.bytes, static_cast<uint32_t>(pixels.size()));
        entries[279] = counts;
        const uint32_t ifdSize = 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
        uint32_t extraAt = 8 + ifdSize;
        std::vector<uint8_t> extra;
        for (auto& [tag, e] : entries)
            if (e.bytes.size() > 4) extra.insert(extra.end(), e.bytes.begin(), e.bytes.end());
        const uint32_t pixelsAt = extraAt + static_cast<uint32_t>(extra.size());
        entries[273].bytes.clear();
        Put32(entries[273].bytes, pixelsAt);

        std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
        Put16(out, static_cast<uint16_t>(entries.size()));
        // Walks the entries in the same order as the loop that filled extra, so the offsets given
        // out here match. The map sorts by tag, as TIFF demands of a directory.
        for (auto& [tag, e] : entries) {
            Put16(out, tag);
            Put16(out, e.type);
            Put32(out, e.count);
            // Values of up to 4 bytes sit in the entry itself, padded with zeros behind; longer
            // ones leave an offset there.
            if (e.bytes.size() > 4) {
                Put32(out, extraAt);
                extraAt += static_cast<uint32_t>(e.bytes.size());
            } else {
                std::vector<uint8_t> inline4 = e.bytes;
                inline4.resize(4, 0);
                out.insert(out.end(), inline4.begin(), inline4.end());
            }
        }
        Put32(out, 0);
        out.insert(out.end(), extra.begin(), extra.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }

private:
    // count is the number of values, not bytes.
    struct Entry {
        uint16_t type;
        uint32_t count;
        std::vector<uint8_t> bytes;
    };
    static void Put16(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put32(std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::map<uint16_t, Entry> entries_;
};

// The tags of a plain uncompressed image with one strip; tests add or take away from it.
inline TiffBuilder PlainImage(uint32_t width, uint32_t height, uint16_t photometric, uint16_t bits,
                              uint16_t samples) {
    TiffBuilder b;
    b.Long(256, {width}).Long(257, {height}).Short(262, {photometric}).Short(259, {1}).Short(277, {samples});
    // Bits per sample needs one value per sample; three samples make 6 bytes, which no longer fit
    // in the entry.
    b.Short(258, std::vector<uint16_t>(samples, bits));
    return b;
}

} // namespace tifftest
