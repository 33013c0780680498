// The process-wide run state of the DXF plug-in: the settings handed over by the exports, the
// counters that number exchange objects, styles and DXF handles, the import's warning lists, the
// DXF reader's current pair and the block stack of the export. One conversion runs at a time, on
// the host's user-interface thread, so one unguarded instance serves all of them.
#pragma once

#include <cstdint>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/growable_array.h"

class CDXF_BLOCK;

// The progress message of the host (WM_USER+3): wParam 0 starts a bar with range lParam,
// 1 sets the position lParam, 2 ends the bar.
inline constexpr uint32_t kProgressMessage = 1024 + 3;
// Conversions report progress only for source files larger than this many bytes.
inline constexpr int64_t kProgressThreshold = 50000;

// Delivers a window message synchronously to a window of the host; installed by the plug-in's
// entry layer (and by tests). Without one, progress messages go nowhere.
using MessageSender = void (*)(void* window, uint32_t message, intptr_t wParam, intptr_t lParam);

struct CurrentGroupPair {
    int32_t code = 0;
    CCADString value;
    int32_t sourceRow = 0;
};

struct PluginRunState {
    // Settings handed over by the exports.
    void* messageWindow = nullptr;
    double importScale = 1.0;
    int32_t importFlags = 0;
    double unitScale = 1.0;
    int32_t skipHiddenLayers = 0;
    // Numbering of exchange objects and styles: the next number is the counter plus 1.
    int32_t objectSerial = 0;
    int32_t styleSerial = 0;
    // The printf format that gives the field width of real values in DXF group codes ("%g" until
    // the first export sets width 16). The digits themselves are always the shortest text that
    // reads back exactly (FormatReal).
    CCADString numberFormat{"%g"};
    StringArray fontNames;
    StringArray unsupportedKinds;
    IntArray unsupportedCounts;
    // The longest chain of INSERTs the imported drawing places (0 without any).
    int32_t deepestNesting = 0;
    // The texts, and the different names, of the imported drawing that held characters the
    // program's code page lacks (shown as "?").
    int32_t lostCharacterTexts = 0;
    int32_t lostCharacterNames = 0;
    // The different names of the file (layers, blocks, styles) cut to what the program reads of
    // a name of their kind.
    int32_t shortenedNames = 0;
    // DXF reader and writer.
    CurrentGroupPair currentPair;
    int32_t rowCounter = 0;
    bool inputEnded = false; // the row reader met the end of the file
    // Why the file being imported was refused: the 1-based row where reading stopped and the
    // reason (one of the kRefusal texts), or null while nothing was refused.
    int32_t refusalRow = 0;
    const char* refusalReason = nullptr;
    int32_t handleCounter = 0;
    GrowableArray<CDXF_BLOCK*> blockStack;

    MessageSender sender = nullptr;

    PluginRunState() = default;
    PluginRunState(const PluginRunState&) = delete;
    PluginRunState& operator=(const PluginRunState&) = delete;
    ~PluginRunState();
};

extern PluginRunState runState;

// The reasons a refused import names, as the host's own import names them.
inline constexpr char kRefusalParagraph[] = "Paragrafo errato";
inline constexpr char kRefusalLastParagraph[] = "Ultimo paragrafo errato o mancante";
inline constexpr char kRefusalRecursion[] =
    "Ricorsività (un modulo viene direttamente o indirettamente a chiamare se stesso)";
inline constexpr char kRefusalMemory[] = "memoria esaurita";
inline constexpr char kRefusalNumber[] = "Valore numerico non valido (infinito o non numerico)";
// Notes why the import is refused, unless a reason was noted already (the first one stands).
void NoteRefusal(int32_t row, const char* reason);

// Sends the progress message to window when both the window and a sender exist.
void SendProgress(void* window, int32_t wParam, int32_t lParam);

// Adds 1 to the count of an entity or table name the import cannot convert; a name not yet
// listed (compared exactly) is appended with count 1.
void CountUnsupported(const char* name);
// Sets the count of the unsupported counts list (the growable-array rule).
void GrowCountArray(int32_t n);
// The program draws module instances nested up to this many deep; an import that nests deeper
// says so in its notice.
inline constexpr int32_t kDrawnNestingLevels = 64;
// Empties both unsupported lists and sets the nesting depth and the counts of texts and names
// that lost characters back to 0.
void ClearUnsupported();

// The next DXF handle: the handle counter plus 1, stored back.
int32_t NextHandle();

// A real value as written into a DXF group code: the shortest text that reads back as the same
// double, right-aligned in the field width of numberFormat (none for "%g").
CCADString FormatReal(double value);
