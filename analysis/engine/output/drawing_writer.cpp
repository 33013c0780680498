// The drawing file writer: the row writer and its number forms, the output buffer, the framing and
// module blocks, object heads, template texts and LAYER records.
#include "analysis/engine/output/drawing_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_styles.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

// Builds the rows of a drawing exchange file and gathers them in one buffer that is flushed to the
// file. Row helpers end in WriteRowGIF, which formats a row and hands it to SendPiece; block
// openers and template texts go to SendPiece directly. CadFileWriteGIF draws once with output
// discarded to get the extent, lets CadModuleSetup derive the header from it, then draws again for
// the file. Buffer, module header and file handle are globals exposed by the accessors, so one
// file can be written at a time.
GifOutputBuffer g_buffer{nullptr, kGifBufferBytes, 0, kGifDiscard, false};
GifModuleHeader g_module{};
EngineFile g_file = 0;

constexpr int32_t kIntWidth = 16;
constexpr int32_t kRealWidth = 20;
constexpr int32_t kRealDecimals = 8;
constexpr int32_t kLeftAligned = 2;
constexpr int32_t kMaxRowText = 1016;
constexpr int32_t kModuleNameBytes = 79;
constexpr int32_t kLayerNameBytes = 80;

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// Writes the waiting bytes to the file; a refused write marks the file as failed.
void Flush() {
    GifOutputBuffer& b = g_buffer;
    // After a refused write no further one is tried, and Usati still returns to 0, so nothing
    // stays waiting.
    if (b.Usati > 0 && !b.fallito && !TryWriteFile(g_file, 0, b.Dati, b.Usati)) b.fallito = true;
    b.Usati = 0;
}

// One piece of output (a row, a block opener, a template text) through the buffer.
void SendPiece(const char* bytes, int32_t n) {
    GifOutputBuffer& b = g_buffer;
    if (b.Modo == kGifDiscard || b.fallito || b.Dati == nullptr || n <= 0) return;
    // The comparison is strict, so a piece that would exactly fill the buffer flushes first: with
    // 99990 bytes waiting, 10 more make 100000, and the 10 start a new load. Flushing ahead of an
    // oversized piece too keeps the bytes in order.
    if (b.Usati + n < b.Capacita) {
        std::memcpy(b.Dati + b.Usati, bytes, static_cast<size_t>(n));
        b.Usati += n;
    } else {
        Flush();
        if (n < b.Capacita) {
            std::memcpy(b.Dati, bytes, static_cast<size_t>(n));
            b.Usati = n;
        } else if (!b.fallito && !TryWriteFile(g_file, 0, bytes, n)) {
            // A piece larger than the whole buffer goes straight to the file.
            b.fallito = true;
        }
    }
    if (b.Modo == kGifWriteThrough) Flush();
}

void AppendInt(std::string& row, int32_t value) {
    char field[kIntWidth];
    // Left-aligned numbers come back with their own length, so no blanks enter the row; 16 places
    // hold the longest value, -2147483648, with its 11 characters.
    const int32_t n = Int4ToString(value, field, kIntWidth, kLeftAligned);
    row.append(field, static_cast<size_t>(n));
}

void AppendReal(std::string& row, double value) {
    char field[kRealWidth];
    const int32_t n = Real8ToString(value, field, kRealWidth, 3, kRealDecimals, kLeftAligned);
    row.append(field, static_cast<size_t>(n));
}

// List members separated by commas; a member equal to 0 leaves its field empty.
template <typename T, typename Append>
void AppendList(std::string& row, const T* values, int32_t count, Append append) {
    for (int32_t i = 0; i < count; ++i) {
        // The comma is written even after an empty member, so positions hold: 4, 0, 7 becomes
        // "4,,7".
        if (values[i] != 0) append(row, values[i]);
        if (i + 1 < count) row += ',';
    }
}

bool AllZero(const double* values, int32_t count) {
    // Absolute values keep opposite signs from cancelling: 1 and -1 sum to 2, not 0.
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i)
        sum += std::fabs(values[i]);
    return sum == 0.0;
}

} // namespace

