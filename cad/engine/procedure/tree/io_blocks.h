// The input and output blocks (show values, assign variables, assign array, file, run program,
// draw control, print) as far as the tree needs them to load and save every procedure.
#pragma once

#include <cstdint>
#include <memory>

class CCADPNode;

// A new block of kind 50-56, or none for any other kind.
std::unique_ptr<CCADPNode> CreateIONode(int32_t kind, bool newNumber);
