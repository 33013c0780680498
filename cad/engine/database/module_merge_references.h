// The module reference of an object in working form, as the merges rewrite it: a module instance
// names the placed module at fixed-part offsets 120 (kind) and 124 (code), a fill in fill mode 3
// at 3736 and 3740.
#pragma once

#include <cstdint>

struct Box;
struct OggettoEspanso;
struct DescrittoreOggetto;

// The addresses of the kind and code words of the module the object places; false when it
// places none (then both are nullptr).
bool CelleModuloOggetto(OggettoEspanso& object, uint8_t*& kind, uint8_t*& code);
// The object at pos of an object table expanded into a created working record.
void EspandiOggettoBox(const Box& objects, int32_t pos, OggettoEspanso& object);
// Packs the working record and puts it back at pos of the object table in place of the one there.
void SostituisciOggettoBox(Box& objects, int32_t pos, OggettoEspanso& object);
