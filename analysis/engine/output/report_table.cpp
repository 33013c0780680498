/*
 * Copies a table's column list, title and line text ids into a MaskDescriptor, taking at most
 * kMaskSlots entries of each list.
 */
#include "analysis/engine/output/report_table.h"

#include "analysis/engine/masks/mask_descriptor.h"

void SetReportColumns(MaskDescriptor& d, const ReportColumn* columns, int32_t count) {
    d.columns = count;
    for (int32_t c = 0; c < count && c < kMaskSlots; ++c) {
        d.labels[c] = columns[c].label;
        d.dataTypes[c] = columns[c].type;
        d.widths[c] = columns[c].width;
        d.byteSizes[c] = columns[c].size;
        d.unitCodes[c] = columns[c].unit;
        d.checkCodes[c] = columns[c].alignment;
    }
}

void SetReportLines(MaskDescriptor& d, int32_t title, const int32_t* lines) {
    d.maskId = title;
    d.headerLineCount = 0;
    // A list holding just 0 leaves headerLineCount at 0, so the table gets no lines.
    for (; *lines != 0 && d.headerLineCount < kMaskSlots; ++lines)
        d.headerLines[d.headerLineCount++] = *lines;
}
