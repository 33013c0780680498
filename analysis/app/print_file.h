// The shell's print-file writers: the report lines that hold values or whole tables, laid out in
// fixed-width columns and appended as lines ending in CR LF to an engine file (in the ANSI code
// page, or in UTF-8 when a line holds a character the code page lacks). A write the
// system refuses marks the report as cut (ReportWriteFailed) instead of ending the program.
#pragma once

#include <cstdint>
#include <string>

struct MaskDescriptor;

namespace pxr::app {

// A field of width characters: alignment 3 gives blanks only; a number longer than width the same
// number in exponent form, behind a blank, when one fits; another text longer than width a blank
// and width - 1 asterisks; alignment 1 the text then blanks; any other alignment blanks then text.
std::string FitPrintField(const std::string& text, int32_t width, int32_t alignment);

// Makes the engine's report writers lay out their tables and value lines with the two writers
// below.
void InstallPrintFileWriters();

} // namespace pxr::app

// The title, the header lines and the table of descriptor (tabular with option 0x04, else one line
// per column), appended to file.
void DOCPrintTable(const MaskDescriptor& descriptor, const int32_t& file);
// The text of id with its "[§UdM]" replaced by the labels of the unit codes in turn and every other
// placeholder "[§...]" replaced in turn by one of count values read one after another.
void DOCPrintLine(const int32_t& file, const int32_t& id, const void* values, const int32_t* widths,
                  const int32_t* types, const int32_t* sizes, const int32_t* units, const int32_t* codes,
                  const int32_t& count);
