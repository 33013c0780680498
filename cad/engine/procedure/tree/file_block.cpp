// The run of the file block: the file named by the block (in the document's folder when the name
// has no folder), opened at the pointer variable's position, the variables moved element by
// element between the file and the module, and the new position stored back.
#include "cad/engine/procedure/tree/file_block.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "platform/core/c_number.h"
#include "platform/core/codepage.h"
#include "platform/core/file.h"
#include "platform/core/whole_chars.h"
#include "platform/core/windows_path.h"

namespace {

// Access argument passed to PointerValoreVariabile wherever a run is about to change a variable's
// bytes: the items it reads, the values it puts back and the pointer variable.
constexpr int32_t kAccessoScrittura = 2;
constexpr int32_t kStringLettura = 462;
constexpr int32_t kStringScrittura = 463;
constexpr const char* kComment = "!!!";
// Longest text kept from a binary file, in characters. ReadBinaryElement still consumes the
// characters past it.
constexpr size_t kMaxTestoBinario = 255;

// The open file: reads through a buffer, keeping the byte position the transfer has reached.
class DataFile {
  public:
    // The caller has already moved the handle to start; this class never seeks and never closes
    // the handle.
    DataFile(platform::FileHandle handle, int64_t start) : handle_(handle), position_(start) {}

    // Reads up to n bytes; the count read (short at the end of the file).
    int64_t Read(void* out, int64_t n) {
        auto* bytes = static_cast<uint8_t*>(out);
        int64_t got = 0;
        while (got < n) {
            // Refills only once the buffer is used up. The handle then stands up to 4096 bytes
            // ahead of what was delivered, so its own offset cannot serve as the transfer's
            // position.
            if (next_ == buffer_.size()) {
                int64_t read = 0;
                buffer_.resize(4096);
                // A failed read counts as no bytes, so callers see it as the end of the file.
                if (!platform::FileReadAll(handle_, buffer_.data(), static_cast<int64_t>(buffer_.size()), read))
                    read = 0;
                buffer_.resize(static_cast<size_t>(read));
                next_ = 0;
                if (read == 0) break;
            }
            const size_t take = std::min(buffer_.size() - next_, static_cast<size_t>(n - got));
            std::copy_n(buffer_.begin() + static_cast<ptrdiff_t>(next_), take, bytes + got);
            next_ += take;
            got += static_cast<int64_t>(take);
        }
        // Counts delivered bytes, not buffered ones: starting at 100 and reading 20 gives 120,
        // even if the refill took 4096.
        position_ += got;
        return got;
    }
    // Writes go straight to the handle, past the read buffer. That works because one transfer
    // either reads or writes, never both on the same DataFile.
    bool Write(const void* data, size_t n) {
        if (n == 0) return true;
        if (!platform::FileWriteAll(handle_, data, static_cast<int64_t>(n))) return false;
        position_ += static_cast<int64_t>(n);
        return true;
    }
    // Offset from 0; the pointer variable counts from 1, so Execute adds 1 before storing it.
    int64_t Position() const { return position_; }