GifOutputBuffer& GifBuffer() {
    return g_buffer;
}
GifModuleHeader& GifModulo() {
    return g_module;
}
EngineFile& GifFile() {
    return g_file;
}

namespace {

// Places a number text (sign and digits, no blanks) in the field by the flags: bit 0 puts '+' before
// a value that has no sign, bit 1 moves the text to the start and returns its length.
int32_t PlaceNumber(std::string text, bool signedValue, char* field, int32_t width, int32_t flags) {
    std::memset(field, ' ', static_cast<size_t>(width));
    if (text.find('?') == std::string::npos && (flags & 1) && !signedValue) text.insert(0, 1, '+');
    if (text.find('?') != std::string::npos || static_cast<int32_t>(text.size()) > width) {
        std::memset(field, '?', static_cast<size_t>(width));
        return width;
    }
    if (flags & 2) {
        std::memcpy(field, text.data(), text.size());
        return static_cast<int32_t>(text.size());
    }
    std::memcpy(field + width - text.size(), text.data(), text.size());
    return width;
}

} // namespace

int32_t Real8ToString(const double& value, char* field, const int32_t& width, const int32_t& mode,
                      const int32_t& decimals, const int32_t& flags) {
    if (width <= 0 || mode < 1 || mode > 3 || decimals < 0 || decimals > 9) {
        Fatal("Real8ToString");
        return 0;
    }
    // The engine's number form, in UTF-16, gives the digits; only the flags are added here.
    std::u16string wide(static_cast<size_t>(width), u' ');
    Real8ToUString(value, wide.data(), width, mode, decimals);
    std::string text;
    for (char16_t c : wide)
        if (c != u' ') text += static_cast<char>(c);
    return PlaceNumber(text, value < 0, field, width, flags);
}

int32_t Int4ToString(const int32_t& value, char* field, const int32_t& width, const int32_t& mode) {
    if (width < 1) {
        Fatal("Int4ToString");
        return 0;
    }
    std::string digits(16, ' ');
    Int4ToString(value, digits.data(), 16);
    std::string text;
    for (char c : digits)
        if (c != ' ') text += c;
    return PlaceNumber(text, value < 0, field, width, mode);
}

void WriteRowGIF(const int32_t& kind, const char* key, const int32_t* integers, const double* reals,
                 const char* text, const char16_t* utext, const int32_t& count) {
    // A zero number or empty text writes no row at all, which is how LY and HL vanish on layer 0.
    // UTF-16 texts and lists are not left out: with count 0 a UTF-16 row keeps key and blank, a
    // keyed list just its key.
    if ((kind == kRowInt && integers[0] == 0) || (kind == kRowReal && reals[0] == 0.0) ||
        (kind == kRowText && count <= 0))
        return;
    std::string row;
    const bool keyed = kind < kRowBareInts;
    if (keyed) {
        // Exactly 2 bytes are taken, so the key must have them; key HM with the integer 1 gives
        // the row "HM 1".
        row.assign(key, 2);
        row += ' ';
    }
    switch (kind) {
    case kRowKey:
        row.resize(2);
        break;
    case kRowInt:
        AppendInt(row, integers[0]);
        break;
    case kRowReal:
        AppendReal(row, reals[0]);
        break;
    case kRowText:
        row.append(text, static_cast<size_t>(std::min(count, kMaxRowText)));
        break;
    case kRowUText:
        // Only the low byte survives, so a unit above 0xFF changes: 0x20AC is written as 0xAC.
        for (int32_t i = 0; i < std::min(count, kMaxRowText); ++i)
            row += static_cast<char>(utext[i] & 0xFF);
        break;
    case kRowIntList:
        if (count <= 0)
            row.resize(2);
        else
            AppendList(row, integers, count, AppendInt);
        break;
    case kRowRealList:
        if (count <= 0)
            row.resize(2);
        else
            AppendList(row, reals, count, AppendReal);
        break;
    case kRowBareInts:
        // At least one member is read, so the array must hold one even when count is 0.
        AppendList(row, integers, std::max(count, 1), AppendInt);
        break;
    case kRowBareReals:
        AppendList(row, reals, std::max(count, 1), AppendReal);
        break;
    case kRowRaw: {
        // The bytes are a piece of their own, closed by their CR LF.
        row.assign(text, static_cast<size_t>(std::max(count, 0)));
        break;
    }
    default:
        Fatal("WriteRowGIF");
        return;
    }
    row += "\r\n";
    SendPiece(row.data(), static_cast<int32_t>(row.size()));
}

