// The runs and code texts of the run-program, draw-control and print blocks.
#include "cad/engine/procedure/tree/action_blocks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/procedure/tree/action_host.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/transforms.h"
#include "platform/core/windows_path.h"
#include "platform/gdi/gdi.h"

namespace {

// Runs three kinds of procedure block and gives each its line of code text. Starting a program,
// drawing control and printing act only in certain run modes and otherwise return 0, so a block
// can be visited in passes that do not concern it. Programs and printer settings are reached
// through the action host. Printing also needs a pair of calls: InstallPrintSettings swaps the
// block's settings in, and RestorePrintSettings must follow to put the earlier ones back.
constexpr int32_t kStringControlloDisegno = 510;
constexpr int32_t kStringStampa = 3230;
constexpr int32_t kGRCValoreRidisegna = 1;  // bit 0: the repaint that follows View > Redraw
constexpr int32_t kGRCValoreDC = 5;         // the device and attribute contexts
constexpr int32_t kGRCValoreSfondo = 101;   // background colour

bool RegularFile(const std::string& path) {
    struct stat status{};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool DrawingRun(const RunRecord& run) {
    return run.mode == kRunDisegna || run.mode == kRunDisegnaSempre;
}

// Clears a rectangle of the view (all of it with "Cancella tutto") in the background colour.
void ClearRectangle(RecordModulo& module, const CCADPDrawControl& block) {
    uint8_t* grc = module.grc;
    if (!grc) return;
    uint32_t contexts[2] = {0, 0};
    LoadValueGRC(module, contexts, kGRCValoreDC);
    const HDC dc = contexts[0];
    if (!dc) return;
    int32_t area[4] = {0, 0, 0, 0};
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) {
        std::memcpy(&area[2], grc + kGRCLarghezzaPixel, 4);
        std::memcpy(&area[3], grc + kGRCAltezzaPixel, 4);
    } else {
        area[2] = GetDeviceCaps(dc, HORZRES);
        area[3] = GetDeviceCaps(dc, VERTRES);
    }
    if (block.controlValue == 0) {
        double corners[2][2] = {{block.x1, block.y1}, {block.x2, block.y2}};
        int32_t pixels[2][2];
        for (int k = 0; k < 2; ++k) {
            // TrasUCSPunto changes the corner in place, and the pixel conversion then takes the
            // changed values.
            TrasUCSPunto(grc, corners[k][0], corners[k][1]);
            const double world[3] = {corners[k][0], corners[k][1], 0};
            TrasMondoPixel(grc, pixels[k], world);
        }
        // The corners may come in any order, so the smaller and larger pixel are found on each
        // axis and clipped to the view. The 1 added makes the far corner's pixel part of the area:
        // corners at 40 and 10 give 10 to 41, a width of 31.
        area[0] = std::max(area[0], std::min(pixels[0][0], pixels[1][0]));
        area[1] = std::max(area[1], std::min(pixels[0][1], pixels[1][1]));
        area[2] = std::min(area[2], std::max(pixels[0][0], pixels[1][0]) + 1);
        area[3] = std::min(area[3], std::max(pixels[0][1], pixels[1][1]) + 1);
    }
    if (area[2] <= area[0] || area[3] <= area[1]) return;
    int32_t colour = 0;
    LoadValueGRC(module, &colour, kGRCValoreSfondo);
    const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
    const HGDIOBJ previous = SelectObject(dc, brush);
    PatBlt(dc, area[0], area[1], area[2] - area[0], area[3] - area[1], PATCOPY);
    // The brush must leave the device context before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(brush);
}

} // namespace

// --- run program ---

bool IsExecutableRegularFile(const std::string& path) {
    return RegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// Returns an empty text when nothing is found. An absolute path is not searched for elsewhere;
// another name is tried in the document's folder first, and only a bare name goes on to PATH. The
// document's folder accepts any regular file, which Execute may hand to the desktop, while a file
// found through PATH must be executable.
std::string RunProgramFile(const std::string& fileName) {
    const std::string name = platform::FromWindowsPath(fileName);
    if (name.empty()) return {};
    if (name.front() == '/') return RegularFile(name) ? name : std::string();
    const std::string folder = DocumentFolder();
    // The folder and name are joined directly, so DocumentFolder must end with its separator.
    if (!folder.empty() && RegularFile(folder + name)) return folder + name;
    if (name.find('/') != std::string::npos) return {};
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty PATH entry is skipped, so the current folder is not searched through it.
        if (!dir.empty() && IsExecutableRegularFile(dir + "/" + name)) return dir + "/" + name;
    }
    return {};
}

