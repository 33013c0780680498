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

#include "analysis/engine/store/file_primitives.h"

// Reads the text from its first byte into the project of the open document, over the data already
// there, and shows the log. Every block read to its end is stored, so a stopped reading leaves a
// partly read project. True when the reading reached the last block without logging an error.
bool ReadFs(const EngineFile& file);
// The reading of an open: as ReadFs, but a reading that logged any error is followed by one box
// that names path and the line and reason of each error. True only for a clean reading; the
// caller then keeps the project, else it puts the previous one back.
bool ReadFsDocument(const EngineFile& file, const char* path);

// The merge command: asks for a file and reads it into a copy of the project, which replaces the
// project only when the reading was clean; the log is shown either way. result is 1 when the
// project took the file's data, else 0.
void ImportaFdS(int32_t& result);

// The largest magnitude a real of the exchange text keeps: a larger one reads as this.
inline constexpr double kFdsLargestReal = 1.0e300;

// 0 when the first length bytes of text are one real number of the exchange syntax (blanks around
// it, an optional sign, digits with at most one point, an optional exponent after E, e, D or d);
// non-zero otherwise. Up to 15 significant digits are used; beyond 1.0E+300 the value is
// ±1.0E+300.
int32_t StringToReal8(double& value, const char* text, const int32_t& length);

// Makes ImportaFdS the routine of data command 10231.
void InstallFdSImportCommand();