void WriteKeyGIF(const char* key) {
    WriteRowGIF(kRowKey, key, nullptr, nullptr, nullptr, nullptr, 0);
}
void WriteIntGIF(const char* key, int32_t value) {
    WriteRowGIF(kRowInt, key, &value, nullptr, nullptr, nullptr, 1);
}
void WriteRealGIF(const char* key, double value) {
    WriteRowGIF(kRowReal, key, nullptr, &value, nullptr, nullptr, 1);
}
void WriteRawGIF(const char* text, int32_t length) {
    WriteRowGIF(kRowRaw, "  ", nullptr, nullptr, text, nullptr, length);
}
void WriteRawGIF(const char* text) {
    WriteRawGIF(text, static_cast<int32_t>(std::strlen(text)));
}
void WriteRealsGIF(const char* key, const double* values, int32_t count) {
    // An empty key selects the kind without key; the two blanks passed along are then not read.
    WriteRowGIF(key[0] == '\0' ? kRowBareReals : kRowRealList, key[0] == '\0' ? "  " : key, nullptr, values,
                nullptr, nullptr, count);
}
void WriteIntsGIF(const char* key, const int32_t* values, int32_t count) {
    WriteRowGIF(key[0] == '\0' ? kRowBareInts : kRowIntList, key[0] == '\0' ? "  " : key, values, nullptr,
                nullptr, nullptr, count);
}

// The file argument is unused here: the bytes go through the buffer to the file in g_file.
void WriteBlockGIF(const EngineFile&) {
    SendPiece("\r\n<>\r\n", 6);
}

void WriteObjHeadGIF(const double* frame, const char* keyword, const int32_t& length) {
    WriteRawGIF(keyword, std::min(length, 80));
    WriteIntGIF("HM", g_module.NumModulo);
    WriteIntGIF("LY", g_module.Layer);
    if (!AllZero(frame, 6)) WriteRealsGIF("sr", frame, 6);
}

void WriteTextGIF(const EngineFile& file, const char* text, const int32_t& length) {
    if (length > 0) WriteBlockGIF(file);
    int32_t n = std::abs(length);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    std::string rows(text, static_cast<size_t>(n));
    // Each ".." becomes CR LF in place, so the length n stays valid: "AB..CD" gives two rows. No
    // row end is added after the text, so a template has to bring its own.
    for (size_t at = rows.find(".."); at != std::string::npos; at = rows.find("..")) {
        rows[at] = '\r';
        rows[at + 1] = '\n';
    }
    SendPiece(rows.data(), n);
}

void Layer_LIB_FS(const char* name, const int32_t& length) {
    if (length > kLayerNameBytes) {
        Fatal("Layer_LIB_FS");
        return;
    }
    WriteBlockGIF(g_file);
    WriteRawGIF("LAYER");
    WriteIntGIF("HM", g_module.NumModulo);
    WriteIntGIF("HL", g_module.Layer);
    WriteRowGIF(kRowText, "LN", nullptr, nullptr, name, nullptr, length);
}

