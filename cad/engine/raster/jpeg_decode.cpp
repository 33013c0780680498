#include "cad/engine/raster/jpeg_decode.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>

#include "cad/engine/raster/dib_message.h"
#include "platform/core/cfile.h"
#include "platform/core/memory.h"

// The library reports errors by calling an exit procedure that must not return. Ours jumps back
// to the decoding routine with longjmp; so the routines below that the jump can cross (the decoder
// with setjmp and every procedure the library calls) hold no object with a destructor, and all
// that a decoding owns sits in one plain record that the decoder releases after a jump.

namespace {

constexpr int kLibraryVersion = 62;
constexpr size_t kSourceBufferSize = 4096;
// The library's working memory for one picture (progressive pictures keep every coefficient).
constexpr long kLibraryMemoryLimit = 1L << 30;
// Each progressive scan decodes the picture again; more than this is taken as a hostile file.
constexpr int kMaxProgressiveScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct FileSource {
    jpeg_source_mgr pub;
    platform::CFile* file;
    JOCTET* buffer;
    boolean startOfFile;
};

// Everything one decoding holds; trivially destructible, so a jump may leave it behind.
struct Decoding {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    platform::CFile* file;
    bool created;
    ImmagineDIB* dib;
    uint8_t* scanline;
    int32_t width;
    int32_t height;
};

// Warnings (and trace texts) reach here through the library's emit_message.
void JPEGOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    DIBKeepDecodeText(false, text);
}

void JPEGErrorExit(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    DIBKeepDecodeText(true, text);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void JPEGProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->is_decompressor && d->progressive_mode && d->input_scan_number > kMaxProgressiveScans) {
        DIBKeepDecodeText(true, "JPEGToDIB: too many progressive scans");
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
    }
}

void JPEGInitSource(j_decompress_ptr info) {
    reinterpret_cast<FileSource*>(info->src)->startOfFile = TRUE;
}

boolean JPEGFillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    int64_t got = source->file->Read(source->buffer, kSourceBufferSize);
    if (got < 0) ERREXIT(info, JERR_FILE_READ);
    if (got == 0) {
        if (source->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // An end-of-image marker lets the library finish the picture with what it has.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = static_cast<size_t>(got);
    source->startOfFile = FALSE;
    return TRUE;
}

void JPEGSkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        JPEGFillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void JPEGTermSource(j_decompress_ptr) {}

void JPEGFileSource(j_decompress_ptr info, platform::CFile* file) {
    if (!info->src) {
        auto* source = static_cast<FileSource*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(FileSource)));
        source->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kSourceBufferSize * sizeof(JOCTET)));
        info->src = &source->pub;
    }
    auto* source = reinterpret_cast<FileSource*>(info->src);
    source->file = file;
    source->pub.init_source = JPEGInitSource;
    source->pub.fill_input_buffer = JPEGFillInputBuffer;
    source->pub.skip_input_data = JPEGSkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JPEGTermSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
}

// Releases what a decoding holds.
void Release(Decoding* d) {
    if (d->created) {
        jpeg_abort(reinterpret_cast<j_common_ptr>(&d->info));
        jpeg_destroy_decompress(&d->info);
        d->created = false;
    }
    platform::ReleaseBlock(d->scanline);
    d->scanline = nullptr;
    platform::ReleaseBlock(d->dib);
    d->dib = nullptr;
}

// Stores scanline k (three components: red, green, blue become blue, green, red) as DIB row
// height - 1 - k.
void StoreRow(Decoding* d, int64_t k, int64_t rowSize) {
    uint8_t* out = DIBGetBits(d->dib) + (d->height - 1 - k) * rowSize;
    const int64_t width = d->info.output_width;
    if (d->info.output_components == 3) {
        for (int64_t i = 0; i < width; ++i) {
            out[3 * i] = d->scanline[3 * i + 2];
            out[3 * i + 1] = d->scanline[3 * i + 1];
            out[3 * i + 2] = d->scanline[3 * i];
        }
    } else {
        std::memcpy(out, d->scanline, static_cast<size_t>(width * d->info.output_components));
    }
}

