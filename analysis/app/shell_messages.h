// The shell's own texts and boxes: string-table texts as Qt strings, with "%s" filled in order,
// shown through the engine's message box so that tests see and answer them like any other box.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QLineEdit;

namespace pxr::app {

// The text of a string id.
QString ShellText(int32_t id);
// The text of id with each "%s" replaced in turn by the next argument.
QString ShellText(int32_t id, const QStringList& arguments);

// A warning box with an OK button, captioned "PXR".
void ShowShellMessage(int32_t id, const QStringList& arguments = {});
// The same box for a text already made.
void ShowShellText(const QString& text);
// A question with Yes, No and Cancel; returns kIdYes, kIdNo or kIdCancel.
int32_t AskShellQuestion(int32_t id, const QStringList& arguments = {});

// "ATTENZIONE! Il campo accetta al massimo <maximum> caratteri.", for a text longer than its store
// keeps.
void ShowShellFieldLimit(int32_t maximum);

// Limits a one-line field to the characters its store keeps: the field takes no more, and a key
// or a paste that would go past the limit says so with "ATTENZIONE! Il campo accetta al massimo
// <maximum> caratteri." instead of being dropped without a word (once each time the field fills
// up). A field limited again keeps its one watch; maximum below 1 leaves the field as it is.
void LimitShellTextField(QLineEdit* field, int32_t maximum);
// The same message for a one-line field whose limit its owner sets and changes (a grid's editor
// takes each cell's own limit as it opens over the cell): a key or a paste past the field's limit
// of the moment says so. A field watched again keeps its one watch.
void WatchShellTextFieldLimit(QLineEdit* field);

} // namespace pxr::app
