// The programs keep their file filters as pairs of a description and a pattern list, in the form
// of their string tables: "Metafiles (*.wmf,*.emf) " with "*.wmf;*.emf". The toolkit's file dialog
// takes one text per filter and reads the patterns from its last brackets, separated by blanks
// only. These routines turn a stored pair into that text, so that every dialog lists the files
// its filter names.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

// The patterns of a stored pattern list: separated by ';', ',' or blanks; an extension alone
// (".grc", "grc") becomes "*.grc"; "*.*", every file on the system the filters were written for,
// becomes "*", which also lists names without a dot. Empty when the list names nothing.
QStringList FilterPatterns(const QString& patterns);

// The toolkit's filter text of a stored pair: the description without a bracketed pattern list of
// its own at its end, then the patterns in brackets separated by blanks: "Metafiles (*.wmf *.emf)".
// A pair without patterns takes those of the description's brackets, else every file ("*").
QString ToolkitNameFilter(const QString& description, const QString& patterns);

// The extension a save dialog adds under a toolkit filter text to a name typed without one: that
// of its first pattern naming one extension ("pxr" for "PXR Files (*.pxr *.PXR)"); empty for a
// filter of every file ("*").
QString FilterSuffix(const QString& nameFilter);

// Makes a save dialog add to a name typed without an extension that of the filter chosen in it
// when the user accepts (and before it asks whether to replace a file of that name); under a
// filter of every file, fallback (empty: the first filter's extension), the dialog's default. The
// extension follows the user's change of filter.
void AddChosenFilterSuffix(QFileDialog& dialog, const QString& fallback = QString());
