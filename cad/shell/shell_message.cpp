/*
 * Shows message boxes titled with the program's name, from ready text or from a string-table
 * number that is looked up first.
 */
#include "cad/shell/shell_message.h"

#include <QApplication>
#include <QWidget>

#include "cad/services/string_table.h"

QString ShellString(int32_t stringId) {
    const char* text = cad::FindString(stringId);
    return text ? QString::fromUtf8(text) : QString();
}

int32_t ShellMessageBox(const QString& text, platform::MessageIcon icon, platform::MessageButtons buttons) {
    const std::string body = text.toStdString();
    // activeWindow belongs to widget applications; under a plain QCoreApplication, or none, the
    // box gets no owner.
    QWidget* owner =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
    return platform::ShowMessageBox({body, "Torvelimax", buttons, icon, owner});
}

int32_t ShellMessageBox(int32_t stringId, platform::MessageIcon icon, platform::MessageButtons buttons) {
    return ShellMessageBox(ShellString(stringId), icon, buttons);
}
