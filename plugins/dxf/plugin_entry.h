// The entry layer of Torvelimax_DXF: what the exported C functions do (exports.cpp only wraps
// them). Export turns a temporary exchange file into a DXF file, import a DXF file into one; both
// report to the host's window through the window link it hands over.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/dxf/cad_string.h"

// The plug-in's name, its file-dialog filter (one pair and an empty string) and its extension.
void DxfQueryStrings(const char** name, const char** filter, const char** extension);
// a 1: the host asks the unit and options of an import; b 15: the option bits offered; c 115201:
// the exchange-file kind this plug-in's export reads.
void DxfQueryFlags(int32_t* a, int32_t* b, int32_t* c);
// Converts the exchange file into an AC1015 DXF file: 0, 1 the exchange file cannot be opened,
// 2 the DXF file cannot be created, 3 a syntax error, 5 an unknown exchange-file version.
int32_t DxfExport(const char* exchangePath, const char* dxfPath);
// Converts the DXF file into an exchange file: 0, 1 the DXF file cannot be opened, 2 the
// exchange file cannot be created, 3 the DXF file is malformed (or its blocks place each other),
// 6 the same after the user was told why (ShowRefusal).
int32_t DxfImport(const char* dxfPath, const char* exchangePath);
void* DxfSetMessageWindow(void* window);
int32_t DxfSetImportParameter(double scale, int32_t flags);

// The text of the box that refuses a DXF file: the file, "Errore alla riga numero: " with the
// row where reading stopped, and the reason (the run state's refusal).
std::string RefusalText(const char* dxfPath);
// Shows that text in an error box owned by the host's message window and gives 6; without a
// window handed over it shows nothing and gives 3.
int32_t ShowRefusal(const char* dxfPath);
// The warning of the records a conversion left out, one sentence naming each kind of the
// unsupported list with its count, in list order, e.g. "Alcuni elementi del file DXF non sono
// stati importati: 3 SPLINE e 1 VPORT." (import) or "Esportazione DXF incompleta: ..." (export);
// empty when the list is. An import whose blocks nest deeper than the program draws adds, on a
// line of its own (or alone), "I blocchi del file sono annidati in N livelli: quelli oltre il
// 64° non vengono disegnati."; one whose texts or names lost characters the program's code page
// lacks adds, likewise, "Caratteri non rappresentabili sostituiti da "?" in N testi e M nomi."
CCADString UnsupportedWarningText(bool import);
// Shows that text in a warning box "Attenzione" owned by the host's message window, when it is
// not empty and the host handed over a window; otherwise nothing is shown or written.
void ShowUnsupportedWarning(bool import);
