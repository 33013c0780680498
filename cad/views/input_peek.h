// The engine's look at the input queue while it draws, on the user-interface thread. The engine
// holds the thread during a repaint or a long feedback drawing and asks now and then whether a
// mouse move (or Esc) is waiting, so that it can stop and let the pointer move on. To answer, the
// peek lets Qt deliver what the window system has queued, but holds back every user input event
// (mouse, keys, wheel) and every posted window message instead of delivering it, so that nothing
// runs re-entrantly inside the engine; what was held is posted again, in order, when the
// outermost engine scope ends.
#pragma once

#include <cstdint>

// Installs the engine's peek routine and the routine that delivers the engine's window messages.
// Idempotent.
void InstallViewInputPeek();

// While one of these lives the held input stays held; the last one to end posts it again.
class CEngineInputScope {
  public:
    CEngineInputScope();
    ~CEngineInputScope();
    CEngineInputScope(const CEngineInputScope&) = delete;
    CEngineInputScope& operator=(const CEngineInputScope&) = delete;
};

// The peek routine itself (also installed as the engine's): nonzero when a message of window (0
// any; a 32-bit window id) in filterMin..filterMax (both 0: any) is waiting. A waiting Esc counts
// as a waiting mouse move, as both stop the engine's long drawings.
int32_t ViewPeekMessage(void* message, uintptr_t window, uint32_t filterMin, uint32_t filterMax,
                        uint32_t removeFlags);
// The number of input events held back now.
int32_t HeldInputCount();
