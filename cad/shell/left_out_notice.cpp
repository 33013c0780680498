/*
 * Builds the text of a notice from a string id and the engine's lines, and shows it as one
 * message. A settings reset goes through the same path as a list with one entry.
 */
#include "cad/shell/left_out_notice.h"

#include <QDir>

#include "cad/engine/database/module_store.h"
#include "cad/engine/database/use_counters.h"
#include "cad/shell/shell_message.h"

void ReportObjectsLeftOut(int32_t id, const QString& path, RecordDocumento& engine,
                          const OggettiTralasciati& leftOut) {
    if (leftOut.empty()) return;
    const QString lines = QString::fromStdU16String(TestoOggettiTralasciati(engine, leftOut));
    // The pasted text takes only the lines; the others take the path as %1 and the lines as %2,
    // filled in one pass so that a percent sign in the path is left alone.
    const QString text = id == kStrObjectsLeftOutPasted
                             ? ShellString(id).arg(lines)
                             : ShellString(id).arg(QDir::toNativeSeparators(path), lines);
    ShellMessageBox(text, platform::MessageIcon::Exclamation);
}

void ReportSettingsReset(const QString& path, int32_t reset) {
    if (reset == 0) return;
    // Settings name no module: the record only stands in for the modules the lines would name.
    RecordDocumento none;
    CreateDocumento(none);
    ReportObjectsLeftOut(kStrObjectsLeftOutLoaded, path, none,
                         OggettiTralasciati{ModuloTralasciato{0, 0, 0, 0, 0, reset}});
    TerminateDocumento(none);
}
