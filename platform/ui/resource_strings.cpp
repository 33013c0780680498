/*
 * Turns string ids into text through a look-up function that the program installs, and fills the
 * "%s" places of a text from left to right.
 */
#include "platform/ui/resource_strings.h"

namespace platform {
namespace {
StringLookup g_lookup = nullptr;
}

void SetResourceStrings(StringLookup lookup) {
    g_lookup = lookup;
}

QString LoadResourceString(int32_t id) {
    const char* text = g_lookup ? g_lookup(id) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

QString FillStringArguments(QString text, const QStringList& arguments) {
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        text.replace(at, 2, argument);
        // The search goes on after the inserted text: "%s di %s" with the arguments "%s" and "4"
        // gives "%s di 4".
        from = at + argument.size();
    }
    return text;
}

} // namespace platform
