// The check of an object read from outside (a document, a clipboard or imported document) against
// what it stores, asked by the load checks of every object once it is expanded: a stored object
// the program could not have written is refused with its file, so that no later drawing,
// measuring or editing meets it.
#pragma once

struct OggettoEspanso;

// Whether the expanded object holds what its kind stores: its fixed part whole, a placement frame
// and geometric values that are finite numbers, and a sound element list (ListaElementiSana) whose
// polyline elements hold finite numbers. No report is made.
bool OggettoCoerente(const OggettoEspanso& oggetto);
