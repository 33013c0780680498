// The clipboard document: a copy of the current document reduced to one module holding copies
// of the selected objects (new codes, untied objects moved so the base point becomes the
// origin) and to the modules, styles and layers they use. It is written through the
// application's SaveDocToTempFile call-back as document kind 10002.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct RecordDocumento;
struct RecordModulo;

// Words of the document head that name the root module and the kind kept for the paste.
inline constexpr int32_t kTestaTipoRadice = 1;
inline constexpr int32_t kTestaCodiceRadice = 2;
inline constexpr int32_t kTestaTipoOrigine = 3;

// Runs the procedure of a process or procedure module in its clipboard mode; the procedure's
// drawing node hands each object it draws to EsportaClipboard_Oggetto. Installed by the shell;
// while none is installed such a module gives no objects.
using ClipboardProcessoFn = void (*)(RecordDocumento& document, RecordModulo& module);
void SetClipboardProcesso(ClipboardProcessoFn run);

// Builds the clipboard document of the objects with the given codes of module (codes naming no
// object are passed over) around base and hands it to SaveDocToTempFile. module is unchanged.
void EsportaClipboard(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                      const double (&base)[3]);
// Builds the same document into clipboard (a record made by CreateDocumento) without writing it;
// clipboard stays empty (head word 1 is 0) when module is not one of document's.
void CreaDocumentoClipboard(RecordDocumento& clipboard, RecordDocumento& document, RecordModulo& module,
                            const int32_t* codes, int32_t count, const double (&base)[3]);

// Copies the object at the 1-based position of the module being copied when it is selected;
// does nothing outside a copy of that module.
void EsportaClipboard_Oggetto(RecordModulo& module, int32_t position);
