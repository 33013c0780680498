// Finds the texts that a window's controls cannot show whole: a one-line label wider than its
// control, a wrapped label taller than its control, a check box, radio button, push button or
// group box whose text does not fit. Dialog tests use it to check that no text is cut.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// One line per cut text: the control's class, its text, what it needs and what it gets.
QStringList CutTexts(const QWidget& window);

// Every registered dialog template built as a dialog in the desktop's font: for each template
// that cuts a text, its id, caption and the CutTexts lines. Empty when nothing is cut.
QStringList CutTextsOfEveryTemplate();

} // namespace testsupport
