// The geometric property rows of an object: the table of its placement, sizes and measures that
// the properties dialog shows in the user's units, each editable value optionally bound to a
// module variable. The table is filled from the object being built in the input record and
// written back into it; storing the object is the properties command's (property_edits.h).
//
// Rows are numbered from 1. Values sit in the value buffer at the row's value position: reals as
// doubles in metres, square or cubic metres and radians, integers in the first 4 bytes of an
// 8-byte slot, texts as UTF-16 with an end mark. A row that has neither kRigaSolaLettura nor
// kRigaNonLegabile owns one parameter entry of the object, in row order; so does a read-only row
// with kRigaLegameTenuto, whose entry is carried through unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "cad/engine/commands/input_record.h"

struct RecordDocumento;

// Mode 1 fills properties.object (and the type name, element count, picture data and text
// blocks) from record.objectBuilt; mode 2 writes the table back into record.objectBuilt. A type
// without property rows is the fatal error "ModificaOggettoDim". Mode 2 first checks the values
// (VerificaOggettoDim): a refused table changes nothing, and the refusing message code is
// returned (0 when written).
int32_t ModificaOggettoDim(RecordDocumento& document, RecordInput& record, int32_t mode);

// The message code that refuses the values of properties.object for record.objectBuilt, or 0.
// A value that would leave the object degenerate is refused: a radius of 0 or below (14742), a
// semi-axis, size or scale factor of 0 (14742), a polygon or cylinder of fewer than 3 sides
// (2109), a value that is not a finite number (14742). The dialog may call it before it closes.
int32_t VerificaOggettoDim(const RecordInput& record);

// The same limits on the sizes an object holds, for a command that made the object: the message
// code of the first radius, semi-axis or side that the dialog would refuse for it (2108 a radius
// of 0 or below, 2106 a semi-axis or side of 0), or 0 when the dialog would take every size. A
// size that is not a finite number is left to the object list (OggettoAmmesso).
int32_t VerificaValoriOggetto(const OggettoEspanso& o);

// Fills the first six fields of a row; the value position is left to PosizioniValoriRighe.
void ImpostaRigaProprieta(RigaProprieta& row, int32_t descriptionId, int32_t labelId, int32_t unit,
                          int32_t valueKind, int32_t valueBytes, int32_t flags);
// Mode 1: the first row at position 1, every further row after the value of the row before it.
// Mode 2 does nothing.
void PosizioniValoriRighe(RigaProprieta* rows, int32_t mode, int32_t rowCount);
// Pairs the j-th row that owns a parameter entry (neither kRigaSolaLettura nor kRigaNonLegabile,
// or read-only with kRigaLegameTenuto) with parameter entry j (three words each): mode 1 copies the entry
// into the row's binding, mode 2 the binding into the entry.
void CopiaLegamiRighe(const RigaProprieta* rows, int32_t* parameters, LegameRiga* bindings, int32_t rowCount,
                      int32_t mode);

// Sizes a table for rowCount rows (28 bytes each, one 12-byte binding each) and valueBytes of
// values, all zero-filled; the row count is set. Fatal "DimensionaTabellaProprieta" when memory
// cannot be had.
void DimensionaTabellaProprieta(TabellaProprieta& table, int32_t rowCount, int32_t valueBytes);
// Frees both property tables and the text blocks of the record's properties fields.
void LiberaTabelleProprieta(RecordInput& record);

// The value of row k (1-based) of a table. A row outside the table, or whose value does not lie
// inside the buffer, reads as 0 or an empty text and is not written.
double ValoreRealeRiga(const TabellaProprieta& table, int32_t k);
int32_t ValoreInteroRiga(const TabellaProprieta& table, int32_t k);
// The characters of a text row before its end mark (at most its byte size / 2 - 1).
std::u16string ValoreTestoRiga(const TabellaProprieta& table, int32_t k);
void ImpostaValoreRealeRiga(TabellaProprieta& table, int32_t k, double value);
void ImpostaValoreInteroRiga(TabellaProprieta& table, int32_t k, int32_t value);
// Cut to the row's byte size less the end mark.
void ImpostaValoreTestoRiga(TabellaProprieta& table, int32_t k, const std::u16string& text);

// The text of a multi-line text held in properties.textBlock1/2, its lines joined by "\r\n", for
// the dialog's editor; and the edited text put back as the two blocks, split into lines at its
// line breaks as a typed text is. Mode 2 of ModificaOggettoDim makes the blocks the object's text.
// Characters the block holds beyond the lines its table describes (a line typed longer than its
// record keeps) end the last line, so that the editor shows them and its OK never drops them.
std::u16string TestoMultiriga(const RecordInput& record);
void ImpostaTestoMultiriga(RecordInput& record, const std::u16string& text);
