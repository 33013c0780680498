// The engine's menus and command dispatch: the shell asks the engine for the items and states of
// the data menu ("&Inserisci") and the analysis menu ("&Analisi") each time they open, and hands
// every command 10000-19999 back to Input (data commands) or Esegui (analysis commands). Printing
// walks the report parts one call at a time (PrintNextPart).
//
// The masks, analyses, report writers and drawing requests behind the commands belong to other
// parts of the engine; the dispatcher reaches them through the tables below. A command whose entry
// is still empty answers with the warning 18415 "Funzione non abilitata" and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// The record of one command, owned by the shell and filled by the engine.
struct CommandResult {
    int32_t textTitle;  // > 0: string id under which the shell shows the output file
    int32_t outputFile; // engine file handle of the command's output file (made by the shell)
    int32_t reserved;   // 0
    int32_t refresh;    // 1: drawings were sent to the CAD program
};
static_assert(sizeof(CommandResult) == 16 && offsetof(CommandResult, outputFile) == 4 &&
              offsetof(CommandResult, refresh) == 12);

// One menu item; in/out record of GetMenuNode and GetInputState.
struct MenuNode {
    int32_t node;    // mask or command code; negative: a separator; 0: before the first / after the last
    int32_t caption; // string id of the caption
    int32_t command; // string id used as command id (10000-19999) and status-bar prompt
    int32_t parent;  // the node whose items are listed (0: the top level)
    int32_t submenu; // 1 when the item opens a sub-menu of its own items
};
static_assert(sizeof(MenuNode) == 20);

inline constexpr int32_t kMenuData = 1;     // "&Inserisci"
inline constexpr int32_t kMenuAnalysis = 2; // "&Analisi"

// Analysis bits of RecordDOC.
inline constexpr int32_t kAnalysisMesh = 1;
inline constexpr int32_t kAnalysisThermal = 2;
inline constexpr int32_t kAnalysisDomains = 4;
inline constexpr int32_t kAnalysisShear = 8;

inline constexpr int32_t kTextFunctionDisabled = 18415; // "Funzione non abilitata"

// Moves node to the next item of node.parent (mode 1) or of the analysis menu (mode 2); node 0
// starts a list and comes back after its last item. Any other mode changes nothing.
void GetMenuNode(MenuNode& node, const int32_t& mode);
// 0 disabled, 1 enabled, 2 enabled and checked. Any other mode leaves state unchanged.
void GetInputState(const MenuNode& node, int32_t& state, const int32_t& mode);
// Runs the data-menu command node.node.
void Input(MenuNode& node, CommandResult& result);
// Runs the analysis command node.node.
void Esegui(MenuNode& node, CommandResult& result);
// One step of printing, starting with step 0 and called until step is 0 again. part and part2
// receive the string id of the part written into outputFile (0 when none).
void PrintNextPart(int32_t& step, const int32_t& outputFile, int32_t& part, int32_t& part2);

// Asks the CAD program, through the installed drawing request, to show up to two drawings (0:
// none); sets result.refresh when it did. Nothing happens while no request routine is installed.
void ShowCadDrawings(CommandResult& result, const int32_t& first, const int32_t& second);

// The routines the dispatcher reaches.

// Shows the mask of a data-menu command; status non-zero (1 for the masks that say so) when the user
// confirmed a change.
using InputMaskRoutine = void (*)(const int32_t& code, int32_t& status);
// An analysis or report command (the result was cleared, its output file kept).
using EseguiRoutine = void (*)(MenuNode& node, CommandResult& result);
// Asks the CAD program to show up to two drawings (0: none) and sets result.refresh.
using DrawingRequestRoutine = void (*)(CommandResult& result, const int32_t& first, const int32_t& second);

struct PrintRoutines {
    void (*selection)(int32_t& status);          // the print-selection mask; 1 when confirmed
    void (*header)(const char16_t* banner);      // report title lines
    void (*dataReport)(const int32_t& language); // input data
    void (*resultReport)(const int32_t& kind, const int32_t& language); // 1 thermal, 2 static, 3 shear
};

// Each setter installs the routine of a code (or of every code of its table entry) and returns the
// one it replaces; null empties the entry. Setting a code the dispatcher does not know is fatal.
InputMaskRoutine SetInputRoutine(int32_t code, InputMaskRoutine routine);
EseguiRoutine SetEseguiRoutine(int32_t code, EseguiRoutine routine);
DrawingRequestRoutine SetDrawingRequestRoutine(DrawingRequestRoutine routine);
PrintRoutines SetPrintRoutines(const PrintRoutines& routines);
