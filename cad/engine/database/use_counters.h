// Use counters of style entries, modules and module variables: their update when one object
// enters or leaves a module, the check and repair of every counter after a document was read,
// and the check of the ties between objects that follows it.
#pragma once

#include <cstdint>
#include <vector>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Operations of AggiornaContatori (any other value raises, as 4 does).
inline constexpr int32_t kContatoriAumenta = 4;
inline constexpr int32_t kContatoriDiminuisci = 5;

// Notices shown when a counter was found wrong after reading, and the broken-ties error.
inline constexpr int32_t kMsgContatoreModulo = 13101;
inline constexpr int32_t kMsgContatoriStili = 13102; // + style index 0..5 (colour .. point)
inline constexpr int32_t kMsgContatoriVariabili = 13108;
inline constexpr int32_t kMsgTieAvariati = 13111;

// Raises or lowers the counters of what one expanded object of the module refers to: its
// styles, the variables its parameters name and the module it places. References to codes
// that their table does not hold are skipped.
void AggiornaContatori(RecordDocumento& document, RecordModulo& module, const OggettoEspanso& object,
                       int32_t operation);

// NewCodeC on the use counter of a module (notice kMsgContatoreModulo, owner: that module) or of
// one of owner's variables (kMsgContatoriVariabili). A counter that a command would take below
// zero is repaired by NewCodeC and told with the notice the reader gives when it repairs one.
void CambiaContatore(int32_t& counter, int32_t step, const RecordModulo& owner, int32_t notice);

void ControllaContatori(RecordDocumento& document);
void RicontaContatori(RecordDocumento& document);
void CorreggiContatori(RecordDocumento& document, RecordDocumento& copy);
// status 0 when every tie has exactly one partner entry in the object it names, else 1 (after
// the message 13111).
void ControllaTie(RecordDocumento& document, int32_t& status);

// A module the load checks took objects or variable links out of: its kind and code, how many
// objects, and how many of its variables lost a link to a global variable that is not there.
// An entry with windows counts the stored module windows a reader left out, those naming a module
// the document does not hold (its kind and code are then the window's, and name nothing). An entry
// with settings names the document settings a reader found damaged and reset to their defaults
// (bits kImpostazione...), and names no module either.
struct ModuloTralasciato {
    int32_t tipo;
    int32_t codice;
    int32_t oggetti;
    int32_t legami = 0;
    int32_t finestre = 0;
    int32_t impostazioni = 0;
};
inline constexpr int32_t kImpostazioneUnitaLineare = 1;
inline constexpr int32_t kImpostazioneUnitaAngolare = 2;
inline constexpr int32_t kImpostazioneStampante = 4;
inline constexpr int32_t kImpostazioneUnitaStiliQuota = 8; // the unit records of dimension styles
inline constexpr int32_t kImpostazioneStiliTesto = 16;     // any value of a text style
inline constexpr int32_t kImpostazioneStiliQuota = 32;     // any other value of a dimension style
inline constexpr int32_t kImpostazioneStiliLinea = 64;
inline constexpr int32_t kImpostazioneStiliTratteggio = 128;
inline constexpr int32_t kImpostazioneStiliPunto = 256;
inline constexpr int32_t kImpostazioneValoriVariabili = 512; // values the variables grids refuse
inline constexpr int32_t kImpostazioneVariabili = 1024;      // a variable's type, shape, rule or name
inline constexpr int32_t kImpostazioneModulo = 2048;         // a stored view value of a module
inline constexpr int32_t kImpostazioneLayer = 4096;          // a layer's flags, colour or name

// The checks of a document read whole, with every object expanded once: the recount and repair
// of ControllaContatori and the tie check of ControllaTie, run over the document before anything
// is reported, so that a reader can still refuse it.
class ControlliLettura {
  public:
    // Keeps the stored counters aside, recounts them and checks the ties. `accept` is asked about
    // every object just expanded, with its module. An object it refuses is taken out of its module
    // as deleting it would take it (the objects tied to it lose their ties to it), is not counted,
    // and its module is listed in Tralasciati(); the rest of the module and the other modules stay.
    // A variable linked to a global variable the document does not hold (or of another type)
    // loses its link, and its module is listed too.
    using Accetta = bool (*)(const RecordDocumento& document, const RecordModulo& module,
                             const OggettoEspanso& object);
    void Esegui(RecordDocumento& document, Accetta accept);
    // The modules that lost objects, in the order they were checked.
    const std::vector<ModuloTralasciato>& Tralasciati() const { return tralasciati_; }
    // Reports the repaired counters as ControllaContatori does, then the ties as ControllaTie
    // does; returns its status. Once objects were taken out the stored counters count them too,
    // so the counters are repaired without a notice: the notice of the objects left out says it.
    int32_t Segnala(RecordDocumento& document);

  private:
    std::vector<int32_t> stored_;
    std::vector<ModuloTralasciato> tralasciati_;
    bool legamiCoerenti_ = true;
};
