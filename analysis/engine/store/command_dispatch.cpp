// The data-menu dispatcher Input, the analysis dispatcher Esegui, the print steps, and the tables
// through which they reach the masks, analyses, report writers and drawing requests.
#include "analysis/engine/store/command_dispatch.h"

#include <cstring>

#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/language.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

void Fatal(const char* name) {
    DOCFatalError(name, static_cast<int32_t>(std::strlen(name)));
}

// What a confirmed data change does to the results and which drawings it shows.
enum class ChangeRule {
    ClearAll,        // every result stale; the section
    KeepMesh,        // the mesh stays; the section, and the mesh when there was one
    KeepThermal,     // mesh and thermal results stay; the section with what is still current
    FireCurve,       // the mesh stays; the fire curves when asked from the options
    ReferenceAction, // results stay; the domain drawings
    VerifyActions,   // results stay; the domain drawings
    Display,         // results stay; the section
    DocumentName,    // results stay; maybe start collecting report texts
    Nothing,         // a data base: the project is unchanged
};

struct InputCommand {
    int32_t first;
    int32_t last;
    bool exactlyOne; // the mask's status must be 1, not just non-zero
    ChangeRule rule;
    InputMaskRoutine routine;
};

InputCommand g_inputCommands[] = {
    {10001, 10010, true, ChangeRule::ClearAll, nullptr},        // geometric sections
    {10011, 10012, true, ChangeRule::KeepThermal, nullptr},     // bar groups
    {10019, 10019, false, ChangeRule::KeepMesh, nullptr},       // thermal parameters of materials
    {10020, 10020, false, ChangeRule::KeepMesh, nullptr},       // thermal parameters of the boundary
    {10023, 10023, false, ChangeRule::KeepThermal, nullptr},    // calculation type
    {10030, 10030, false, ChangeRule::KeepThermal, nullptr},    // reference system
    {10033, 10033, true, ChangeRule::KeepThermal, nullptr},     // tendons
    {10034, 10034, true, ChangeRule::ClearAll, nullptr},        // boundary
    {10038, 10038, false, ChangeRule::KeepThermal, nullptr},    // material curves
    {10039, 10039, false, ChangeRule::KeepThermal, nullptr},    // shear options
    {10041, 10041, false, ChangeRule::KeepThermal, nullptr},    // static parameters of materials
    {10044, 10045, false, ChangeRule::FireCurve, nullptr},      // fire curve
    {10047, 10047, true, ChangeRule::ClearAll, nullptr},        // section components
    {10063, 10063, false, ChangeRule::KeepThermal, nullptr},    // domain precision
    {10091, 10093, false, ChangeRule::Nothing, nullptr},        // section data bases
    {10100, 10100, false, ChangeRule::KeepThermal, nullptr},    // materials
    {10120, 10120, false, ChangeRule::KeepThermal, nullptr},    // elastic strains
    {10151, 10151, true, ChangeRule::ReferenceAction, nullptr}, // reference action
    {10152, 10152, true, ChangeRule::VerifyActions, nullptr},   // verification actions
    {10231, 10231, true, ChangeRule::ClearAll, nullptr},        // FdS merge
    {10241, 10242, false, ChangeRule::Display, nullptr},        // display options
    {17511, 17511, true, ChangeRule::DocumentName, nullptr},    // document name
};

struct EseguiCommand {
    int32_t code;
    EseguiRoutine routine;
};

DrawingRequestRoutine g_drawingRequest = nullptr;
PrintRoutines g_print{};

// Code 10 asks only for the drawing of the section, which needs no routine of its own.
void ShowSectionDrawing(MenuNode&, CommandResult& result) {
    if (g_drawingRequest) g_drawingRequest(result, 101, 0);
}

EseguiCommand g_eseguiCommands[] = {
    {3, nullptr},  {4, nullptr},  {5, nullptr},  {6, nullptr},  {7, nullptr}, {10, ShowSectionDrawing},
    {21, nullptr}, {22, nullptr}, {23, nullptr}, {25, nullptr},
};

InputCommand* FindInputCommand(int32_t code) {
    for (InputCommand& command : g_inputCommands)
        if (code >= command.first && code <= command.last) return &command;
    return nullptr;
}

EseguiCommand* FindEseguiCommand(int32_t code) {
    for (EseguiCommand& command : g_eseguiCommands)
        if (command.code == code) return &command;
    return nullptr;
}

// Keeps the output file and clears the rest of the result.
void StartCommand(CommandResult& result) {
    const int32_t output = result.outputFile;
    result = CommandResult{};
    result.outputFile = output;
    GV().outputFile = output;
}

void FunctionDisabled() {
    MessageBoxIds(kTextFunctionDisabled, 2);
}

bool NameStartsWith(const char16_t* name, const char16_t* prefix) {
    for (; *prefix != u'\0'; ++name, ++prefix)
        if (*name != *prefix) return false;
    return true;
}

