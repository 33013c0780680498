// The printer blocks and module window placements a document keeps in its file besides the
// engine body.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "platform/ui/window_placement.h"

// What a document keeps in its file besides the engine body. The document class will own it;
// the readers and the writer take a pointer, nullptr meaning "without a document": nothing of
// this is written then (empty printer blocks, no placements) and it is skipped on reading.
struct DocumentFileData {
    QByteArray m_hDevNames; // the printer's DEVNAMES block; empty when the document has none
    QByteArray m_hDevMode;  // the printer's DEVMODE block; empty when none
    std::vector<WINDOWPLACEMENT> m_aPlacements; // module frames, one entry per frame
    std::vector<int32_t> m_aModuleCodes;        // module code of each placement
    std::vector<int32_t> m_aModuleKinds;        // module kind of each placement
};
