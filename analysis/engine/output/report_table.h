// The columns of a report table, described once as a list and copied into a MaskDescriptor (and
// into the arrays of a report row that uses the same columns).
#pragma once

#include <cstdint>

struct MaskDescriptor;

struct ReportColumn {
    int32_t label;     // text id of the heading or the line
    int32_t type;      // MaskDataType, 0 the row number
    int32_t width;     // characters
    int32_t size;      // bytes in the row
    int32_t unit;      // unit code, 0 none
    int32_t alignment; // 0 right, 1 left, 3 blanks
};

// Sets the columns of d from count entries of columns.
void SetReportColumns(MaskDescriptor& d, const ReportColumn* columns, int32_t count);
// Sets the title (0: no title line) and the lines of d from a 0-ended list of text ids.
void SetReportLines(MaskDescriptor& d, int32_t title, const int32_t* lines);
