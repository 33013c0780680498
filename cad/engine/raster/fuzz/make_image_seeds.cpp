// Writes the seed pictures of the TIFF and JPEG fuzzers: one small file of every kind the
// decoders accept (every photometric interpretation and sample size, the compressions the
// library reads, several strips, resolution units; baseline, progressive, subsampled,
// restart-marked, optimised and arithmetic JPEGs in grey, colour and CMYK). Built and run by
// scripts/make-image-seeds: make_image_seeds <folder> writes <folder>/tiff and <folder>/jpeg.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/engine/raster/tests/jpeg_fixture.h"
#include "cad/engine/raster/tests/tiff_fixture.h"

namespace {

// Ends the program with status 1 on empty bytes, a failed open or a short write, so a picture that
// could not be encoded stops the run instead of silently missing from the seeds.
void Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "make_image_seeds: nothing written for %s\n", path.c_str());
        std::exit(1);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::exit(1);
    std::fclose(file);
}

// Bytes that vary along and across the rows, so that every compressor has something to do.
std::vector<uint8_t> Pattern(size_t count) {
    // The bytes depend on the index alone, so each run gives the same input. Values wrap at 256: i
    // = 6 gives 222, while i = 7 gives 259 + 11 = 270, stored as 14.
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + (i / 7) * 11);
    return bytes;
}

// One TIFF to write: main copies the fields unchanged into a tifftest::TiffImage, and name becomes
// the file name without its extension. A resolutionUnit of 0 is not the same as RESUNIT_NONE,
// which is 1.
struct TiffSeed {
    const char* name;
    uint16_t photometric, bits, samples, compression;
    uint32_t rowsPerStrip;
    uint16_t resolutionUnit;
};

// At 1 bit a row of 12 pixels fills one and a half bytes, so the bilevel rows also exercise the
// padding at the end of a row.
constexpr uint32_t kWidth = 12, kHeight = 8;

// Names must stay unique, since a repeated one would overwrite the earlier file. Against the
// height of 8, a rowsPerStrip of 3 asks for strips of 3, 3 and 2 rows, and 5 for strips of 5 and
// 3; the JPEG-compressed rows ask for 8, the height of one JPEG block.
constexpr TiffSeed kTiffSeeds[] = {
    {"white-is-zero-1", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_NONE, 0, 0},
    {"black-is-zero-1", PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE, 0, RESUNIT_INCH},
    {"bilevel-fax3", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3, 0, 0},
    {"bilevel-fax4", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, 0, 0},
    {"bilevel-rle", PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTRLE, 0, 0},
    {"grey-2", PHOTOMETRIC_MINISBLACK, 2, 1, COMPRESSION_NONE, 0, 0},
    {"grey-4", PHOTOMETRIC_MINISWHITE, 4, 1, COMPRESSION_NONE, 0, RESUNIT_CENTIMETER},
    {"grey-8", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_NONE, 0, RESUNIT_NONE},
    {"grey-16", PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_NONE, 0, 0},
    {"grey-8-alpha", PHOTOMETRIC_MINISBLACK, 8, 2, COMPRESSION_NONE, 0, 0},
    {"grey-8-lzw", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW, 3, 0},
    {"grey-8-packbits", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_PACKBITS, 0, 0},
    {"grey-8-deflate", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE, 0, 0},
    {"grey-8-jpeg", PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_JPEG, 8, 0},
    {"rgb-8", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE, 2, RESUNIT_INCH},
    {"rgb-8-alpha", PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE, 0, 0},
    {"rgb-16", PHOTOMETRIC_RGB, 16, 3, COMPRESSION_NONE, 0, 0},
    {"rgb-8-lzw", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 0, 0},
    {"rgb-8-packbits", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_PACKBITS, 4, 0},
    {"rgb-8-deflate", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE, 0, 0},
    {"rgb-8-jpeg", PHOTOMETRIC_RGB, 8, 3, COMPRESSION_JPEG, 8, 0},
    {"palette-1", PHOTOMETRIC_PALETTE, 1, 1, COMPRESSION_NONE, 0, 0},
    {"palette-2", PHOTOMETRIC_PALETTE, 2, 1, COMPRESSION_NONE, 0, 0},
    {"palette-4", PHOTOMETRIC_PALETTE, 4, 1, COMPRESSION_PACKBITS, 0, 0},
    {"palette-8", PHOTOMETRIC_PALETTE, 8, 1, COMPRESSION_LZW, 0, 0},
    {"cmyk-8", PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_NONE, 0, 0},
    {"cmyk-8-deflate", PHOTOMETRIC_SEPARATED, 8, 4, COMPRESSION_ADOBE_DEFLATE, 5, 0},
};

