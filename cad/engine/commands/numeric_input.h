// Numbers typed in the number input bar while a command waits for a point or a value. A step of
// a command announces what it wants (InputNumericSet: the kind of value, the reference system to
// propose, the systems allowed, its reference points and the values to start with); the bar then
// calls InputNumeric after every refresh and every commit, which checks the typed values, turns
// them into the command's current point (as a mouse position would be), computes what the bar
// shows for the current position and remembers what was typed, per module view.
#pragma once

#include <cstdint>

#include "cad/engine/commands/job_event.h"
#include "cad/engine/geometry/input_record_layout.h"

struct RecordModulo;

// Numeric modes: the group of a sub-mode, which the bar uses for its label and fields.
inline constexpr int32_t kNumericoPunto = 100;
inline constexpr int32_t kNumericoSpostamento = 200;
inline constexpr int32_t kNumericoPuntoStira = 210;
inline constexpr int32_t kNumericoDistanza = 300;
inline constexpr int32_t kNumericoAngolo = 400;
inline constexpr int32_t kNumericoScalaXY = 500; // known to the bar, never set by the engine
inline constexpr int32_t kNumericoScala = 600;
inline constexpr int32_t kNumericoScalaZoom = 700;

// Request codes of barState besides a commit's mode code.
inline constexpr int32_t kBarNuovo = 0;
inline constexpr int32_t kBarAggiorna = 1;

// Mode codes: 11 + 10 x system + form, plus 100 for scalar values.
inline constexpr int32_t kModoScalare = 100;

// Bits of allowedSystems.
inline constexpr int32_t kSistemaGenerale = 0x1;
inline constexpr int32_t kSistemaRelativo = 0x2;
inline constexpr int32_t kSistemaIncrementale = 0x4;
inline constexpr int32_t kValoriScalari = 0x8;

// Messages (string ids) of a refused value.
inline constexpr int32_t kMsgValoreNonPositivo = 14742; // "Valore minore o uguale a zero non ammesso"
inline constexpr int32_t kMsgScalaNonAmmessa = 14733;   // "Moltiplicatore di scala non ammesso"
// A store refused because the values given make an object no document may hold (one past the
// range of a number).
inline constexpr int32_t kMsgRisultatoNonValido = 244; // "ATTENZIONE! Numero non valido."

// Scale factors outside this range are refused when typed and replaced by 1 when proposed.
inline constexpr double kScalaMinima = 1e-9;
inline constexpr double kScalaMassima = 1e9;

// The module view's block of remembered values: stored part of the view record, inside its
// typed-value memory, clear of the memory's defaults so that a new view proposes zeros and
// (through the range rule) scale factors of 1.
inline constexpr int32_t kGRCValoriRicordati = 640;

// The numeric mode of a sub-mode, 0 for a sub-mode the engine does not know.
int32_t ModoNumerico(int32_t subMode);

// The remembered block of the module's view record, read and written whole.
ValoriRicordati LeggiValoriRicordati(const uint8_t* grc);
void ScriviValoriRicordati(uint8_t* grc, const ValoriRicordati& values);

// Sets up the number-bar block of record for a new step: numeric mode and sub-mode, the proposed
// mode code and allowed systems from the key flags, the values remembered for the sub-mode in the
// module's view, and the two reference points (1-based point-buffer positions, 0 = the last one).
// A sub-mode the engine does not know is the fatal error "InputNumericSet1".
void InputNumericSet(RecordModulo& module, RecordInput& record, int32_t subMode, int32_t keyFlags,
                     int32_t reference1, int32_t reference2);

// Checks and applies what the bar wrote into record (see the file comment). message: 0 accepted,
// 14742 or 14733 refused; untouched when number input is not live for record or grc. work is not
// used; it is there for the bar, which passes the engine's work structure.
void InputNumeric(void* work, uint8_t* grc, RecordInput& record, int32_t& message);

// Stores record's typed values into the slot of its sub-mode (sub-mode 100 stores nothing).
void InputNumeric_SetValINV(ValoriRicordati& block, const RecordInput& record);