  private:
    platform::FileHandle handle_;
    int64_t position_;
    std::vector<uint8_t> buffer_;
    size_t next_ = 0;
};

// One character of the file's encoding: false at the end of the file.
bool ReadUnit(DataFile& file, int32_t encoding, char16_t& unit) {
    uint8_t b[2];
    if (encoding == kCodificaAnsi) {
        if (file.Read(b, 1) != 1) return false;
        unit = platform::AnsiToUnicode(b[0]);
        return true;
    }
    // A lone byte at the end of a UTF-16 file is consumed but reported as the end, since it makes
    // no character.
    if (file.Read(b, 2) != 2) return false;
    unit = encoding == kCodificaUnicodeBigEndian ? static_cast<char16_t>(b[0] << 8 | b[1])
                                                 : static_cast<char16_t>(b[1] << 8 | b[0]);
    return true;
}

// The inverse of ReadUnit for the two UTF-16 orders. Any encoding but big-endian gives low byte
// first, which the length prefix of ANSI binary text also relies on.
void PutUnit(std::string& out, char16_t unit, int32_t encoding) {
    const auto high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    if (encoding == kCodificaUnicodeBigEndian) {
        out += high;
        out += low;
    } else {
        out += low;
        out += high;
    }
}

// The next line as ANSI text, CR dropped, cut at the first "!!!": 0, 17 when the file ended before
// a LF (the text read so far is delivered), 16 when the line reached its longest length.
int32_t ReadTextLine(DataFile& file, std::string& line, int32_t encoding) {
    std::u16string units;
    int32_t result = 0;
    for (;;) {
        char16_t unit = 0;
        if (!ReadUnit(file, encoding, unit)) {
            result = kRunFineFile;
            break;
        }
        if (unit == u'\n') break;
        // Drops CR anywhere in the line, not just before LF.
        if (unit == u'\r') continue;
        // Tested before the character is added, so a line of exactly kMaxRigaFile characters
        // followed by LF is still accepted.
        if (units.size() >= static_cast<size_t>(kMaxRigaFile)) {
            result = kRunErroreFile;
            break;
        }
        units += unit;
    }
    // The cut at the comment mark comes after the whole line was consumed, so the next call starts
    // on the following line and not inside the comment.
    line = platform::Utf16ToAnsi(units);
    if (const size_t comment = line.find(kComment); comment != std::string::npos) line.resize(comment);
    return result;
}

// Reads lines until one is not empty, then checks its characters.
int32_t ReadDataLine(DataFile& file, std::string& line, int32_t encoding, int32_t format, char separator) {
    int32_t result = 0;
    // The line must come in empty or nothing is read. A line holding just a comment is emptied by
    // the cut and skipped like a blank one. A last line without LF ends the loop with its text and
    // kRunFineFile, which callers treat as an error.
    while (line.empty() && result == 0)
        result = ReadTextLine(file, line, encoding);
    for (const char c : line) {
        // Compared as unsigned, because accented ANSI characters can be negative as char and would
        // look like control characters.
        const auto u = static_cast<unsigned char>(c);
        // CSV refuses control characters except a separator that is itself one, such as tab. The
        // other formats refuse just the tab.
        const bool bad = format == kFileCSV ? u < ' ' && c != separator : c == '\t';
        if (bad) return kRunCarattereNonValido;
    }
    return result;
}

// The line and CR LF, in the file's encoding.
bool WriteTextLine(DataFile& file, const std::string& line, int32_t encoding) {
    std::string bytes;
    if (encoding == kCodificaAnsi) {
        bytes = line + "\r\n";
    } else {
        std::u16string units = platform::AnsiToUtf16(line);
        // Cut before CR LF is added, so the line break is kept and the line stays within the
        // length ReadTextLine accepts.
        if (units.size() > static_cast<size_t>(kMaxRigaFile)) units.resize(static_cast<size_t>(kMaxRigaFile));
        units += u"\r\n";
        for (const char16_t unit : units)
            PutUnit(bytes, unit, encoding);
    }
    return file.Write(bytes.data(), bytes.size());
}

// The integer at the start of text after blanks, with an optional sign (0 when there is none);
// false when it does not fit an int32.
bool LeadingInteger(std::string_view text, int32_t& value) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        value = 0;
        return true;
    }
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
    // Accumulated in 64 bits and stopped just past the int32 range, so a long run of digits cannot
    // overflow. Characters after the digits are ignored: "12abc" gives 12.
    int64_t v = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        v = v * 10 + (text[at++] - '0');
        // Lets 2147483648 through because the sign is applied later: "-2147483648" is valid, while
        // the same digits without the minus are refused by the test after the negation.
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The real at the start of text after blanks (0 when there is none); false when it is no finite
// number.
bool LeadingReal(std::string text, char decimal, double& value) {
    // Only the first separator is replaced: with a comma as decimal, "1,5" becomes "1.5" for the
    // C-style parser.
    if (decimal != '.')
        if (const size_t at = text.find(decimal); at != std::string::npos) text[at] = '.';
    const size_t at = text.find_first_not_of(' ');
    // A blank field keeps this 0 and counts as a valid number, so it stores 0 if the variable
    // accepts it.
    value = 0;
    if (at != std::string::npos) platform::ReadCNumber(std::string_view(text).substr(at), value);
    return std::isfinite(value);
}

