// The tree block of a process or procedure module (the document form of its procedure tree) and
// the helpers the blocks' own data are written and read with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CCADPProcesso;
class NodeInStream;
class NodeOutStream;
struct CCADBinaryNode;

// The version written: that of the expression trees the blocks hold (kNodeStreamVersion).
inline constexpr int32_t kTreeBlockVersion = 9;

// The whole tree block: marker -1, version, root flags, the root's children.
std::vector<uint8_t> SaveTreeBlock(const CCADPProcesso& root);

enum class TreeBlockResult {
    kLoaded,    // the block was read whole
    kKindsOnly, // the first programs' form, which held the kinds alone: an empty procedure
    kRefused,   // damaged: an empty procedure
};
// Rebuilds the root's children from a block; anything but kLoaded leaves the root holding only its
// end block.
TreeBlockResult LoadTreeBlock(CCADPProcesso& root, const uint8_t* data, size_t size);

// The stream version a block's own data is read with (0 stands for the current one).
int32_t StreamVersion(int32_t version);
// The node flags word, stored from version 4 on.
bool ReadNodeFlags(NodeInStream& stream, int32_t version, int32_t& flags);
// Expression trees of the blocks; a block without a tree stores the integer constant 0.
void WriteTree(NodeOutStream& stream, const CCADBinaryNode* tree);
int32_t TreeStoreSize(const CCADBinaryNode* tree);
bool ReadTree(NodeInStream& stream, int32_t version, std::unique_ptr<CCADBinaryNode>& tree);
