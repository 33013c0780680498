/*
 * Keeps the one installed host pointer, which it does not own, and finds a view's module window by
 * climbing to the nearest matching parent.
 */
#include "cad/shell/shell_host.h"

#include <QWidget>

namespace {
ShellHost* g_host = nullptr;
} // namespace

ShellHost* GetShellHost() {
    return g_host;
}

ShellHost* SetShellHost(ShellHost* host) {
    ShellHost* previous = g_host;
    g_host = host;
    return previous;
}

ModuleWindowLink* ModuleWindowOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* link = dynamic_cast<ModuleWindowLink*>(w)) return link;
    return nullptr;
}
