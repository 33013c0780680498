// The plug-in's run state and its few operations.
#include "plugins/dxf/run_state.h"

#include <cstring>

#include "plugins/dxf/number_text.h"

PluginRunState runState;

// The destructor releases the three lists and cuts the block stack to a count of 0, the rule by
// which GrowPointerArray empties an array.
PluginRunState::~PluginRunState() {
    DestroyStringArray(fontNames);
    DestroyStringArray(unsupportedKinds);
    FreeArrayBuffer(unsupportedCounts);
    GrowPointerArray(blockStack, 0);
}

void SendProgress(void* window, int32_t wParam, int32_t lParam) {
    if (window != nullptr && runState.sender != nullptr)
        runState.sender(window, kProgressMessage, wParam, lParam);
}

void GrowCountArray(int32_t n) {
    GrowIntArray(runState.unsupportedCounts, n);
}

// Names and counts are parallel lists: the count of kinds[i] is unsupportedCounts[i], so both must
// grow together. SPLINE, VPORT, SPLINE gives the names SPLINE, VPORT with the counts 2, 1.
void CountUnsupported(const char* name) {
    StringArray& kinds = runState.unsupportedKinds;
    for (int32_t i = 0; i < kinds.count; ++i) {
        if (kinds[i] == name) {
            ++runState.unsupportedCounts[i];
            return;
        }
    }
    int32_t index = kinds.count;
    GrowStringArray(kinds, index + 1);
    kinds[index] = CCADString(name);
    GrowCountArray(index + 1);
    runState.unsupportedCounts[index] = 1;
}

// The refusal row and reason are not touched here.
void ClearUnsupported() {
    DestroyStringArray(runState.unsupportedKinds);
    GrowCountArray(0);
    runState.deepestNesting = 0;
    runState.lostCharacterTexts = 0;
    runState.lostCharacterNames = 0;
    runState.shortenedNames = 0;
}

int32_t NextHandle() {
    return ++runState.handleCounter;
}

// Only digits directly after '%' count: "%16.12g" gives width 16, "%g" gives 0. The precision is
// not read.
CCADString FormatReal(double value) {
    // The field width is the number between '%' and '.' (or the conversion) of numberFormat.
    int32_t width = 0;
    const char* format = runState.numberFormat.Text();
    const char* percent = std::strchr(format, '%');
    if (percent != nullptr) {
        for (const char* p = percent + 1; *p >= '0' && *p <= '9'; ++p) {
            width = width * 10 + (*p - '0');
            // Stopping at the first value above 64 bounds the width at 649, so a long digit run
            // cannot overflow it.
            if (width > 64) break;
        }
    }
    return CCADString(dxf::RealToText(value, width).c_str());
}

void NoteRefusal(int32_t row, const char* reason) {
    if (runState.refusalReason != nullptr) return;
    runState.refusalRow = row;
    runState.refusalReason = reason;
}