// Applies a confirmed change of a command: the saved flag, the analysis bits, and up to two
// drawings in drawing[0..1].
void ApplyChange(int32_t code, ChangeRule rule, int32_t drawing[2]) {
    RecordDOC& doc = DOC();
    const int32_t before = doc.analysisBits;
    const bool domains = (before & kAnalysisDomains) != 0;
    if (rule == ChangeRule::Nothing) return;
    doc.savedFlag = 0;
    switch (rule) {
    case ChangeRule::ClearAll:
        doc.analysisBits = 0;
        drawing[0] = 101;
        break;
    case ChangeRule::KeepMesh:
        doc.analysisBits = before & kAnalysisMesh;
        drawing[0] = 101;
        if ((before & kAnalysisMesh) != 0) drawing[1] = 102;
        break;
    case ChangeRule::KeepThermal: {
        const int32_t kept = before & (kAnalysisMesh | kAnalysisThermal);
        doc.analysisBits = kept;
        if (kept == 0) {
            drawing[0] = 101;
        } else if (kept == kAnalysisMesh) {
            drawing[0] = 101;
            drawing[1] = 102;
        } else if (kept == (kAnalysisMesh | kAnalysisThermal)) {
            drawing[0] = 101;
            drawing[1] = 103;
        }
        break;
    }
    case ChangeRule::FireCurve:
        doc.analysisBits = before & kAnalysisMesh;
        if (code == 10044) drawing[0] = 110;
        break;
    case ChangeRule::ReferenceAction:
    case ChangeRule::VerifyActions: {
        if (!domains) break;
        const int32_t type = doc.domainType;
        if (type == 4 || type == 5) {
            drawing[0] = 103;
            drawing[1] = type == 4 ? 108 : 109;
        } else if (rule == ChangeRule::VerifyActions && type == 6) {
            drawing[0] = 103;
            drawing[1] = 105;
        } else if (rule == ChangeRule::VerifyActions && type == 7) {
            drawing[0] = 105;
            drawing[1] = 106;
        }
        break;
    }
    case ChangeRule::Display:
        drawing[0] = 101;
        break;
    case ChangeRule::DocumentName:
        // A document named "+(MD)+..." collects the texts of the reports for translation.
        if (NameStartsWith(doc.documentName, u"+(MD)+")) {
            GV().languageMode = -1;
            LanguageResource(0, nullptr, 0, 1);
        }
        break;
    case ChangeRule::Nothing:
        break;
    }
}

// Writes one report part into the output file of RecordGV.
void WritePart(int32_t group) {
    const int32_t all = 0;
    if (g_print.header && group == 1) g_print.header(GV().banner);
    if (group == 1) {
        if (g_print.dataReport) g_print.dataReport(all);
        return;
    }
    const int32_t kind = group - 1;
    if (g_print.resultReport) g_print.resultReport(kind, all);
}

int32_t SelectionSum(int32_t group) {
    const int32_t* flags = GV().printSelection;
    switch (group) {
    case 1:
        return flags[0] + flags[1] + flags[2];
    case 2:
        return flags[3] + flags[4] + flags[5];
    case 3:
        return flags[6] + flags[7];
    default:
        return flags[8];
    }
}

} // namespace

void Input(MenuNode& node, CommandResult& result) {
    StartCommand(result);
    const int32_t code = node.node;
    if (code == 0) return;
    InputCommand* command = FindInputCommand(code);
    if (!command) {
        Fatal("Input");
        return;
    }
    int32_t status = 0;
    if (command->routine)
        command->routine(code, status);
    else
        FunctionDisabled();
    const bool confirmed = command->exactlyOne ? status == 1 : status != 0;
    int32_t drawing[2] = {0, 0};
    if (confirmed) ApplyChange(code, command->rule, drawing);
    UpdateFckSez();
    if ((drawing[0] != 0 || drawing[1] != 0) && g_drawingRequest)
        g_drawingRequest(result, drawing[0], drawing[1]);
}

void Esegui(MenuNode& node, CommandResult& result) {
    StartCommand(result);
    EseguiCommand* command = FindEseguiCommand(node.node);
    if (!command) {
        Fatal("*");
        return;
    }
    if (command->routine)
        command->routine(node, result);
    else
        FunctionDisabled();
}

void ShowCadDrawings(CommandResult& result, const int32_t& first, const int32_t& second) {
    if (g_drawingRequest) g_drawingRequest(result, first, second);
}

void PrintNextPart(int32_t& step, const int32_t& outputFile, int32_t& part, int32_t& part2) {
    static constexpr int32_t kPartIds[] = {15001, 15021, 15031, 15036};
    GV().outputFile = outputFile;
    if (step > 5) return;
    part = part2 = 0;
    if (step <= 0) {
        int32_t status = 0;
        if (g_print.selection)
            g_print.selection(status);
        else
            FunctionDisabled();
        step = status == 1 ? 1 : 0;
        return;
    }
    for (int32_t group = step; group <= 4; ++group) {
        if (SelectionSum(group) == 0) continue;
        step = group + 1;
        WritePart(group);
        part = part2 = kPartIds[group - 1];
        return;
    }
    step = 0;
}

InputMaskRoutine SetInputRoutine(int32_t code, InputMaskRoutine routine) {
    InputCommand* command = FindInputCommand(code);
    if (!command) {
        Fatal("SetInputRoutine");
        return nullptr;
    }
    const InputMaskRoutine previous = command->routine;
    command->routine = routine;
    return previous;
}

EseguiRoutine SetEseguiRoutine(int32_t code, EseguiRoutine routine) {
    EseguiCommand* command = FindEseguiCommand(code);
    if (!command) {
        Fatal("SetEseguiRoutine");
        return nullptr;
    }
    const EseguiRoutine previous = command->routine;
    command->routine = routine;
    return previous;
}

DrawingRequestRoutine SetDrawingRequestRoutine(DrawingRequestRoutine routine) {
    const DrawingRequestRoutine previous = g_drawingRequest;
    g_drawingRequest = routine;
    return previous;
}

PrintRoutines SetPrintRoutines(const PrintRoutines& routines) {
    const PrintRoutines previous = g_print;
    g_print = routines;
    return previous;
}
