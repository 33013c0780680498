/*
 * Releases the held block on destruction or replacement; null and same-pointer calls release
 * nothing.
 */
#include "cad/shell/global_pointer.h"

#include "platform/core/memory.h"

CFORGlobalPointer::~CFORGlobalPointer() {
    Reset();
}

void CFORGlobalPointer::Reset(void* block) {
    if (m_pBlock && m_pBlock != block) platform::ReleaseBlock(m_pBlock);
    m_pBlock = block;
}
