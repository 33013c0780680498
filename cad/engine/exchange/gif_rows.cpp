// Rows of the exchange file: the row writer, the framing blocks and the block reader.
#include "cad/engine/exchange/gif_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/number_text.h"
#include "cad/services/engine_services.h"
#include "platform/core/codepage.h"

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr int32_t kPezzoLettura = 10000;
constexpr std::string_view kNomeProgramma = "Torvelimax";
constexpr std::string_view kRigaInizio = "START_GRAPHIC_INTERMEDIATE_FILE";
constexpr std::string_view kRigaFine = "END_GRAPHIC_INTERMEDIATE_FILE";

void AppendInt(std::string& row, int32_t value) {
    row += std::to_string(value);
}

void AppendReal(std::string& row, double value) {
    row += RealTextGIF(value);
}

// The value of the four hexadecimal digits at text, or -1.
int32_t HexUnit(std::u16string_view text) {
    if (text.size() < 4) return -1;
    int32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const char16_t c = text[i];
        const int32_t digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                       : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// True for a unit that travels as an escape: one the code page lacks, or the backslash.
bool EscapedUnit(int32_t unit) {
    if (unit == u'\\') return true;
    const auto ch = static_cast<char16_t>(unit);
    return unit > 0 && platform::UnicodeToAnsi(ch) == '?' && ch != u'?';
}

// True for a unit whose escape the reader decodes: those the writer escapes, and the first
// characters of a block marker ("<") and of a comment ("!"), which a value of the reduced kind
// carries escaped where they would start one.
bool DecodedUnit(int32_t unit) {
    return EscapedUnit(unit) || unit == u'<' || unit == u'!';
}

// True when text starts with an escape the reader decodes ("\U+" and the digits of a decoded unit).
bool EscapeAt(std::u16string_view text) {
    if (text.size() < 7 || text[0] != u'\\' || text[1] != u'U' || text[2] != u'+') return false;
    const int32_t unit = HexUnit(text.substr(3));
    return unit >= 0 && DecodedUnit(unit);
}

// Breaks the pairs that would end a block ("<>") or start a comment ("!!!") inside a value, so
// that the file reads back; true when the text was changed.
bool BreakMarkers(std::string& value) {
    bool changed = false;
    for (size_t i = 0; i + 1 < value.size(); ++i) {
        if (value[i] == '<' && value[i + 1] == '>') {
            value.insert(i + 1, 1, ' ');
            changed = true;
        } else if (i + 2 < value.size() && value[i] == '!' && value[i + 1] == '!' && value[i + 2] == '!') {
            value.insert(i + 2, 1, ' ');
            changed = true;
        }
    }
    return changed;
}

// Escapes the first character of each pair that would end a block ("<>") and of each run that
// would start a comment ("!!!") inside a value: the reader decodes them back, so the text keeps
// its characters.
void EscapeMarkers(std::string& value) {
    for (size_t i = 0; i + 1 < value.size(); ++i) {
        if ((value[i] == '<' && value[i + 1] == '>') || value.compare(i, 3, "!!!") == 0)
            value.replace(i, 1, value[i] == '<' ? "\\U+003C" : "\\U+0021");
    }
}

// Rows gathered by an export go to the file in pieces of about this size.
constexpr size_t kPezzoScrittura = 1u << 20;

void WriteRow(ContestoGIF& context, std::string& row) {
    if (context.scritturaFallita) return;
    row += kCR;
    row += kLF;
    if (context.raccogli) {
        context.uscita += row;
        if (context.uscita.size() >= kPezzoScrittura) FlushGIF(context);
        return;
    }
    if (!platform::FileWriteAll(context.file, row.data(), static_cast<int64_t>(row.size())))
        context.scritturaFallita = true;
}

bool IsBlank(char c) {
    return c == ' ';
}

// Zeroes the part of the record that belongs to one block.
void ClearBlockPart(ContestoGIF& context) {
    context.HM = 0;
    context.HO = 0;
    context.HS = 0;
    std::fill(std::begin(context.stile), std::end(context.stile), 0);
    std::fill(std::begin(context.inlinea), std::end(context.inlinea), 0);
}

// The position of the first CR LF of b from `from` on, the pair wholly before `limit`; limit - 1
// when there is none.
int32_t FindRowEnd(const char* b, int32_t from, int32_t limit) {
    int32_t at = from;
    while (at + 1 < limit) {
        const void* cr = std::memchr(b + at, kCR, static_cast<size_t>(limit - 1 - at));
        if (!cr) break;
        at = static_cast<int32_t>(static_cast<const char*>(cr) - b);
        if (b[at + 1] == kLF) return at;
        ++at;
    }
    return std::max(from, limit - 1);
}

// The position of the first block marker "<>" of b from `from` on, both its characters before
// `limit`; -1 when there is none.
int32_t FindMarker(const char* b, int32_t from, int32_t limit) {
    while (from + 1 < limit) {
        const void* open = std::memchr(b + from, '<', static_cast<size_t>(limit - 1 - from));
        if (!open) return -1;
        from = static_cast<int32_t>(static_cast<const char*>(open) - b);
        if (b[from + 1] == '>') return from;
        ++from;
    }
    return -1;
}

// Cleans the raw block in place and notes where each cleaned row ends; false when its last row
// has no CR LF.
bool CleanBlock(std::vector<char>& buffer, int32_t raw, int32_t& cleaned, std::vector<int32_t>& ends) {
    int32_t in = 0;
    int32_t out = 0;
    char* b = buffer.data();
    ends.clear();
    // Most blocks carry no comment: one look over the block spares a search in every row.
    const bool comments = std::memchr(b, '!', static_cast<size_t>(raw)) != nullptr;
    while (in < raw) {
        const int32_t end = FindRowEnd(b, in, raw);
        if (end + 1 >= raw) return false; // an unended tail
        int32_t start = in;
        while (start < end && IsBlank(b[start]))
            ++start;
        // A comment starts at the first "!!!" that ends before the row's end.
        int32_t stop = end;
        for (int32_t i = start; comments && i + 2 < end;) {
            const void* mark = std::memchr(b + i, '!', static_cast<size_t>(end - 2 - i));
            if (!mark) break;
            i = static_cast<int32_t>(static_cast<const char*>(mark) - b);
            if (b[i + 1] == '!' && b[i + 2] == '!') {
                stop = i;
                break;
            }
            ++i;
        }
        const int32_t length = stop - start;
        if (out != start) std::memmove(b + out, b + start, static_cast<size_t>(length));
        if (length > 2 && ((b[out] == '<' && b[out + 1] == '<') || (b[out] == '>' && b[out + 1] == '>'))) {
            bool other = false;
            for (int32_t i = 2; i < length; ++i)
                other = other || !IsBlank(b[out + i]);
            if (other) b[out] = b[out + 1] = '*';
        }
        out += length;
        ends.push_back(out);
        b[out++] = kCR;
        b[out++] = kLF;
        in = end + 2;
    }
    cleaned = out;
    return true;
}

// The current row, trailing blanks dropped.
std::string_view TrimmedRow(const ContestoGIF& context, int32_t length) {
    std::string_view row(context.Riga(), static_cast<size_t>(std::max(length, 0)));
    while (!row.empty() && row.back() == ' ')
        row.remove_suffix(1);
    return row;
}

// A text value of this file; changed tells whether it differs from the text. The reduced kind
// goes only to the DXF plug-in, which reads a row of any length and passes an escape on to the
// DXF, whose readers decode it: there a text goes whole, as the drawing holds it (the drawing's
// own fields bound its characters), its markers escaped. The native kind is also read by other
// programs, which hold each field to maxBytes as written and know no escape of a marker: there a
// value is cut at its last whole character and its markers are broken by a blank.
std::string ValoreTestoGIF(const ContestoGIF& context, const char16_t* text, int32_t length, int32_t maxBytes,
                           bool& changed) {
    if (context.tipoFile != kFileGIFRidotto) return RigaTestoGIFEntro(text, length, maxBytes, changed);
    changed = false;
    std::string value = RigaTestoGIF(text, std::max(length, 0));
    EscapeMarkers(value);
    return value;
}

} // namespace

