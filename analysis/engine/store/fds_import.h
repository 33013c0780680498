// The FdS import: an FdS exchange text read into the project, either as a new document (opening a
// *.FdS file) or merged over the open project (data command 10231 "Importa file FdS"), with a
// reading log of every block found and every fault, shown at the end.
//
// The reader is lenient where the text is meant for people (comments, text lines, block order,
// blank lines between blocks, unknown blocks) and strict with data: every value line, list and
// table is checked, codes are checked against their ranges, and the first data error stops the
// reading with its line number.
#pragma once

#include <cstdint>

#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/value_range.h"

// Reads the text from its first byte into the project of the open document, over the data already
// there, and shows the log. Every block read to its end is stored, so a stopped reading leaves a
// partly read project. True when the reading reached the last block without logging an error.
bool ReadFs(const EngineFile& file);
// The reading of an open: as ReadFs, but a reading that logged any error is followed by one box
// that names path and the line and reason of each error. True only for a clean reading; the
// caller then keeps the project, else it puts the previous one back.
bool ReadFsDocument(const EngineFile& file, const char* path);
// The sections (bit s-1 for section s, 1-10) for which the text the last ReadFsDocument read has
// no block of thermal tables: an older layout has none, so their tables are the new project's,
// empty, and the thermal analysis would refuse them.
uint32_t FdsSectionsWithoutThermalBlock();

// The merge command: asks for a file and reads it into a copy of the project, which replaces the
// project only when the reading was clean; the log is shown either way. result is 1 when the
// project took the file's data, else 0.
void ImportaFdS(int32_t& result);

// The largest magnitude a real of the exchange text keeps (the range of every real of a project).
inline constexpr double kFdsLargestReal = kLargestReal;
// What StringToReal8 gives for a well-formed number beyond ±kLargestReal; value is left as it was.
inline constexpr int32_t kRealBeyondRange = 2;

// 0 when the first length bytes of text are one real number of the exchange syntax (blanks around
// it, an optional sign, digits with at most one point, an optional exponent after E, e, D or d),
// read to the nearest double from all its digits; kRealBeyondRange for a number beyond
// ±kLargestReal; another non-zero value for a text that is no number.
int32_t StringToReal8(double& value, const char* text, const int32_t& length);

// PXR's own block: what a project holds beyond the format's blocks (the kinds of analysis, the
// AUTO SET DATI modes, the units, the list of axial actions, the descriptions of the actions, whole
// texts), written just before the last block. Every reader of the format passes over a block it
// does not know up to its end line, so the text stays readable by them; PXR takes the block's
// values over the data the other blocks gave, once the last block is reached. Each line is
// "name=values", the values separated by commas; bytes are written as pairs of hex digits.
inline constexpr char16_t kFdsOwnBlockHead[] = u"\u00A7\u00A7 PXR_DatiAggiuntivi [\u00A7[\u00A7I]]";
// The longest line of the block: readers of the format take a line of a block they do not know as
// a text of fewer than 256 characters.
inline constexpr int32_t kFdsOwnLineLimit = 255;

// The codes a value line of the text carries: each family of material laws keeps its own hundred,
// a section's material is 1-5, an edge of the boundary is of kind 1-4 and a regular polygon has
// 3-80 sides; 0 is the value of a field whose mask has not been filled yet. The export writes any
// other code a project holds as 0 and gives it back in PXR's own block, so that the reader refuses
// a code out of its range as a line changed by hand.
struct FdsCodeRange {
    int32_t first;
    int32_t last;
    constexpr bool Carries(int32_t value) const { return value == 0 || (value >= first && value <= last); }
};
inline constexpr FdsCodeRange kFdsConcreteLaws{101, 104};
inline constexpr FdsCodeRange kFdsStructuralSteelLaws{201, 203};
inline constexpr FdsCodeRange kFdsReinforcingSteelLaws{401, 403};
inline constexpr FdsCodeRange kFdsTendonLaws{501, 504};
inline constexpr FdsCodeRange kFdsLaws[4] = {kFdsConcreteLaws, kFdsStructuralSteelLaws,
                                             kFdsReinforcingSteelLaws, kFdsTendonLaws};
inline constexpr FdsCodeRange kFdsMaterials{1, 5};
inline constexpr FdsCodeRange kFdsEdgeKinds{kEdgeHotFace - kEdgeKindBase, kEdgeSecondHotFace - kEdgeKindBase};
inline constexpr FdsCodeRange kFdsPolygonSides{kPolygonMinVertices, kPolygonMaxVertices};

// Reads the text into the open project as ReadFs does, without the log or any box: the export
// reads its own text back to find what the format's blocks do not give back.
bool ReadFsQuietly(const EngineFile& file);

// Makes ImportaFdS the routine of data command 10231.
void InstallFdSImportCommand();
