// The window that shows the text an engine command wrote for the user (a report, a list of
// errors) under its title, read-only, closed with OK.
#pragma once

#include <QString>

class QWidget;

namespace pxr::app {

void ShowCommandText(QWidget* owner, const QString& title, const QString& text);

} // namespace pxr::app