std::string IntegerText(int32_t v) {
    // The longest int32, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room and its error code needs no test.
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// "%g" in the C locale with the decimal separator in place of the point.
std::string RealText(double v, char decimal) {
    // Six significant digits: 1234567 is written as "1.23457e+06". The binary format is the one
    // that keeps the full value.
    std::string text = platform::FormatCNumber(v, 'g', 6);
    if (decimal != '.')
        if (const size_t at = text.find('.'); at != std::string::npos) text[at] = decimal;
    return text;
}

// A text element up to its first zero.
std::u16string ElementText(const uint8_t* element, int32_t units) {
    std::u16string text;
    // The bound matters: a text that fills the whole element has no closing zero.
    for (int32_t k = 0; k < units; ++k) {
        char16_t c;
        // Copied bytewise because the element is a plain byte pointer with no promise of
        // alignment.
        std::memcpy(&c, element + 2 * k, 2);
        if (c == 0) break;
        text += c;
    }
    return text;
}

void SetElementText(uint8_t* element, int32_t units, const std::u16string& text) {
    // Clears the whole element first, so no end of a longer old text survives behind a shorter new
    // one and ElementText finds its zero.
    std::memset(element, 0, static_cast<size_t>(units) * 2);
    const size_t n = platform::WholeCharsPrefix(text, static_cast<size_t>(std::max(units, 0)));
    std::memcpy(element, text.data(), n * 2);
}

// A transfer: the file, the layout and the separators, and the current text line.
struct Transfer {
    DataFile& file;
    bool writing;
    int32_t format;
    int32_t encoding;
    char field;
    char decimal;
    // When writing, the fields gathered so far; when reading, what is left of the line after the
    // fields already taken.
    std::string line;

    int32_t NextLine() {
        // Needed because ReadDataLine reads only into an empty line; leftover fields would
        // otherwise be taken for the new line. Unused fields of the old line are dropped here.
        line.clear();
        return ReadDataLine(file, line, encoding, format, field);
    }
    // The line is emptied even when the write fails, so the same text is never written twice.
    bool FlushLine() {
        const bool written = WriteTextLine(file, line, encoding);
        line.clear();
        return written;
    }

    int32_t WriteElement(const CCADVarValue& variable, const uint8_t* element, int32_t width);
    int32_t ReadElement(const CCADVarValue& variable, uint8_t* element, int32_t width);
    int32_t ReadBinaryElement(const CCADVarValue& variable, uint8_t* element);
    // The next field of the line for reading.
    int32_t TakeField(int32_t width, std::string& text);
};

// Binary elements go straight to the file. Text formats only append to the current line and return
// 0; a write error there shows up when Execute flushes the line.
int32_t Transfer::WriteElement(const CCADVarValue& variable, const uint8_t* element, int32_t width) {
    const int32_t type = variable.entry.tipo;
    if (format == kFileBinario) {
        if (type != kVariabileTesto)
            return file.Write(element, static_cast<size_t>(variable.GetElementSize())) ? 0 : kRunErroreFile;
        const std::u16string text = ElementText(element, variable.entry.lunghezzaTesto);
        std::string bytes;
        if (encoding == kCodificaAnsi) {
            const std::string ansi = platform::Utf16ToAnsi(text);
            // The character count goes before the text, low byte first for ANSI whatever follows.
            // "AB" becomes 02 00 41 42 in ANSI and 00 02 00 41 00 42 in big-endian UTF-16.
            PutUnit(bytes, static_cast<char16_t>(ansi.size()), kCodificaUnicode);
            bytes += ansi;
        } else {
            PutUnit(bytes, static_cast<char16_t>(text.size()), encoding);
            for (const char16_t unit : text)
                PutUnit(bytes, unit, encoding);
        }
        return file.Write(bytes.data(), bytes.size()) ? 0 : kRunErroreFile;
    }
    std::string text;
    if (type == kVariabileReale) {
        double v;
        std::memcpy(&v, element, 8);
        text = RealText(v, decimal);
    } else if (type == kVariabileTesto) {
        text = platform::Utf16ToAnsi(ElementText(element, variable.entry.lunghezzaTesto));
    } else {
        int32_t v;
        std::memcpy(&v, element, 4);
        text = IntegerText(v);
    }
    if (format == kFileCSV) {
        // The separator follows each element, the last included, so three integers give "1,2,3,".
        // Reading copes because TakeField stops at each separator and the empty rest is dropped.
        line += text;
        line += field;
    } else if (format == kFileFormattato) {
        // Right-aligned in a fixed column: with width 6, "42" gets four blanks in front, and
        // "1234567" is cut to "123456".
        const size_t w = static_cast<size_t>(std::max(width, 0));
        if (text.size() < w) line.append(w - text.size(), ' ');
        line += text.substr(0, w);
    } else {
        line += text;
    }
    return 0;
}

int32_t Transfer::TakeField(int32_t width, std::string& text) {
    if (format == kFileFormattato) {
        const size_t w = static_cast<size_t>(std::max(width, 0));
        // A line too short for the column is an error here, unlike CSV, where missing fields are
        // read as empty.
        if (line.size() < w) return kRunRigaFormattataNonValida;
        text = line.substr(0, w);
        line.erase(0, w);
        return 0;
    }
    const size_t at = format == kFileCSV ? line.find(field) : std::string::npos;
    // With no separator left, the rest of the line is the field. Once the line is used up, further
    // fields are empty rather than an error: "1,2" read into three integers gives 1, 2 and 0.
    if (at == std::string::npos) {
        text.swap(line);
        line.clear();
    } else {
        text = line.substr(0, at);
        line.erase(0, at + 1);
    }
    return 0;
}

int32_t Transfer::ReadBinaryElement(const CCADVarValue& variable, uint8_t* element) {
    if (variable.entry.tipo != kVariabileTesto) {
        // Read into a local copy first, so a short read or a refused value leaves the variable's
        // element as it was.
        uint8_t bytes[8];
        const int32_t size = variable.GetElementSize();
        if (file.Read(bytes, size) != size) return kRunFineFile;
        std::string message;
        if (variable.entry.tipo == kVariabileReale) {
            double v;
            std::memcpy(&v, bytes, 8);
            // A refused value is skipped, not reported: the bytes are consumed, the element keeps
            // its old value and the transfer goes on with the next one.
            if (!std::isfinite(v) || !variable.ValidateReal(v, message)) return 0;
        } else {
            int32_t v;
            std::memcpy(&v, bytes, 4);
            if (!variable.ValidateInt(v, message)) return 0;
        }
        std::memcpy(element, bytes, static_cast<size_t>(size));
        return 0;
    }
    char16_t count = 0;
    if (encoding == kCodificaAnsi) {
        // The ANSI prefix is still two bytes, while ReadUnit would take one, so it is read by
        // hand.
        uint8_t b[2];
        if (file.Read(b, 2) != 2) return kRunFineFile;
        count = static_cast<char16_t>(b[1] << 8 | b[0]);
    } else if (!ReadUnit(file, encoding, count)) {
        return kRunFineFile;
    }
    std::u16string text;
    // Goes through the full count even past the kept length; stopping early would leave the file
    // in the middle of this text and misread the next element.
    for (size_t k = 0; k < count; ++k) {
        char16_t unit = 0;
        if (!ReadUnit(file, encoding, unit)) return kRunFineFile;
        if (k < kMaxTestoBinario) text += unit;
    }
    SetElementText(element, variable.entry.lunghezzaTesto, text);
    return 0;
}

// Returns an error only for the file or the line layout. A number that does not parse, or that the
// variable's own check refuses, leaves the element unchanged and still gives 0.
int32_t Transfer::ReadElement(const CCADVarValue& variable, uint8_t* element, int32_t width) {
    if (format == kFileBinario) return ReadBinaryElement(variable, element);
    std::string text;
    if (const int32_t error = TakeField(width, text)) return error;
    std::string message;
    switch (variable.entry.tipo) {
    case kVariabileReale: {
        double v = 0;
        if (LeadingReal(text, decimal, v) && variable.ValidateReal(v, message)) std::memcpy(element, &v, 8);
        return 0;
    }
    case kVariabileTesto:
        SetElementText(element, variable.entry.lunghezzaTesto, platform::AnsiToUtf16(text));
        return 0;
    default: {
        int32_t v = 0;
        if (LeadingInteger(text, v) && variable.ValidateInt(v, message)) std::memcpy(element, &v, 4);
        return 0;
    }
    }
}

// The first-index and second-index ranges of the variable (a single pass for a missing index).
void IndexRanges(const VoceVariabile& entry, int32_t (&first)[2], int32_t (&second)[2]) {
    // Both bounds are inclusive. An array declared 1 to 3 gives 1..3 and 0..0, three elements; a
    // scalar gives 0..0 twice, one element.
    first[0] = entry.dimensioni >= 1 ? entry.inferiore1 : 0;
    first[1] = entry.dimensioni >= 1 ? entry.superiore1 : 0;
    second[0] = entry.dimensioni >= 2 ? entry.inferiore2 : 0;
    second[1] = entry.dimensioni >= 2 ? entry.superiore2 : 0;
}

// The file name as the block's run opens it: a relative name is taken in the document's folder.
std::string ResolvedFileName(const std::string& fileName) {
    const std::string name = platform::FromWindowsPath(fileName);
    // The colon is looked for in the name as the block holds it, so a name with a drive letter is
    // not put under the document's folder.
    if (name.empty() || name.front() == '/' || fileName.find(':') != std::string::npos) return name;
    // DocumentFolder is joined without a slash, so it must end with one; InsideDocumentFolder
    // strips that same last character.
    return DocumentFolder() + name;
}

// The folder part of a path, without its last name.
std::string ParentOf(const std::string& path) {
    // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with links, "." and ".." resolved (a missing last name is resolved through its folder);
// empty when the folder does not exist.
std::string CanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist yet, which is normal for one about to be
    // created; the folder is then resolved on its own and the name put back.
    if (::realpath(path.c_str(), resolved)) return resolved;
    const size_t slash = path.rfind('/');
    if (!::realpath(ParentOf(path).c_str(), resolved)) return {};
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Left in the result, these names would make it point elsewhere than its text says and mislead
    // the prefix comparison.
    if (name == "." || name == "..") return {};
    std::string folder = resolved;
    return folder == "/" ? folder + name : folder + "/" + name;
}

// Whether path lies inside the folder (or a folder below it) of the document.
bool InsideDocumentFolder(const std::string& path) {
    const std::string folder = DocumentFolder();
    // With no document folder nothing counts as inside, so each write then needs permission.
    if (folder.empty()) return false;
    const std::string base = CanonicalPath(folder.substr(0, folder.size() - 1));
    const std::string target = CanonicalPath(path);
    if (base.empty() || target.empty()) return false;
    // The closing slash keeps a sibling apart: "/docs2/a.txt" does not start with "/docs/".
    const std::string prefix = base == "/" ? base : base + "/";
    return target.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// The pointer variable links one execution to the next: it gives the start and receives the
// position reached. runCount numbers the executions within a run, so a block inside a loop finds
// its own kept values on each pass.
int32_t CCADPFile::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    if (!run.module) return 0;
    RecordModulo& module = *run.module;
    const bool writing = direction == kFileScrittura;
    const bool drawing = run.mode == kRunDisegna || run.mode == kRunDisegnaSempre;
    // A data-input run always transfers. Drawing runs do so unless the block is limited to data
    // input, and the remaining modes, such as snap or selection, reuse kept values.
    const bool transfers = run.mode == kRunInputDati || ((options & kFileSoloInputDati) == 0 && drawing);
    if (!transfers) {
        // Runs that do not transfer put back what the same execution of the last one read.
        if (!writing)
            for (Item& item : items) {
                CCADVarValue variable;
                if (!variable.Load(module, item.varCode) || !variable.value) continue;
                // The smaller of the two sizes, so that the copy stays within both the value and
                // its record.
                const int32_t size = std::min(variable.GetValueSize(), variable.entry.lunghezza);
                item.kept.FitTo(size);
                // The last transferring run never got this far, so the variable keeps the value it
                // has.
                if (runCount >= item.kept.count) continue;
                VoceVariabile* entry = nullptr;
                uint8_t* value = nullptr;
                PointerValoreVariabile(module, entry, value, item.varCode, kAccessoScrittura);
                if (value) item.kept.Restore(runCount, value, size);
            }
        // Counted although nothing moved: the second pass of a loop must look up slot 1, as it did
        // in the run that read the file.
        ++runCount;
        return 0;
    }

    // The pointer variable: an integer scalar.
    VoceVariabile* pointerEntry = nullptr;
    uint8_t* pointerValue = nullptr;
    if (pointerVar > 0 && BoxElementFind(module.variabili, pointerVar) != 0)
        PointerValoreVariabile(module, pointerEntry, pointerValue, pointerVar, kAccessoScrittura);
    // The position is copied as four raw bytes, so another type or a shorter value is refused
    // before it is touched.
    if (!pointerEntry || !pointerValue || pointerEntry->tipo != kVariabileIntera || pointerEntry->lunghezza < 4)
        return kRunErroreFile;
    int32_t p = 0;
    std::memcpy(&p, pointerValue, 4);
    // Zero means "append" when writing but is an error when reading. As reaching the end stores 0,
    // a loop that reads on past the end stops here with kRunErroreFile.
    if (p < 0 || (p == 0 && !writing)) return kRunErroreFile;

    const std::string path = ResolvedFileName(fileName);
    // A run writes only in the document's folder unless the user allowed this file: a data-input
    // run asks now, a drawing run leaves the question for after the repaint.
    if (writing && !path.empty() && !InsideDocumentFolder(path)) {
        const std::string target = CanonicalPath(path);
        // Shows the resolved target, so links and ".." do not hide where the file really is; the
        // plain path stands in when its folder cannot be resolved.
        const ActionRequest request{ActionKind::kWriteFile, DocumentPath(), target.empty() ? path : target, {}};
        if (!ActionPermitted(request, run.mode == kRunInputDati, result)) {
            // A refusal still counts as an execution, but leaves the pointer variable unchanged.
            ++runCount;
            return result;
        }
    }
    platform::OpenError openError = platform::OpenError::None;
    const platform::FileHandle handle =
        path.empty() ? platform::kInvalidFile
                     : platform::OpenRegularFile(path, writing ? platform::OpenMode::OpenOrCreate : platform::OpenMode::Read,
                                                 true, openError);
    // An empty name ends here too. The pointer variable keeps its value, whereas errors after the
    // opening set it to -1.
    if (handle == platform::kInvalidFile) {
        ++runCount;
        return kRunErroreFile;
    }
    int64_t length = 0;
    platform::FileLength(handle, length);
    // Positions count from 1: p = 1 starts at offset 0, p = 101 at offset 100, and p = 0 at the
    // end, offset 500 in a file of 500 bytes.
    const int64_t start = p == 0 ? length : int64_t{p} - 1;
    platform::FileSeek(handle, start);
    DataFile file(handle, start);

    // Used when no host is set to supply the user's separators.
    char list = ',', localeDecimal = '.';
    if (ProcedureActionHost* host = GetProcedureActionHost()) host->Separators(list, localeDecimal);
    // Entry 0 is never used: choice 0, like one out of range, takes the list or decimal separator
    // set above.
    static constexpr char kFieldSeparators[] = {0, ',', ';', '\t'};
    static constexpr char kDecimalSeparators[] = {0, '.', ','};
    const int32_t fieldChoice = FieldSeparatorChoice(), decimalChoice = DecimalSeparatorChoice();
    Transfer transfer{file,
                      writing,
                      format,
                      Encoding() <= kCodificaUnicodeBigEndian ? Encoding() : kCodificaAnsi,
                      fieldChoice >= 1 && fieldChoice <= 3 ? kFieldSeparators[fieldChoice] : list,
                      decimalChoice >= 1 && decimalChoice <= 2 ? kDecimalSeparators[decimalChoice] : localeDecimal,
                      {}};
    const bool text = format != kFileBinario;
    // Formats whose lines hold several elements. A sequential file has one element per line and a
    // binary file has no lines.
    const bool columns = format == kFileCSV || format == kFileFormattato;

    int32_t error = 0;
    // A UTF-16 text file starts with its byte-order mark.
    if (text && transfer.encoding != kCodificaAnsi && start == 0) {
        const char16_t mark = 0xFEFF;
        if (writing) {
            std::string bytes;
            PutUnit(bytes, mark, transfer.encoding);
            if (!file.Write(bytes.data(), bytes.size())) error = kRunErroreFile;
        } else {
            // Reading 0xFFFE means the mark is there with its bytes swapped, so the file is in the
            // other UTF-16 order and the transfer switches to it.
            char16_t read = 0;
            if (!ReadUnit(file, transfer.encoding, read) || (read != mark && read != 0xFFFE))
                error = kRunFileNonUnicode;
            else if (read == 0xFFFE)
                transfer.encoding = transfer.encoding == kCodificaUnicode ? kCodificaUnicodeBigEndian : kCodificaUnicode;
        }
    }
    // The first line is fetched before the items because a variable does not start a line of its
    // own; it goes on where the previous one stopped.
    if (error == 0 && !writing && columns) error = transfer.NextLine();

    for (size_t n = 0; n < items.size() && error == 0; ++n) {
        Item& item = items[n];
        CCADVarValue variable;
        if (!variable.Load(module, item.varCode) || !variable.value || variable.GetElementSize() <= 0) {
            error = kRunSimboloNonTrovato;
            break;
        }
        const int32_t valueSize = std::min(variable.GetValueSize(), variable.entry.lunghezza);
        if (!writing) {
            VoceVariabile* entry = nullptr;
            // Fetches the value again for write access; the elements below are changed through
            // this pointer.
            PointerValoreVariabile(module, entry, variable.value, item.varCode, kAccessoScrittura);
            if (!variable.value) {
                error = kRunSimboloNonTrovato;
                break;
            }
            // A slot for this execution, made before any element changes.
            if (!item.kept.Slot(runCount, variable.value, valueSize)) {
                error = kRunMemoriaEsaurita;
                break;
            }
        }
        int32_t first[2], second[2];
        IndexRanges(variable.entry, first, second);
        // The first index is the row and the second runs along the line, so a 2 by 3 array fills
        // two lines of three fields.
        for (int32_t i = first[0]; i <= first[1] && error == 0; ++i) {
            for (int32_t j = second[0]; j <= second[1] && error == 0; ++j) {
                // Each element has its own line: fetched before the element when reading, flushed
                // right after it when writing.
                if (format == kFileSequenziale) {
                    if (writing)
                        transfer.line.clear();
                    else if ((error = transfer.NextLine()) != 0)
                        break;
                }
                uint8_t* element = variable.ElementAt(i, j);
                if (!element) {
                    error = kRunIndiceFuoriLimiti;
                    break;
                }
                error = writing ? transfer.WriteElement(variable, element, item.width)
                                : transfer.ReadElement(variable, element, item.width);
                if (error == 0 && writing && format == kFileSequenziale && !transfer.FlushLine())
                    error = kRunErroreFile;
            }
            // No line change after the last row, so the next variable continues there. A
            // one-dimensional array of 3 takes three lines, and the following scalar shares the
            // third.
            if (error == 0 && columns && i < first[1]) {
                if (writing)
                    error = transfer.FlushLine() ? 0 : kRunErroreFile;
                else
                    error = transfer.NextLine();
            }
        }
        // The whole value read goes into this execution's slot.
        if (!writing && error == 0)
            std::memcpy(item.kept.Slot(runCount, variable.value, valueSize), variable.value,
                        static_cast<size_t>(valueSize));
    }
    // The last line is still pending, since rows flush only between themselves. It is written
    // after an error too, and the first error is the one kept.
    if (writing && columns && !transfer.FlushLine() && error == 0) error = kRunErroreFile;

    int64_t end = file.Position();
    // Measured again because writing may have made the file longer.
    platform::FileLength(handle, length);
    platform::CloseFile(handle);
    int32_t next = -1;
    // Ending at offset 120 of 500 stores 121, the next byte counted from 1; ending at the file's
    // end stores 0. Positions past the int32 range are held at its maximum.
    if (error == 0) next = end < length ? static_cast<int32_t>(std::min<int64_t>(end + 1, INT32_MAX)) : 0;
    VoceVariabile* entry = nullptr;
    // Looked up again after the items were handled. If the pointer variable is itself among the
    // items read, the position stored here replaces what the file gave it.
    PointerValoreVariabile(module, entry, pointerValue, pointerVar, kAccessoScrittura);
    if (pointerValue) std::memcpy(pointerValue, &next, 4);
    ++runCount;
    return error;
}

// Builds the block's line in the code listing: the verb for its direction, the file name and the
// variables in parentheses, then the comment.
std::string CCADPFile::GetCodeText() const {
    std::vector<std::string> names;
    for (const Item& item : items)
        names.push_back(CodeVariableName(FrameModule(), item.varCode));
    const std::string verb = CodeTextString(direction == kFileScrittura ? kStringScrittura : kStringLettura);
    return WithCommentSuffix(verb + " " + fileName + "(" + ItemNameList(names) + ")", comment);
}
