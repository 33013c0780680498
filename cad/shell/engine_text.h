// Texts between the program and the engine: the engine keeps UTF-16 texts with explicit
// lengths, and multi-line texts without line breaks plus a table of line lengths. Also the
// display names of object and module kinds and the check of typed names.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/window_messages.h"

// The text of length UTF-16 characters (a negative length: up to the first zero), cut at the
// first zero character.
void WideToCString(int32_t length, const char16_t* text, QString& out);

// A multi-line text for the engine: the characters without line breaks (CR LF, CR or LF each end
// a line), its byte length, and the line table: int32 line count n, n int32 words holding 2, then
// n int16 line lengths in bytes. A text without line breaks is one line.
void SplitTextForEngine(const QString& text, std::u16string& out, int32_t& byteLength,
                        std::vector<uint8_t>& table, int32_t& tableSize);
// The text back from the engine, its lines joined by "\n". Without a table (nullptr), or with one
// whose line count does not fit its tableSize bytes, it is byteLength / 2 characters in one line.
// Line lengths that run past byteLength are cut there.
void JoinEngineText(QString& out, const char16_t* text, int32_t byteLength, const uint8_t* table,
                    int32_t tableSize);

// name trimmed, cut to maxLength units between whole characters and trimmed at its end again: a
// name as the dialogs take it.
QString TrimmedNameText(const QString& name, int32_t maxLength);
// Trims name, cuts it to maxLength characters and trims its end again; an empty result shows
// "Il nome inserito è vuoto o contiene solo caratteri spazio." and returns FALSE.
BOOL ValidateNameText(QString& name, int32_t maxLength);

// Limits a one-line field (a QLineEdit; any other widget is left alone) to the characters its
// store keeps: the field takes no more, and a key or a paste that would go past the limit says
// so with "ATTENZIONE! Il campo accetta al massimo <maximum> caratteri." instead of being dropped
// without a word (once each time the field fills up). maximum below 1 leaves the field as it is.
void LimitTextField(QWidget* field, int32_t maximum);
// The same message for a one-line field whose limit its owner sets and changes (a grid's editor
// takes each cell's own): a key or a paste past the field's limit of the moment says so.
void WatchTextFieldLimit(QWidget* field);
// The same message for a text that the field took but its store cannot keep whole (a name or
// an expression longer once coded than as typed): shows it and returns FALSE when length is
// more than maximum characters, else returns TRUE.
BOOL CheckTextFits(qsizetype length, int32_t maximum);

class CDataExchange;
// The exchange of an edit whose text a record keeps in the ANSI code page (a unit's abbreviation
// and name): a character the code page lacks is refused, not turned into "?", with "ATTENZIONE!
// Il carattere <c> non è ammesso in questo campo." and the character selected in the edit.
void DDX_AnsiText(CDataExchange* pDX, int id, QString& value);
// The same for a record field of maximum characters: a longer text is refused whole, not cut,
// with "ATTENZIONE! Il campo accetta al massimo <maximum> caratteri." and the characters beyond
// the field selected in the edit.
void DDX_AnsiText(CDataExchange* pDX, int id, QString& value, int32_t maximum);

// The string id of the display name of an object type or module kind ("Retta", "Modulo
// Disegno", ...); 2002 "NULL" for any other code.
int32_t ObjectTypeNameId(int32_t code);