void SaveGIFRow(ContestoGIF& context, int32_t kind, const char* key, int32_t integer, const int32_t* integers,
                double real, const double* reals, const char* text, const char16_t* utext, int32_t count) {
    if ((kind == kRigaIntero && integer == 0) || (kind == kRigaReale && real == 0.0) ||
        (kind == kRigaTesto8 && count <= 0))
        return;
    const bool zeros = context.tipoFile == kFileGIFRidotto;
    std::string row;
    if (kind < kRigaMembriInteri) {
        row.assign(key, 2);
        row += ' ';
    }
    auto intList = [&](const int32_t* values, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (values[i] != 0 || zeros) AppendInt(row, values[i]);
            row += ',';
        }
        if (n > 0) row.pop_back();
    };
    auto realList = [&](const double* values, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            if (values[i] != 0.0 || zeros) AppendReal(row, values[i]);
            row += ',';
        }
        if (n > 0) row.pop_back();
    };
    switch (kind) {
    case kRigaChiave:
        if (key[0] == '<' && key[1] == '>') {
            std::string empty;
            WriteRow(context, empty);
            row = "<>";
        } else {
            row.assign(key, 2);
        }
        break;
    case kRigaIntero: AppendInt(row, integer); break;
    case kRigaReale: AppendReal(row, real); break;
    case kRigaTesto8: {
        std::string value(text, static_cast<size_t>(std::min(count, kMaxTestoRigaGIF)));
        // A text changed to fit its row is counted: its markers broken, or cut at the row's length.
        const bool broken = BreakMarkers(value);
        if (broken || count > kMaxTestoRigaGIF || value.size() > static_cast<size_t>(kMaxTestoRigaGIF))
            ++context.testiModificati;
        row += value.substr(0, kMaxTestoRigaGIF);
        break;
    }
    case kRigaTesto16: {
        bool changed = false;
        row += ValoreTestoGIF(context, utext, count, kMaxTestoRigaGIF, changed);
        if (changed) ++context.testiModificati;
        break;
    }
    case kRigaListaInteri:
        if (count <= 0) row.pop_back();
        intList(integers, count);
        break;
    case kRigaListaReali:
        if (count <= 0) row.pop_back();
        realList(reals, count);
        break;
    case kRigaInteroReali:
        if (integer != 0 || zeros) AppendInt(row, integer);
        if (count > 0) {
            row += ',';
            realList(reals, count);
        }
        break;
    case kRigaMembriInteri: intList(integers, std::max(count, 1)); break;
    case kRigaMembriReali: realList(reals, std::max(count, 1)); break;
    case kRigaTestoNudo: row.assign(text, static_cast<size_t>(std::clamp(count, 0, kBufferRigaGIF))); break;
    default: CADFatalError("SaveGIFRow"); return;
    }
    WriteRow(context, row);
}