int32_t CCADPExecute::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    const bool dataInput = run.mode == kRunInputDati;
    // Besides data input, a drawing run acts only when the block's flag asks for it; other modes
    // return 0 without looking for the file.
    if (!dataInput && !((runFlags & kExecuteAncheDisegno) && DrawingRun(run))) return 0;
    ProcedureActionHost* host = GetProcedureActionHost();
    const std::string program = RunProgramFile(fileName);
    if (!host || program.empty()) return kRunErroreExecute;
    const bool executable = IsExecutableRegularFile(program);
    const ActionRequest request{executable ? ActionKind::kStartProgram : ActionKind::kOpenFile, DocumentPath(),
                                program, executable ? commandLine : std::string()};
    // A drawing run never asks: it starts nothing until the user has allowed the command.
    if (!ActionPermitted(request, dataInput, result)) return result;
    // A file that is not a program is opened by the desktop, and never waited for.
    if (!executable) return host->OpenWithDesktop(program) ? 0 : kRunErroreExecute;
    const int32_t started = host->StartProgram(program, commandLine, DocumentFolder());
    if (started == 0) return kRunErroreExecute;
    if (!(runFlags & kExecuteAttendi)) {
        host->ReleaseProgram(started);
        return 0;
    }
    result = WaitInSlices([host, started](int32_t slice) { return host->WaitProgram(started, slice); }, kRunAnnullato);
    // A wait that ends with a non-zero result, such as a cancelled one, gives the program up here.
    if (result != 0) host->ReleaseProgram(started);
    return result;
}

std::string CCADPExecute::GetCodeText() const {
    return WithCommentSuffix(fileName + " " + commandLine, comment);
}

// --- draw control ---

int32_t CCADPDrawControl::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    if (!run.module || !run.module->grc) return 0;
    RecordModulo& module = *run.module;
    // The erase flag is stored before the run mode is tested, so a run that does not draw still
    // updates it for whatever reads it next.
    if (controlKind == kControlloDisegna || controlKind == kControlloCancella) {
        int32_t erase = controlKind == kControlloCancella ? 1 : 0;
        StoreValueGRC(module, &erase, kGRCValoreCancellazione);
    }
    if (!DrawingRun(run)) return 0;
    switch (controlKind) {
    case kControlloDisegna:
        SetModeDrawModulo(module, kModoOggetti);
        return 0;
    case kControlloCancella:
        SetModeDrawModulo(module, kModoCancella);
        return 0;
    case kControlloPausa: {
        // Only a repaint with bit 0 set waits, and a length of zero or less is no pause.
        if ((RunViewValue(module, kGRCValoreRidisegna) & 1) == 0 || controlValue <= 0) return 0;
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(controlValue);
        return WaitInSlices(
            [end](int32_t slice) {
                // Sleeps for the shorter of the slice and the time left: a pause of 250 ms in
                // slices of 100 sleeps about 100, 100 and 50. The steady clock keeps the end fixed
                // even when the system time is changed.
                const auto now = Clock::now();
                if (now >= end) return true;
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
                ::usleep(static_cast<useconds_t>(std::min<int64_t>(left, slice)) * 1000);
                return Clock::now() >= end;
            },
            kRunInterrotto);
    }
    case kControlloRiquadro:
        ClearRectangle(module, *this);
        return 0;
    default:
        return 0;
    }
}

std::string CCADPDrawControl::GetCodeText() const {
    // Kinds select consecutive strings from 510, so kind 2 reads string 512.
    std::string text = CodeTextString(kStringControlloDisegno + controlKind);
    if (controlKind == kControlloPausa) text += "(" + std::to_string(controlValue) + ")";
    return WithCommentSuffix(text, comment);
}

// --- print ---

int32_t CCADPStampa::Execute(RunRecord& run) {
    if (Disabled()) return 0;
    if (run.mode == kRunStampe) {
        // The list gets the block's own address, so the block must live as long as the list is
        // used.
        if (frame) frame->printBlocks.push_back(this);
        return 0;
    }
    if (run.mode == kRunDisegna && frame && frame->stopNode == this) {
        // A skip count of 2 lets the first two passes by and stops on the third.
        if (skipCount == 0) return kRunStopBlocco;
        --skipCount;
    }
    return 0;
}

std::string CCADPStampa::GetCodeText() const {
    return WithCommentSuffix(CodeTextString(kStringStampa), comment);
}

// The current settings are saved before the block's own replace them. RestorePrintSettings must
// run before the next install, which would otherwise overwrite the saved copies with the block's
// settings.
void CCADPStampa::InstallPrintSettings(RecordModulo& module) {
    ProcedureActionHost* host = GetProcedureActionHost();
    savedPageRecord_.assign(module.stampa, module.stampa + kSizePrintState);
    std::copy_n(pageRecord.begin(), std::min<size_t>(pageRecord.size(), kSizePrintState), module.stampa);
    savedDevNames_.clear();
    savedDevMode_.clear();
    if (host) {
        host->GetPrinterBlocks(savedDevNames_, savedDevMode_);
        host->SetPrinterBlocks(devNames, devMode);
        host->SetProcedurePrinting(true);
    }
    installed_ = true;
}

void CCADPStampa::RestorePrintSettings(RecordModulo& module, int32_t result) {
    if (!installed_) return;
    ProcedureActionHost* host = GetProcedureActionHost();
    // A result of 1 makes the settings now in force the block's own. They must be read before the
    // saved ones are put back.
    if (result == 1) {
        pageRecord.assign(module.stampa, module.stampa + kSizePrintState);
        if (host) host->GetPrinterBlocks(devNames, devMode);
    }
    std::copy(savedPageRecord_.begin(), savedPageRecord_.end(), module.stampa);
    if (host) {
        host->SetPrinterBlocks(savedDevNames_, savedDevMode_);
        host->SetProcedurePrinting(false);
    }
    installed_ = false;
    savedPageRecord_.clear();
    savedDevNames_.clear();
    savedDevMode_.clear();
}
