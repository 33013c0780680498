// The report drivers, the report commands and the line primitives of the report writers.
#include "analysis/engine/output/report_writer.h"

#include <algorithm>
#include <string>

#include "analysis/engine/output/components_report.h"
#include "analysis/engine/output/data_report.h"
#include "analysis/engine/output/materials_report.h"
#include "analysis/engine/output/results_report.h"
#include "analysis/engine/store/command_dispatch.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "platform/core/codepage.h"

namespace {

// Both pointers start out null, and ReportTable and ReportRow test them before the call, so tables
// and value rows are dropped until SetPrintFileWriters has run.
PrintFileWriters g_writers{};
// Set by the first refused write; from then on WriteReportLine returns at once until
// ClearReportWriteFailure runs.
bool g_writeFailed = false;

constexpr int32_t kTextReportCut = 18517; // the report could not be written whole

constexpr int32_t kLineCapacity = 260;
constexpr int32_t kNameLength = 128;


void WriteUCLine(const char16_t* text, int32_t length) {
    // The byte count is taken from the converted string, since a line in UTF-8 can hold more bytes
    // than text has characters.
    const std::string bytes =
        PrintLineBytes(std::u16string_view(text, static_cast<size_t>(std::max(length, 0))));
    WriteReportLine(GV().outputFile, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Null text gives 0, and text with no NUL in its first max characters gives max, so nothing beyond
// max is read.
int32_t LengthUpTo(const char16_t* text, int32_t max) {
    int32_t length = 0;
    while (text && length < max && text[length] != u'\0')
        ++length;
    return length;
}

// Sets the language of the report texts from the language mode of the program.
void StartReportLanguage() {
    const int32_t mode = GV().languageMode;
    if (mode == -1)
        DOC().textLanguageMode = 1;
    else if (mode == 1)
        DOC().textLanguageMode = 2;
}

void EndReportLanguage() {
    DOC().textLanguageMode = 0;
}

void ReportCommand(MenuNode& node, CommandResult& result) {
    struct Report {
        int32_t code;
        int32_t title;
        bool data;
        int32_t firstKind; // 0 none
        int32_t lastKind;
    };
    // In the entry for code 3 the kinds run from 0 to -1, so the result loop is skipped; code 7
    // writes the data report and then kinds 1, 2 and 3 into one file.
    static constexpr Report kReports[] = {
        {3, 11051, true, 0, -1}, {4, 11052, false, 1, 1}, {5, 11053, false, 2, 2},
        {6, 11054, false, 3, 3}, {7, 11055, true, 1, 3},
    };
    const int32_t all = 1;
    for (const Report& report : kReports) {
        if (report.code != node.node) continue;
        // A mark left by an earlier cut report would suppress the lines of this one.
        ClearReportWriteFailure();
        WriteReportHeader(GV().banner);
        if (report.data) WriteDataReport(all);
        for (int32_t kind = report.firstKind; kind >= 1 && kind <= report.lastKind; ++kind)
            WriteResultReport(kind, all);
        // A cut report is never shown as if it were whole.
        if (ReportWriteFailed()) {
            MessageBoxIds(kTextReportCut, 1);
            return;
        }
        result.textTitle = report.title;
        // Whatever the file held beyond the report is not part of it.
        if (GV().outputFile != 0) TruncateFile(GV().outputFile, 0);
        return;
    }
}

} // namespace

void WriteReportHeader(const char16_t* banner) {
    const int32_t length = LengthUpTo(banner, kNameLength);
    const int32_t file = GV().outputFile;
    WriteReportLine(file, "", 0);
    WriteUCLine(banner, length);
    // Underscores are one byte in either encoding, so length serves as the byte count here, while
    // the banner has to go through WriteUCLine.
    const std::string underline(static_cast<size_t>(length), '_');
    WriteReportLine(file, underline.data(), length);
    WriteReportLine(file, "", 0);
}

void WriteDataReport(const int32_t& all) {
    StartReportLanguage();
    int32_t* flags = GV().printSelection;
    ReportText(DOC().documentName, kNameLength);
    // With all = 0 a section needs a flag above 0; with all = 1 a flag of 0 passes too.
    if (flags[kPrintSectionData] + all > 0) {
        ReportSezioniGeo();
        ReportGruppiArm();
        ReportGruppoCav();
        ReportFrontiera();
        ReportPTFro();
    }
    if (flags[kPrintThermalData] + all > 0) ReportPTMat();
    // The full report prints the tables versus temperature whatever the selection says.
    const int32_t staticData = flags[kPrintStaticData];
    if (all == 1) flags[kPrintStaticData] = 1;
    if (flags[kPrintSectionData] + all > 0) {
        ReportPSMatSez();
        ReportPSMatArm();
        ReportPSMatCav();
    }
    flags[kPrintStaticData] = staticData;
    EndReportLanguage();
}

void WriteResultReport(const int32_t& kind, const int32_t& all) {
    StartReportLanguage();
    if (kind == 1) ReportTemperature(all);
    if (kind == 2) ReportDomini(all);
    if (kind == 3) ReportTaglio(all);
    EndReportLanguage();
}

void ReportLine(const int32_t& id) {
    char16_t text[kLineCapacity] = {};
    const int32_t length = GetUCString(id, text, kLineCapacity);
    WriteUCLine(text, length);
}

void ReportLines(const int32_t& id, const int32_t& before, const int32_t& after) {
    for (int32_t i = 0; i < before; ++i)
        ReportLine(kTitleBlank);
    if (id > 0) ReportLine(id);
    for (int32_t i = 0; i < after; ++i)
        ReportLine(kTitleBlank);
}

void ReportText(const char16_t* text, const int32_t& max) {
    WriteUCLine(text, LengthUpTo(text, max));
}

void ReportTable(const MaskDescriptor& descriptor) {
    if (g_writers.table) g_writers.table(descriptor, GV().outputFile);
}

void ReportRow(const int32_t& id, const void* values, const int32_t* widths, const int32_t* types,
               const int32_t* sizes, const int32_t* units, const int32_t* codes, const int32_t& count) {
    if (g_writers.line) g_writers.line(GV().outputFile, id, values, widths, types, sizes, units, codes, count);
}

void ReportRowDefault(const int32_t& id, const void* values, const int32_t* widths, const int32_t* types,
                      const int32_t* sizes, const int32_t* units, const int32_t* codes) {
    ReportRow(id, values, widths, types, sizes, units, codes, 1);
}

void ReportValueRow(int32_t id, double value, int32_t width, int32_t unit) {
    const int32_t type = 34;
    const int32_t size = 8;
    const int32_t right = 0;
    ReportRowDefault(id, &value, &width, &type, &size, &unit, &right);
}

std::string PrintLineBytes(std::u16string_view text) {
    // A character that does not survive the trip to ANSI and back is not in the code page. One
    // such character puts the whole line in UTF-8, so a line does not mix encodings.
    for (const char16_t ch : text)
        if (platform::AnsiToUnicode(platform::UnicodeToAnsi(ch)) != ch) return platform::Utf16ToUtf8(text);
    return platform::Utf16ToAnsi(text);
}

std::u16string PrintLineText(std::string_view bytes) {
    // Pure ASCII reads the same both ways and goes straight to the ANSI path. For the bytes E8 20
    // the UTF-8 attempt fails, because E8 needs continuation bytes after it, and the line is read
    // as ANSI.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        // A malformed sequence decodes as the replacement character, which no ANSI byte gives.
        std::u16string text = platform::Utf8ToUtf16(bytes);
        if (text.find(u'\uFFFD') == std::u16string::npos) return text;
    }
    return platform::AnsiToUtf16(bytes);
}

void WriteReportLine(const int32_t& file, const char* text, int32_t length) {
    if (g_writeFailed) return;
    // A negative length counts as 0 and gives an empty line. Text and line end go out in a single
    // write: "ab" becomes the four bytes a, b, CR, LF.
    std::string line(text, static_cast<size_t>(std::max(length, 0)));
    line += "\r\n";
    g_writeFailed = !TryWriteFile(file, 0, line.data(), static_cast<int32_t>(line.size()));
}

bool ReportWriteFailed() {
    return g_writeFailed;
}

void ClearReportWriteFailure() {
    g_writeFailed = false;
}

PrintFileWriters SetPrintFileWriters(const PrintFileWriters& writers) {
    const PrintFileWriters previous = g_writers;
    g_writers = writers;
    return previous;
}

void InstallReportCommands() {
    // These codes have to match the entries of kReports; ReportCommand does nothing for a code not
    // listed there.
    for (int32_t code = 3; code <= 7; ++code)
        SetEseguiRoutine(code, &ReportCommand);
    // The set handed back by this call is completed with the three report routines and installed
    // again, so that its other members are kept.
    PrintRoutines print = SetPrintRoutines({});
    print.header = &WriteReportHeader;
    print.dataReport = &WriteDataReport;
    print.resultReport = &WriteResultReport;
    SetPrintRoutines(print);
}