std::string RealTextGIF(double value, bool plusSign) {
    // Every digit the double holds: a drawing at survey coordinates (millions of metres, to the
    // tenth of a millimetre) leaves through an export and comes back through an import unmoved.
    char text[40];
    char* at = text;
    if (plusSign && !std::signbit(value)) *at++ = '+';
    char* end = std::to_chars(at, text + sizeof text, value).ptr;
    std::string result(text, end);
    const size_t e = result.find('e');
    if (e != std::string::npos) {
        result[e] = 'E';
        if (e + 3 < result.size() && result[e + 2] == '0') result.erase(e + 2, 1);
    }
    return result;
}

void SaveGIFKey(ContestoGIF& context, const char* key) {
    SaveGIFRow(context, kRigaChiave, key, 0, nullptr, 0.0, nullptr, nullptr, nullptr, 0);
}
void SaveGIFInt(ContestoGIF& context, const char* key, int32_t value) {
    SaveGIFRow(context, kRigaIntero, key, value, nullptr, 0.0, nullptr, nullptr, nullptr, 0);
}
void SaveGIFReal(ContestoGIF& context, const char* key, double value) {
    SaveGIFRow(context, kRigaReale, key, 0, nullptr, value, nullptr, nullptr, nullptr, 0);
}
void SaveGIFUText(ContestoGIF& context, const char* key, const char16_t* text, int32_t length,
                  int32_t maxBytes) {
    if (maxBytes >= kMaxTestoRigaGIF) {
        SaveGIFRow(context, kRigaTesto16, key, 0, nullptr, 0.0, nullptr, nullptr, text, length);
        return;
    }
    bool changed = false;
    std::string row(key, 2);
    row += ' ';
    row += ValoreTestoGIF(context, text, length, maxBytes, changed);
    if (changed) ++context.testiModificati;
    WriteRow(context, row);
}
void SaveGIFReals(ContestoGIF& context, const char* key, const double* values, int32_t count) {
    SaveGIFRow(context, kRigaListaReali, key, 0, nullptr, 0.0, values, nullptr, nullptr, count);
}
void SaveGIFText(ContestoGIF& context, std::string_view text) {
    SaveGIFRow(context, kRigaTestoNudo, "  ", 0, nullptr, 0.0, nullptr, text.data(), nullptr,
               static_cast<int32_t>(text.size()));
}

