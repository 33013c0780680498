// Object drawing dispatch: one expanded object is drawn into its module's view record with the
// layer in force, its per-object switches and styles, by the drawer of its type; module
// instances draw the module they show with the instance frame composed into the view record.
#pragma once

#include <cstdint>

struct RecordDocumento;
struct RecordModulo;
struct OggettoEspanso;

void DisegnaOggetto(RecordDocumento& document, RecordModulo& module, OggettoEspanso& object);
void DisegnaOggetto_Modulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance);
// Draws a temporary surface that the prism or cylinder drawer built, with the solid's colour
// and line style.
void DisegnaSolido(RecordModulo& module, OggettoEspanso& surface);
// Deepest nesting of module instances that is drawn; a module that contains itself, directly or
// through others, stops there instead of recursing without end.
inline constexpr int32_t kMaxLivelloIstanza = 64;

// Application call-backs of the dispatcher; a call-back left empty does nothing.
struct ServiziDisegno {
    // Runs the procedure tree of a process or procedure module S drawn into module's view record.
    void (*drawProcesso)(RecordDocumento& document, RecordModulo& module, RecordModulo& shown) = nullptr;
    // Writes a module instance into the metafile being made (draw purpose 4).
    void (*esportaMetafileModulo)(RecordDocumento& document, RecordModulo& module,
                                  OggettoEspanso& instance) = nullptr;
};
void SetServiziDisegno(const ServiziDisegno& services);
