// CFORGlobalPointer: owns one zero-filled memory block handed to the engine and frees it when
// it goes.
#pragma once

#include <cstdint>

class CFORGlobalPointer {
  public:
    CFORGlobalPointer() = default;
    // Takes over a block from platform::AllocateZeroed (or nullptr).
    explicit CFORGlobalPointer(void* block) : m_pBlock(block) {}
    virtual ~CFORGlobalPointer();
    CFORGlobalPointer(const CFORGlobalPointer&) = delete;
    CFORGlobalPointer& operator=(const CFORGlobalPointer&) = delete;

    // Frees the block held and takes over another one.
    void Reset(void* block = nullptr);
    void* Get() const { return m_pBlock; }

  private:
    void* m_pBlock = nullptr;
};