void EsportaGIF_Start(ContestoGIF& context) {
    SaveGIFKey(context, "<>");
    SaveGIFText(context, kNomeProgramma);
    SaveGIFText(context, kRigaInizio);
}

void EsportaGIF_End(ContestoGIF& context) {
    SaveGIFKey(context, "<>");
    SaveGIFText(context, kNomeProgramma);
    SaveGIFText(context, kRigaFine);
    FlushGIF(context);
}

void FlushGIF(ContestoGIF& context) {
    if (!context.scritturaFallita && !context.uscita.empty() &&
        !platform::FileWriteAll(context.file, context.uscita.data(),
                                static_cast<int64_t>(context.uscita.size())))
        context.scritturaFallita = true;
    context.uscita.clear();
}

namespace {

// The reading window: large enough that a block and the markers around it are read at once.
constexpr int64_t kFinestraLettura = int64_t{1} << 20;

} // namespace

bool LeggiFileGIF(ContestoGIF& context, char* buffer, int64_t n, int64_t& got) {
    got = 0;
    if (!SpostaFileGIF(context, 0)) return false;
    while (got < n) {
        const int64_t offset = context.posizioneLettura - context.inizioFinestra;
        const auto held = static_cast<int64_t>(context.finestra.size());
        if (offset >= 0 && offset < held) {
            const int64_t take = std::min(n - got, held - offset);
            std::memcpy(buffer + got, context.finestra.data() + offset, static_cast<size_t>(take));
            got += take;
            context.posizioneLettura += take;
            continue;
        }
        context.finestra.resize(static_cast<size_t>(kFinestraLettura));
        int64_t piece = 0;
        if (!platform::FileSeek(context.file, context.posizioneLettura) ||
            !platform::FileReadAll(context.file, context.finestra.data(), kFinestraLettura, piece)) {
            context.finestra.clear();
            return false;
        }
        context.finestra.resize(static_cast<size_t>(piece));
        context.inizioFinestra = context.posizioneLettura;
        if (piece == 0) break; // the end of the file
    }
    return true;
}

bool PosizionaFileGIF(ContestoGIF& context, int64_t offset) {
    if (offset < 0) return false;
    context.posizioneLettura = offset;
    return true;
}

bool SpostaFileGIF(ContestoGIF& context, int64_t delta) {
    if (context.posizioneLettura < 0 && !platform::FileTell(context.file, context.posizioneLettura)) {
        context.posizioneLettura = -1;
        return false;
    }
    return PosizionaFileGIF(context, context.posizioneLettura + delta);
}

void SkipToBlockGIF(ContestoGIF& context, int32_t& code) {
    code = kGIFParagrafoErrato;
    for (;;) {
        char two[2];
        int64_t got = 0;
        if (!LeggiFileGIF(context, two, 2, got) || got < 2) return;
        if (two[0] == kCR || two[0] == ' ' || two[0] == kLF) {
            if (two[0] == kLF) ++context.numeroRiga;
            if (!SpostaFileGIF(context, -1)) return;
            continue;
        }
        if (two[0] == '<' && two[1] == '>' && SpostaFileGIF(context, -2)) code = 0;
        return;
    }
}