void SetDensity(const jpeg_decompress_struct& info, ImmagineDIB* dib) {
    if (info.density_unit == 1) {
        dib->xPelsPerMeter = info.X_density * 5000 / 127;
        dib->yPelsPerMeter = info.Y_density * 5000 / 127;
    } else if (info.density_unit == 2) {
        dib->xPelsPerMeter = info.X_density * 100;
        dib->yPelsPerMeter = info.Y_density * 100;
    }
}

// Reads the header (sizeOnly) or the whole picture into d->dib. Returns false after a library
// error, with everything released. Holds no object with a destructor: the library may jump here.
bool Decode(Decoding* d, bool sizeOnly) {
    d->info.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = JPEGErrorExit;
    d->error.pub.output_message = JPEGOutputMessage;
    if (setjmp(d->error.jump)) {
        Release(d);
        return false;
    }
    jpeg_CreateDecompress(&d->info, kLibraryVersion, sizeof(jpeg_decompress_struct));
    d->created = true;
    d->info.mem->max_memory_to_use = kLibraryMemoryLimit;
    d->progress.progress_monitor = JPEGProgress;
    d->info.progress = &d->progress;
    JPEGFileSource(&d->info, d->file);
    jpeg_read_header(&d->info, TRUE);
    jpeg_calc_output_dimensions(&d->info);
    if (d->info.output_width > 0x7FFFFFFFu || d->info.image_height > 0x7FFFFFFFu) {
        DIBKeepDecodeText(true, "JPEGToDIB: image size out of range");
        Release(d);
        return false;
    }
    d->width = static_cast<int32_t>(d->info.output_width);
    d->height = static_cast<int32_t>(d->info.image_height);
    if (sizeOnly) {
        Release(d);
        return true;
    }

    const int components = d->info.output_components;
    if (components != 1 && components != 3 && components != 4) {
        DIBKeepDecodeText(true, "JPEGToDIB: number of colour components not supported");
        Release(d);
        return false;
    }
    const int64_t rowSize = DIBRowSize(d->width, components * 8);
    if (d->height < 1 || rowSize < 1 || rowSize > kDIBMaxBlockSize / d->height) {
        DIBKeepDecodeText(true, "JPEGToDIB: image too large");
        Release(d);
        return false;
    }
    d->dib = DIBCreate(d->width, d->height, static_cast<uint16_t>(components * 8));
    if (!d->dib) {
        DIBKeepDecodeText(true, "JPEGToDIB: not enough memory");
        Release(d);
        return false;
    }
    SetDensity(d->info, d->dib);
    if (components == 1) {
        auto* table = reinterpret_cast<uint8_t*>(d->dib) + kDIBInfoHeaderSize;
        for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<uint8_t>(i);
    }

    jpeg_start_decompress(&d->info);
    // The row as the library delivers it, padded like a DIB row.
    int64_t realSize = 0;
    d->scanline = static_cast<uint8_t*>(platform::AllocateZeroed(rowSize, realSize));
    if (!d->scanline) {
        DIBKeepDecodeText(true, "JPEGToDIB: not enough memory");
        Release(d);
        return false;
    }
    // The output height equals the image height: the picture is never scaled.
    while (d->info.output_scanline < d->info.output_height) {
        JSAMPROW row = d->scanline;
        const int64_t k = d->info.output_scanline;
        if (jpeg_read_scanlines(&d->info, &row, 1) != 1) break;
        StoreRow(d, k, rowSize);
    }
    jpeg_finish_decompress(&d->info);
    jpeg_destroy_decompress(&d->info);
    d->created = false;
    platform::ReleaseBlock(d->scanline);
    d->scanline = nullptr;
    return true;
}

} // namespace

ImmagineDIB* JPEGToDIB(platform::CFile& file) {
    DIBClearDecodeMessage();
    Decoding d{};
    d.file = &file;
    if (!Decode(&d, false)) return nullptr;
    return d.dib;
}

int32_t JPEGGetSize(platform::CFile& file, int32_t& width, int32_t& height) {
    DIBClearDecodeMessage();
    Decoding d{};
    d.file = &file;
    if (!Decode(&d, true)) return 0;
    width = d.width;
    height = d.height;
    return 1;
}
