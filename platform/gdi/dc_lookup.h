// The device context of a handle for the calls of dc.cpp and drawing.cpp (internal to
// platform/gdi): drawing code makes many calls on one context in a row, so the last context found
// is kept for the next call, and forgotten when it is deleted. On the user-interface thread only,
// like every drawing call.
#pragma once

#include "platform/gdi/handle_table.h"

namespace gdi {

struct KeptDc {
    uint32_t handle = 0;
    DcObject* object = nullptr;
};
extern KeptDc g_keptDc;

// FindDc without the kept context; keeps what it finds.
DcObject* FindDcAndKeep(uint32_t handle);

// FindDc with the last context found kept: the usual call is a comparison, made inline.
inline DcObject* FindDcKept(uint32_t handle) {
    if (handle != 0 && handle == g_keptDc.handle) return g_keptDc.object;
    return FindDcAndKeep(handle);
}
// Forgets the kept context when it is this one (before it is deleted).
void ForgetDcKept(const DcObject* object);

} // namespace gdi