int32_t TakeBlockGIF(ContestoGIF& context) {
    ClearBlockPart(context);
    context.lunghezzaBlocco = 0;
    context.riga = 0;
    context.avanzamento = 0;
    context.fineRighe.clear();
    context.prossimaRiga = 0;
    // The marker, its trailing blanks and its CR LF.
    char c[2];
    int64_t got = 0;
    if (!LeggiFileGIF(context, c, 2, got) || got < 2 || c[0] != '<' || c[1] != '>') return 0;
    for (;;) {
        if (!LeggiFileGIF(context, c, 1, got) || got < 1) return 0;
        if (c[0] != ' ') break;
    }
    if (c[0] != kCR || !LeggiFileGIF(context, c, 1, got) || got < 1 || c[0] != kLF) return 0;
    ++context.numeroRiga;

    int64_t start = 0;
    if (!SpostaFileGIF(context, 0)) return 0;
    start = context.posizioneLettura;
    std::vector<char>& buffer = context.buffer;
    buffer.clear();
    int32_t read = 0;
    int32_t marker = -1;
    // Most blocks lie whole in the reading window, the next marker with them: taken from there,
    // the block is copied once and no further.
    const int64_t offset = start - context.inizioFinestra;
    const auto held = static_cast<int64_t>(context.finestra.size());
    if (offset >= 0 && offset < held) {
        const char* from = context.finestra.data() + offset;
        const auto n = static_cast<int32_t>(std::min<int64_t>(held - offset, kMaxBloccoGIF));
        marker = FindMarker(from, 0, n);
        if (marker >= 0) buffer.assign(from, from + marker);
    }
    // Otherwise small pieces are read first, growing up to kPezzoLettura.
    int32_t size = 512;
    while (marker < 0) {
        if (read > kMaxBloccoGIF - size) return 0;
        buffer.resize(static_cast<size_t>(read + size));
        int64_t piece = 0;
        if (!LeggiFileGIF(context, buffer.data() + read, size, piece)) return 0;
        const int32_t from = std::max(read - 1, 0);
        read += static_cast<int32_t>(piece);
        marker = FindMarker(buffer.data(), from, read);
        if (marker >= 0 || piece < size) break;
        size = std::min(2 * size, kPezzoLettura);
    }
    const int32_t raw = marker >= 0 ? marker : read;
    if (!PosizionaFileGIF(context, start + raw)) return 0;
    int32_t cleaned = 0;
    if (raw == 0 || !CleanBlock(buffer, raw, cleaned, context.fineRighe)) {
        context.fineRighe.clear();
        return 0;
    }
    buffer.resize(static_cast<size_t>(cleaned));
    context.lunghezzaBlocco = cleaned;
    return cleaned;
}

int32_t TakeRowGIF(ContestoGIF& context) {
    int32_t next = context.riga + context.avanzamento;
    const char* b = context.buffer.data();
    const auto rows = static_cast<int32_t>(context.fineRighe.size());
    for (;;) {
        // Rows are taken in order from the block's start, so the next one's end is the next noted.
        const int32_t row = context.prossimaRiga;
        if (next >= context.lunghezzaBlocco || row >= rows) {
            context.riga = context.lunghezzaBlocco;
            context.avanzamento = 0;
            context.nuovoRecord = 1;
            return 0;
        }
        const int32_t end = context.fineRighe[static_cast<size_t>(row)];
        context.prossimaRiga = row + 1;
        ++context.numeroRiga;
        const int32_t length = end - next;
        if (length == 0) {
            next = end + 2;
            continue;
        }
        context.riga = next;
        context.avanzamento = length + 2;
        context.nuovoRecord = (length == 2 || (length > 2 && b[next + 2] == ' ')) ? 0 : 1;
        return length;
    }
}

void CheckFrameGIF(ContestoGIF& context, int32_t& result) {
    result = 0;
    for (;;) {
        const int32_t length = TakeRowGIF(context);
        if (length == 0) return;
        if (RigaUgualeGIF(context, length, kRigaInizio)) {
            if (result == 1) {
                result = 0;
                return;
            }
            result = 1;
            continue;
        }
        result = RigaUgualeGIF(context, length, kRigaFine) ? 2 : 0;
        return;
    }
}

void SkipBlockGIF(ContestoGIF& context) {
    context.numeroRiga += static_cast<int32_t>(context.fineRighe.size()) - 1;
    context.prossimaRiga = static_cast<int32_t>(context.fineRighe.size());
    context.riga = context.lunghezzaBlocco;
    context.avanzamento = 0;
}

std::string RigaTestoGIF(const char16_t* text, int32_t length) {
    std::string value;
    value.reserve(static_cast<size_t>(std::max(length, 0)));
    const std::u16string_view units(text, static_cast<size_t>(std::max(length, 0)));
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t ch = units[i];
        // A backslash is escaped only where it would read as the start of an escape.
        const bool escape = ch == u'\\' ? EscapeAt(units.substr(i)) : EscapedUnit(ch);
        if (!escape) {
            value += static_cast<char>(platform::UnicodeToAnsi(ch));
            continue;
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(ch));
        value += "\\U+";
        value += digits;
    }
    return value;
}

