// Native object blocks of exchange files: the object head, the simple objects, the width rows of
// curves, the value-list readers, the list objects (polyline, dimension, texts, module instance,
// solids) and the fill block. Readers take the rows after the block's keyword row and build one
// working object; writers write the whole block of a prepared working object.
#pragma once

#include <cstdint>
#include <string_view>

#include "cad/engine/exchange/gif_context.h"

struct OggettoEspanso;
struct MatriceRotazione;

// Keyword of the native block of an object type, or empty for a type that has none.
std::string_view ParolaChiaveOggettoGIF(int32_t tipo);
// The object type of a block keyword, or 0.
int32_t TipoDaParolaChiaveGIF(std::string_view keyword);

// Reads the rest of the block whose keyword gave the type into the created object; 0 done,
// 1 refused (the reader's line count names the row where reading stopped).
int32_t ImportaGIF_Oggetto(ContestoGIF& ctx, int32_t tipo, OggettoEspanso& oggetto);
// Writes the whole block of the object; false when it wrote nothing (an empty text). For a
// module instance moduleNumber is its "HH", for a block fill the repeated module's number.
bool EsportaGIF_Oggetto(ContestoGIF& ctx, const OggettoEspanso& oggetto, int32_t moduleNumber);

// Rewrites an object whose frame is a reflection (determinant below 0) so that its frame is a
// rotation and no point of it moves: the frame's z axis and the local z of the object's points
// are negated (a mirrored module instance toggles its mirror bit instead; a prism or cylinder
// moves its base to the far face). Exchange files carry a frame as three rotation angles, which
// cannot hold a reflection. Fill boundary records are rewritten too.
void RaddrizzaRiflessione(OggettoEspanso& oggetto);

// The head rows that every object block begins with.
void EsportaGIF_ObjectHead(ContestoGIF& ctx, const OggettoEspanso& oggetto, std::string_view keyword);
// Reads a head row ("HM", "HO", "LY", "sr"); other keys leave result 0 and change nothing.
// handled is set to true for a head key.
int32_t ImportaGIF_ObjectHead(ContestoGIF& ctx, OggettoEspanso& oggetto, bool& handled);
// The "sr" value into a frame (origin and matrix, 96 bytes).
int32_t ImportaGIF_ElemHead(std::string_view value, uint8_t* frame);
void EsportaGIF_ElemHead(ContestoGIF& ctx, const uint8_t* frame);

// "SP" rows of a curve's width list, and the value of one "SP" row (i, a, b).
void EsportaGIF_SPRows(ContestoGIF& ctx, const OggettoEspanso& oggetto);
int32_t ImportaGIF_SPRowPL(std::string_view value, double& a, double& b, int32_t& element);

// The next row of the block split into n integers at commas, an empty field 0 (the real lists are
// ImportaGIF_ListaReali and ImportaGIF_RighePunti of gif_rows.h).
int32_t ImportaGIF_RigaInteri(ContestoGIF& ctx, int32_t* values, int32_t n);

// Polyline element rows ("RE", "QS", "CS", "AC"), shared with the fill boundaries.
int32_t ImportaGIF_ElementiPL(ContestoGIF& ctx, OggettoEspanso& polilinea, std::string_view key);
void EsportaGIF_MOD_Polilinea(ContestoGIF& ctx, const OggettoEspanso& polilinea);

// Whether an object of the type may bound a fill: 0 yes (the nine curves and labels), 1 no.
void TestContornoFill(int32_t tipo, int32_t& result);