void CadModuleSetup(const int32_t& code) {
    // Clearing the header also wipes style marks set during the measuring pass, so only the styles
    // of the writing pass count.
    g_module = GifModuleHeader{};
    const CadDrawAttributes& d = CadDrawState();
    // s is the largest distance of the extent from 0 on the three axes: with minima down to -5 and
    // maxima up to 20 it is max(5, 20) = 20, giving 40 in PP and 60 in PI. It needs the extent
    // left by the measuring pass.
    const double s = std::max(-std::min({d.Xmin, d.Ymin, d.Zmin}), std::max({d.Xmax, d.Ymax, d.Zmax}));
    g_module.NumModulo = 1;
    g_module.Layer = 0;
    // Steps of 20 match kStyleSlots, so the numbers of two style kinds do not overlap: line styles
    // 1 to 20 are written 22 to 41, text styles 42 to 61.
    for (int32_t k = 0; k < kStyleKinds; ++k)
        g_module.BaseStile[k] = 1 + 20 * k;
    g_module.DM = code == kDrawingDomain3D ? 3 : 2;
    g_module.VM = 11;
    g_module.PM = 1;
    g_module.IM = 2;
    const double pp[6] = {2 * s, 2 * s, 2 * s, 1.2, 0.0, 2.35};
    std::copy(pp, pp + 6, g_module.PP);
    g_module.DF = 1.0;
    g_module.DT = 1.0;
    std::fill(g_module.PI, g_module.PI + 3, 3 * s);
    std::fill(g_module.DI, g_module.DI + 3, 1.0 / std::sqrt(3.0));
}

bool CadFileWriteGIF(const EngineFile& file, const int32_t& code, const char* name, const int32_t& length) {
    g_file = file;
    char moduleName[kModuleNameBytes + 1] = {};
    // At most 79 bytes are copied into the zeroed 80, so strlen below finds an end.
    std::memcpy(moduleName, name, static_cast<size_t>(std::clamp(length, 0, kModuleNameBytes)));

    // Every file starts from an empty extent, so no file depends on the one written before it.
    ResetCadDrawExtent();
    g_buffer.Modo = kGifDiscard;
    CadFileDrawObj(code);

    GifOutputBuffer& b = g_buffer;
    // A refused positioning counts as a failed write: the second pass still runs, but SendPiece
    // drops its pieces.
    b.fallito = !SetFilePosition(file, 1);
    void* block = nullptr;
    Allocate(block, kGifBufferBytes);
    b.Dati = static_cast<uint8_t*>(block);
    b.Capacita = kGifBufferBytes;
    b.Usati = 0;
    b.Modo = kGifBuffered;

    CadModuleSetup(code);
    WriteBlockGIF(file);
    WriteRawGIF("Torvelimax");
    WriteRawGIF("START_GRAPHIC_INTERMEDIATE_FILE");

    WriteBlockGIF(file);
    WriteRawGIF("MODULE");
    WriteRawGIF("DISEGNO");
    WriteRowGIF(kRowText, "NM", nullptr, nullptr, moduleName, nullptr,
                static_cast<int32_t>(std::strlen(moduleName)));
    WriteIntGIF("HM", 1);
    WriteIntGIF("LM", 1);
    WriteIntGIF("DM", g_module.DM);
    WriteIntGIF("VM", g_module.VM);
    WriteIntGIF("PM", g_module.PM);
    WriteIntGIF("IM", g_module.IM);
    if (!AllZero(g_module.PP, 6)) WriteRealsGIF("PP", g_module.PP, 6);
    WriteRealGIF("DF", g_module.DF);
    WriteRealGIF("DT", g_module.DT);
    // When s is 0 this row is left out; PP stays because of its constants 1.2 and 2.35.
    if (!AllZero(g_module.PI, 3)) WriteRealsGIF("PI", g_module.PI, 3);
    if (!AllZero(g_module.DI, 3)) WriteRealsGIF("DI", g_module.DI, 3);
    Layer_LIB_FS("Layer 0", 7);

    CadFileDrawObj(code);
    // Styles follow the objects because the marks of the used ones are complete only after the
    // objects are drawn.
    WriteStiliGIF(file);

    WriteBlockGIF(file);
    WriteRawGIF("Torvelimax");
    // Write-through for the last row flushes it with everything still waiting; otherwise those
    // bytes would be lost when the block is freed.
    b.Modo = kGifWriteThrough;
    WriteRawGIF("END_GRAPHIC_INTERMEDIATE_FILE");

    const bool written = !b.fallito;
    Deallocate(block);
    b.Dati = nullptr;
    b.Usati = 0;
    b.Modo = kGifDiscard;
    b.fallito = false;
    g_file = 0;
    return written;
}