std::string RigaTestoGIFEntro(const char16_t* text, int32_t length, int32_t maxBytes, bool& changed) {
    changed = false;
    const int32_t units = std::max(length, 0);
    std::string value = RigaTestoGIF(text, units);
    changed = BreakMarkers(value);
    if (static_cast<int64_t>(value.size()) <= maxBytes) return value;
    // The unit of the escape the reader decodes at `at`, or -1.
    auto escapedAt = [&value](size_t at) -> int32_t {
        if (at + 7 > value.size() || value.compare(at, 3, "\\U+") != 0) return -1;
        std::u16string digits;
        for (size_t k = at + 3; k < at + 7; ++k)
            digits += static_cast<char16_t>(static_cast<unsigned char>(value[k]));
        const int32_t unit = HexUnit(digits);
        return unit >= 0 && DecodedUnit(unit) ? unit : -1;
    };
    // The value is cut at the last whole character that fits: an escape, or the pair of escapes
    // of a surrogate pair, is never split, so the row reads back as characters of the text.
    size_t cut = 0;
    for (size_t at = 0; at < value.size();) {
        size_t n = 1;
        const int32_t unit = escapedAt(at);
        if (unit >= 0) {
            const int32_t next = unit >= 0xD800 && unit < 0xDC00 ? escapedAt(at + 7) : -1;
            n = next >= 0xDC00 && next < 0xE000 ? 14 : 7;
        }
        if (at + n > static_cast<size_t>(std::max(maxBytes, 0))) break;
        at += n;
        cut = at;
    }
    value.resize(cut);
    changed = true;
    return value;
}

std::u16string TestoGIF(std::string_view value) {
    std::u16string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        if (value[i] == '\\' && i + 7 <= value.size() && value[i + 1] == 'U' && value[i + 2] == '+') {
            std::u16string digits;
            for (size_t k = 3; k < 7; ++k)
                digits += static_cast<char16_t>(static_cast<unsigned char>(value[i + k]));
            const int32_t unit = HexUnit(digits);
            if (unit >= 0 && DecodedUnit(unit)) {
                text += static_cast<char16_t>(unit);
                i += 7;
                continue;
            }
        }
        text += platform::AnsiToUnicode(static_cast<unsigned char>(value[i++]));
    }
    return text;
}

void TakeTextGIF(const char* bytes, int32_t& length, char16_t* text, int32_t limit, int32_t trim,
                 int32_t& code) {
    code = 1;
    if (length < 0) return;
    const std::u16string units = TestoGIF(std::string_view(bytes, static_cast<size_t>(length)));
    if (static_cast<int64_t>(units.size()) >= limit) return;
    length = static_cast<int32_t>(units.size());
    std::copy(units.begin(), units.end(), text);
    if (trim == 1 && length > 0) length = TrimUCArray(text, length);
    text[length] = 0;
    code = 0;
}

void TakeFixedTextGIF(const char* bytes, int32_t& length, char16_t* text, int32_t limit, int32_t trim,
                      int32_t& code) {
    code = 1;
    if (length < 0) return;
    const std::u16string units = TestoGIF(std::string_view(bytes, static_cast<size_t>(length)));
    if (static_cast<int64_t>(units.size()) > limit) return;
    length = static_cast<int32_t>(units.size());
    std::copy(units.begin(), units.end(), text);
    if (trim == 1 && length > 0) length = TrimUCArray(text, length);
    code = 0;
}

bool RigaUgualeGIF(const ContestoGIF& context, int32_t length, std::string_view word) {
    return TrimmedRow(context, length) == word;
}

bool ChiaveGIF(const ContestoGIF& context, int32_t length, const char* key) {
    return length >= 2 && context.Riga()[0] == key[0] && context.Riga()[1] == key[1];
}

bool LeggiInteroGIF(const ContestoGIF& context, int32_t length, int32_t& value) {
    value = 0;
    if (length <= 3) return false;
    return StringToInt4(value, context.Riga() + 3, length - 3) == 0;
}

bool LeggiRealeGIF(const ContestoGIF& context, int32_t length, double& value) {
    value = 0.0;
    if (length <= 3) return false;
    return StringToReal8(value, context.Riga() + 3, length - 3) == 0 && std::isfinite(value);
}