// One JPEG to write. components has to agree with space (1 for grey, 3 for RGB, 4 for CMYK and
// YCCK), because it also sizes the sample buffer that main fills.
struct JpegSeed {
    const char* name;
    J_COLOR_SPACE space;
    int components;
    bool progressive, arithmetic, optimizeTables;
    int lumaSampling;
    unsigned restartRows;
    uint8_t densityUnit;
};

// Arithmetic coding appears both with and without progressive mode, and a lumaSampling of 2
// appears in baseline, progressive and arithmetic rows.
constexpr JpegSeed kJpegSeeds[] = {
    {"grey", JCS_GRAYSCALE, 1, false, false, false, 1, 0, 0},
    {"grey-progressive", JCS_GRAYSCALE, 1, true, false, false, 1, 0, 1},
    {"rgb", JCS_RGB, 3, false, false, false, 1, 0, 1},
    {"rgb-subsampled", JCS_RGB, 3, false, false, false, 2, 0, 2},
    {"rgb-progressive", JCS_RGB, 3, true, false, false, 2, 0, 0},
    {"rgb-restart", JCS_RGB, 3, false, false, false, 1, 1, 0},
    {"rgb-optimised", JCS_RGB, 3, false, false, true, 1, 0, 0},
    {"rgb-arithmetic", JCS_RGB, 3, false, true, false, 2, 0, 0},
    {"rgb-progressive-arithmetic", JCS_RGB, 3, true, true, false, 1, 0, 0},
    {"cmyk", JCS_CMYK, 4, false, false, false, 1, 0, 0},
    {"ycck", JCS_YCCK, 4, false, false, false, 1, 0, 0},
};

} // namespace

// A wrong argument count returns 2, while Save exits with 1, so a calling script can tell a bad
// call from a failed picture.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Folders that already exist are accepted, so a second run overwrites the seeds in place;
    // files of rows since dropped from the tables stay behind.
    std::filesystem::create_directories(root / "tiff");
    std::filesystem::create_directories(root / "jpeg");

    for (const TiffSeed& seed : kTiffSeeds) {
        tifftest::TiffImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.photometric = seed.photometric;
        image.bits = seed.bits;
        image.samples = seed.samples;
        image.compression = seed.compression;
        image.rowsPerStrip = seed.rowsPerStrip;
        image.resolutionUnit = seed.resolutionUnit;
        image.xres = 300;
        image.yres = 150;
        // Two bytes per sample cover the deepest rows: rgb-16 needs 12 x 8 x 3 x 2 = 576 bytes.
        // Shallower rows get more than their pixels take, such as 192 bytes for the 96 pixels of
        // grey-8.
        image.data = Pattern(static_cast<size_t>(kWidth) * kHeight * seed.samples * 2);
        if (seed.photometric == PHOTOMETRIC_PALETTE) {
            // A TIFF colour map has 2^bits entries per channel, with all reds first, then greens,
            // then blues, hence the channel as the outer loop. The factors 3, 4 and 5 keep the
            // channels apart: entry 0 is black and entry 1 is 12297, 16396, 20495.
            const size_t entries = size_t{1} << seed.bits;
            for (size_t c = 0; c < 3; ++c)
                for (size_t i = 0; i < entries; ++i)
                    image.colormap.push_back(static_cast<uint16_t>((i * (c + 3) * 4099) & 0xFFFF));
        }
        Save(root / "tiff" / (std::string(seed.name) + ".tif"), tifftest::WriteTiff(image));
    }

    for (const JpegSeed& seed : kJpegSeeds) {
        jpegtest::JpegImage image;
        // Neither 19 nor 13 is a multiple of 8 or 16, so the last blocks across and down are
        // partial, with or without subsampling.
        image.width = 19;
        image.height = 13;
        image.components = seed.components;
        image.space = seed.space;
        // One byte per sample: the four-component rows take 19 x 13 x 4 = 988 bytes.
        image.samples = Pattern(static_cast<size_t>(image.width) * image.height * seed.components);
        image.progressive = seed.progressive;
        image.arithmetic = seed.arithmetic;
        image.optimizeTables = seed.optimizeTables;
        image.lumaSampling = seed.lumaSampling;
        image.restartRows = seed.restartRows;
        image.densityUnit = seed.densityUnit;
        image.xDensity = 72;
        image.yDensity = 96;
        image.quality = 75;
        Save(root / "jpeg" / (std::string(seed.name) + ".jpg"), jpegtest::WriteJpeg(image));
    }
    return 0;
}
