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

} // namespace platform
