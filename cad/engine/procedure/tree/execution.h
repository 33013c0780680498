// Runs of a procedure tree: the run record and its modes, the result codes that travel up the
// tree, and what the procedure frame offers the run (the debugger state, the pause, Esc).
#pragma once

#include <cstdint>

#include "cad/engine/procedure/expression/evaluation.h" // the run-time errors
#include "cad/engine/procedure/tree/procedure_node.h"

struct Box;
struct RecordDocumento;
struct RecordInput;

// Run modes.
inline constexpr int32_t kRunDisegna = 0;
inline constexpr int32_t kRunSnap = 1;
inline constexpr int32_t kRunSeleziona = 2;
inline constexpr int32_t kRunDisegnaSelezione = 3;
inline constexpr int32_t kRunDisegnaMarcati = 4;
inline constexpr int32_t kRunEsporta = 5;
inline constexpr int32_t kRunInputDati = 6;
inline constexpr int32_t kRunDisegnaSempre = 7;
inline constexpr int32_t kRunStampe = 8;
inline constexpr int32_t kRunMetafile = 9;
inline constexpr int32_t kRunAppunti = 10;
inline constexpr int32_t kRunEsplodi = 11;
// The extents of what the run draws: each drawing block merges its object's box, with the values
// its parameters have there, into the module's box; the debugger does not stop such a run.
inline constexpr int32_t kRunLimiti = 12;

// Results of Execute besides 0 and the run-time errors 1-24.
inline constexpr int32_t kRunInterruzioneDebug = 14;
inline constexpr int32_t kRunInterrotto = 15;
inline constexpr int32_t kRunStopBlocco = -1;
inline constexpr int32_t kRunCycle = -2;
inline constexpr int32_t kRunExit = -3;

// View values of the run's module that the blocks read and write.
inline constexpr int32_t kGRCValoreStop = 4;            // the drawing was interrupted
inline constexpr int32_t kGRCValoreSnapFinito = 8;      // the snap search is done
inline constexpr int32_t kGRCValoreErrore = 301;        // error left by the engine routines
inline constexpr int32_t kGRCValoreCancellazione = 302; // erase mode set by a draw-control block

// Debugger states of the frame.
inline constexpr int32_t kDebugInattivo = 0;
inline constexpr int32_t kDebugGo = 1;
inline constexpr int32_t kDebugStep = 2;
inline constexpr int32_t kDebugPausa = 3;

// The notification sent to the frame window when a run pauses (1) and resumes (3).
inline constexpr uint32_t kMsgDebugger = 0x458;
inline constexpr int32_t kDebugNotificaPausa = 1;
inline constexpr int32_t kDebugNotificaRiprende = 3;

struct RunRecord {
    int32_t mode = kRunDisegna;
    // Mode 1: the snap call-back's candidate list and cursor point.
    struct {
        Box* list = nullptr;
        double* x = nullptr;
        double* y = nullptr;
    } snapArgs;
    // Mode 2: the input record and the check kind; mode 3: the input record's bytes.
    struct {
        RecordInput* input = nullptr;
        int32_t checkKind = 0;
        uint8_t* inputBytes = nullptr;
    } selectArgs;
    int32_t flagMask = 0;
    RecordDocumento* drawContext = nullptr;
    RecordModulo* module = nullptr;
};

// What the procedure frame that shows a tree offers its runs: the debugger fields and the
// operations of the pause. The frame of the procedure window derives from it.
class ProcessFrameLink {
  public:
    virtual ~ProcessFrameLink() = default;

    int32_t debugState = kDebugInattivo;
    CCADPNode* pausedNode = nullptr;
    CCADPNode* lastNode = nullptr;
    CCADPNode* stopNode = nullptr;
    CCADPNodeArray printBlocks;

    // The module whose tree the frame shows.
    virtual RecordModulo* Module() const = 0;
    // Sends the debugger notification (kMsgDebugger) with wParam to the frame window.
    virtual void NotifyDebugger(int32_t wParam) = 0;
    // True while the Esc key is held down.
    virtual bool EscapePressed() = 0;
    // One round of the application's message loop while a run is paused: handles the waiting
    // messages (a quit request is posted again for after the run), through which the frame's
    // Go, Step and Stop commands change debugState.
    virtual void PumpWhilePaused() = 0;
};

// View value code of the run's module (0 when the module has no view record).
int32_t RunViewValue(RecordModulo& module, int32_t code);

// The message of result code r of a run: string 293 + r.
inline constexpr int32_t RunResultStringId(int32_t result) {
    return 293 + result;
}
