// JPEG files for the decoder tests, written by libjpeg into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace jpegtest {

struct JpegImage {
    int width = 8, height = 8, components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    std::vector<uint8_t> samples; // rows top first, components interleaved
    uint8_t densityUnit = 0;      // 0 none, 1 dots per inch, 2 dots per centimetre
    uint16_t xDensity = 1, yDensity = 1;
    bool progressive = false;
    // Coding choices beyond the defaults the tests rely on (quality 100, no subsampling, no
    // restart markers, Huffman coding with the standard tables).
    int quality = 100;
    int lumaSampling = 1;     // horizontal and vertical sampling factor of the first component
    unsigned restartRows = 0; // a restart marker every so many rows of blocks
    bool arithmetic = false;
    bool optimizeTables = false;
};

// Writes image; with the defaults at quality 100 without chroma subsampling, so flat areas come
// back within a level or two of what was written.
inline std::vector<uint8_t> WriteJpeg(const JpegImage& image) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = image.components;
    info.in_color_space = image.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, image.quality, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = c == 0 ? image.lumaSampling : 1;
        info.comp_info[c].v_samp_factor = c == 0 ? image.lumaSampling : 1;
    }
    info.restart_in_rows = static_cast<int>(image.restartRows);
    info.arith_code = image.arithmetic ? TRUE : FALSE;
    info.optimize_coding = image.optimizeTables ? TRUE : FALSE;
    info.write_JFIF_header = image.space == JCS_GRAYSCALE || image.space == JCS_RGB;
    info.density_unit = image.densityUnit;
    info.X_density = image.xDensity;
    info.Y_density = image.yDensity;
    if (image.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.width * image.components));
    while (info.next_scanline < info.image_height) {
        const size_t at = static_cast<size_t>(info.next_scanline) * row.size();
        for (size_t i = 0; i < row.size(); ++i) row[i] = at + i < image.samples.size() ? image.samples[at + i] : 0;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// An image whose top half has colour top and bottom half colour bottom (components each).
inline JpegImage TwoBands(int width, int height, J_COLOR_SPACE space, std::vector<uint8_t> top,
                          std::vector<uint8_t> bottom) {
    JpegImage image;
    image.width = width;
    image.height = height;
    image.components = static_cast<int>(top.size());
    image.space = space;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t v : (y < height / 2 ? top : bottom)) image.samples.push_back(v);
    return image;
}

} // namespace jpegtest
