// The report: the document's data and results written as text lines into the output file of the
// current command (RecordGV::outputFile). The drivers choose the sections and the language of the
// texts; the primitives below are the only way the report writers put lines into the file.
// Tables and lines with values are laid out by the shell's print-file writers, installed with
// SetPrintFileWriters; without them such lines are left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MaskDescriptor;

// Places of the data flags in RecordGV::printSelection.
inline constexpr int32_t kPrintSectionData = 0;
inline constexpr int32_t kPrintThermalData = 1;
inline constexpr int32_t kPrintStaticData = 2;

// The report heading: an empty line, the banner (up to its first NUL, at most 128 characters), as
// many underscores as the banner has characters, an empty line.
void WriteReportHeader(const char16_t* banner);
// The data report; all = 1 writes every section whatever the print selection says.
void WriteDataReport(const int32_t& all);
// One results report: kind 1 thermal, 2 static, 3 shear; any other kind writes nothing.
void WriteResultReport(const int32_t& kind, const int32_t& all);

// One line with the text of id (at most 259 characters; an unknown id gives an empty line).
void ReportLine(const int32_t& id);
// before blank lines, the text of id when id > 0, after blank lines. A blank line holds one space.
void ReportLines(const int32_t& id, const int32_t& before, const int32_t& after);
// One line with text, cut at its first NUL and at max characters.
void ReportText(const char16_t* text, const int32_t& max);
// The table of descriptor, laid out by the shell.
void ReportTable(const MaskDescriptor& descriptor);
// One line: the text of id with its placeholders replaced in turn by count values read one after
// another from values (each takes its byte size), laid out by the shell.
void ReportRow(const int32_t& id, const void* values, const int32_t* widths, const int32_t* types,
               const int32_t* sizes, const int32_t* units, const int32_t* codes, const int32_t& count);
void ReportRowDefault(const int32_t& id, const void* values, const int32_t* widths, const int32_t* types,
                      const int32_t* sizes, const int32_t* units, const int32_t* codes);
// One row of a single double, right-aligned in width, converted by unit.
void ReportValueRow(int32_t id, double value, int32_t width, int32_t unit);

// The bytes of one line of the output file. A line whose characters are all in the ANSI code
// page is written in it, as the report's fixed texts always are; a line holding a character the
// code page lacks (a name such as "Trave Ω δ 東 №5") is written in UTF-8, so that it is
// printed as the project keeps it instead of with question marks.
std::string PrintLineBytes(std::u16string_view text);
// The text of one line of the output file without its line end: UTF-8 when it is valid UTF-8
// with a byte beyond ASCII, else ANSI (an accented letter of the code page followed by a blank or
// a letter is never valid UTF-8).
std::u16string PrintLineText(std::string_view bytes);

// Appends bytes and CR LF to the output file. A write the system refuses does not end the
// program: the report is marked as cut and nothing more is written until the mark is cleared.
void WriteReportLine(const int32_t& file, const char* text, int32_t length);
// The cut mark of the report being written, and its reset before a new report.
bool ReportWriteFailed();
void ClearReportWriteFailure();

// The shell's print-file writers (both append to the file whose engine handle they get).
struct PrintFileWriters {
    void (*table)(const MaskDescriptor& descriptor, const int32_t& file);
    void (*line)(const int32_t& file, const int32_t& id, const void* values, const int32_t* widths,
                 const int32_t* types, const int32_t* sizes, const int32_t* units, const int32_t* codes,
                 const int32_t& count);
};
// Installs the writers and returns the ones they replace.
PrintFileWriters SetPrintFileWriters(const PrintFileWriters& writers);

// Installs the report commands 3-7 ("Visualizza dati" and the result views) and the report
// routines of the print command.
void InstallReportCommands();
