// The two stream forms of a procedure tree: the document form kept with the module (tree block)
// and the edit form of the undo records and moves. Every read is checked against what is left;
// a record that is short, names an unknown kind, holds a negative count or nests too deep is
// refused whole.
#include "cad/engine/procedure/tree/node_stream.h"

#include <cstring>

#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/tree/procedure_node.h"

// Writes a tree by recursion and rebuilds it in the same field order. SaveTreeBlock puts a header
// before the root's children; each child is its kind word followed by what its class saves, and
// containers add their own children after their data. LoadTreeBlock reads the header and hands
// version and depth down, so each block can pick the layout of its time. The two versions must be
// equal because ReadTree passes the block's version on to the expression reader.
static_assert(kTreeBlockVersion == kNodeStreamVersion);

namespace {

// A block without a header starts with its child count, which cannot be negative, so -1 tells the
// two forms apart.
constexpr int32_t kMarcatore = -1;
// In this mode the record holds one disabled word for each node visited and neither kinds nor
// counts.
constexpr int32_t kEditDisabilitati = 5;
constexpr int32_t kEditDatiPropri = 3;

} // namespace

// Must count what SaveChildren writes: children of 8 and 20 bytes give 4 + (4 + 8) + (4 + 20) =
// 40.
int32_t CCADPNode::ChildrenStoreSize() const {
    int32_t size = 4;
    for (const CCADPNode* child : children)
        size += 4 + child->GetStoreSize();
    return size;
}

void CCADPNode::SaveChildren(NodeOutStream& stream) const {
    stream.WriteInt(static_cast<int32_t>(children.size()));
    for (const CCADPNode* child : children) {
        stream.WriteInt(child->GetKind());
        child->Save(stream);
    }
}

bool CCADPNode::LoadChildren(NodeInStream& stream, int32_t version, int32_t depth) {
    DeleteChildren();
    int32_t count = 0;
    if (!stream.ReadInt(count) || count < 0) return false;
    // Every child takes at least its kind word: a count beyond what is left cannot be whole.
    if (static_cast<size_t>(count) > stream.Remaining() / 4) return false;
    // Reserved after the count check, so a damaged count cannot ask for a huge list; push_back
    // then needs no allocation while placed is a bare pointer.
    children.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        int32_t kind = 0;
        if (!stream.ReadInt(kind)) return false;
        std::unique_ptr<CCADPNode> child = CreateNode(kind, true);
        if (!child) return false;
        child->parent = this;
        // The list takes the child before it is loaded, so a child that fails halfway is still
        // reached when the caller clears the tree.
        CCADPNode* placed = child.release();
        children.push_back(placed);
        if (!placed->Load(stream, version, depth + 1)) return false;
    }
    return true;
}

void CCADPNode::Save(NodeOutStream& stream) const {
    SaveChildren(stream);
}

// The depth limit bounds the recursion on damaged data; the root starts at 0 and each level adds
// 1.
bool CCADPNode::Load(NodeInStream& stream, int32_t version, int32_t depth) {
    return depth <= kMaxNodeDepth && LoadChildren(stream, version, depth);
}

int32_t CCADPNode::GetStoreSize() const {
    return ChildrenStoreSize();
}

void CCADPNode::SaveData(NodeOutStream&) const {}

bool CCADPNode::LoadData(NodeInStream&, int32_t) {
    return true;
}

// Apart from the disabled mode, the order is own data, number, child count, then kind and record
// of each child. LoadForEdit has to follow the same order.
void CCADPNode::SaveForEdit(NodeOutStream& stream, int32_t mode) const {
    if (mode == kEditDisabilitati) {
        stream.WriteInt(Disabled() ? 1 : 0);
        if (IsContainer())
            for (const CCADPNode* child : children)
                child->SaveForEdit(stream, mode);
        return;
    }
    SaveData(stream);
    if (mode == kEditDatiPropri) return;
    stream.WriteInt(number);
    if (!IsContainer()) return;
    stream.WriteInt(static_cast<int32_t>(children.size()));
    for (const CCADPNode* child : children) {
        stream.WriteInt(child->GetKind());
        child->SaveForEdit(stream, mode);
    }
}

bool CCADPNode::LoadForEdit(NodeInStream& stream, int32_t mode, int32_t depth) {
    if (depth > kMaxNodeDepth) return false;
    if (mode == kEditDisabilitati) {
        int32_t disabled = 0;
        if (!stream.ReadInt(disabled)) return false;
        // Changes the disabled bit alone. The words are matched to nodes by position, so the tree
        // must have the shape it had when the record was saved.
        flags = disabled ? flags | kFlagNodoDisabilitato : flags & ~kFlagNodoDisabilitato;
        if (IsContainer())
            for (CCADPNode* child : children)
                if (!child->LoadForEdit(stream, mode, depth + 1)) return false;
        return true;
    }
    // Version 0 selects the current layout, the one SaveData writes. A false return from here on
    // can leave the node partly overwritten.
    if (!LoadData(stream, 0)) return false;
    if (mode == kEditDatiPropri) return true;
    if (!stream.ReadInt(number)) return false;
    if (!IsContainer()) return true;
    DeleteChildren();
    int32_t count = 0;
    if (!stream.ReadInt(count) || count < 0 || static_cast<size_t>(count) > stream.Remaining() / 4)
        return false;
    for (int32_t k = 0; k < count; ++k) {
        int32_t kind = 0;
        if (!stream.ReadInt(kind)) return false;
        // No new number is asked for, because the child's own LoadForEdit reads the saved one.
        std::unique_ptr<CCADPNode> child = CreateNode(kind, false);
        if (!child) return false;
        child->parent = this;
        CCADPNode* placed = child.release();
        children.push_back(placed);
        if (!placed->LoadForEdit(stream, mode, depth + 1)) return false;
    }
    return true;
}

// A leaf has no child count in the stream; reading one would shift everything that follows.
bool CCADPNodeSenzaDiscendenti::Load(NodeInStream& stream, int32_t version, int32_t depth) {
    return depth <= kMaxNodeDepth && LoadData(stream, version);
}

void CCADPNodeConDiscendenti::Save(NodeOutStream& stream) const {
    SaveData(stream);
    SaveChildren(stream);
}

bool CCADPNodeConDiscendenti::Load(NodeInStream& stream, int32_t version, int32_t depth) {
    return depth <= kMaxNodeDepth && LoadData(stream, version) && LoadChildren(stream, version, depth);
}

int32_t CCADPProcesso::GetStoreSize() const {
    // The 12 bytes are the marker, version and root flags that SaveTreeBlock writes ahead of the
    // children.
    storeSize = ChildrenStoreSize() + 12;
    return storeSize;
}

bool CCADPProcesso::Load(NodeInStream& stream, int32_t version, int32_t depth) {
    return LoadChildren(stream, version, depth);
}

// The root's own data and number are left out, while the count and kinds are written in every
// mode, the disabled one included.
void CCADPProcesso::SaveForEdit(NodeOutStream& stream, int32_t mode) const {
    stream.WriteInt(static_cast<int32_t>(children.size()));
    for (const CCADPNode* child : children) {
        stream.WriteInt(child->GetKind());
        child->SaveForEdit(stream, mode);
    }
}

void CCADPFineBlocco::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(0);
}

// The word has no use but must be consumed to keep the next read in step.
bool CCADPFineBlocco::LoadData(NodeInStream& stream, int32_t) {
    int32_t ignored = 0;
    return stream.ReadInt(ignored);
}

int32_t StreamVersion(int32_t version) {
    return version == 0 ? kTreeBlockVersion : version;
}

bool ReadNodeFlags(NodeInStream& stream, int32_t version, int32_t& flags) {
    flags = 0;
    // Version 3 succeeds with flags 0 and reads nothing; version 4 takes one word.
    return StreamVersion(version) <= 3 || stream.ReadInt(flags);
}

namespace {

// What a block that never had its expression stores in its place: the integer 0.
CCADBinaryNode ZeroTree() {
    CCADBinaryNode zero;
    zero.kind = kNodoCostante;
    zero.type = kTipoIntero;
    return zero;
}

} // namespace

void WriteTree(NodeOutStream& stream, const CCADBinaryNode* tree) {
    if (tree)
        tree->Write(stream);
    else
        ZeroTree().Write(stream);
}

// Has to treat a missing tree as WriteTree does, or the counted size would differ from the bytes
// written.
int32_t TreeStoreSize(const CCADBinaryNode* tree) {
    return tree ? tree->GetStoreSize() : ZeroTree().GetStoreSize();
}

bool ReadTree(NodeInStream& stream, int32_t version, std::unique_ptr<CCADBinaryNode>& tree) {
    auto read = std::make_unique<CCADBinaryNode>();
    if (!read->Read(stream, StreamVersion(version))) return false;
    // Handed over after a full read, so a failure leaves the caller's former expression in place.
    tree = std::move(read);
    return true;
}

std::vector<uint8_t> SaveTreeBlock(const CCADPProcesso& root) {
    NodeOutStream stream;
    stream.WriteInt(kMarcatore);
    stream.WriteInt(kTreeBlockVersion);
    stream.WriteInt(root.flags);
    root.Save(stream);
    std::vector<uint8_t> block = stream.Bytes();
    // EXIT and CYCLE are counted with a word they do not write: the tail stays zero.
    const auto size = static_cast<size_t>(root.GetStoreSize());
    // Grows the block but does not cut it: 36 bytes written against 40 counted gain four zeros.
    // The loader stops after the last child and does not look at the tail.
    if (block.size() < size) block.resize(size, 0);
    return block;
}

TreeBlockResult LoadTreeBlock(CCADPProcesso& root, const uint8_t* data, size_t size) {
    NodeInStream stream(data, size);
    int32_t first = 0;
    int32_t version = 1;
    int32_t rootFlags = 0;
    bool ok = stream.ReadInt(first);
    if (ok && first == kMarcatore) {
        ok = stream.ReadInt(version) && version >= 1 && version <= kTreeBlockVersion;
    } else if (ok) {
        // Without a marker the word just read was the child count, so reading restarts at the
        // first byte, as version 1.
        stream = NodeInStream(data, size);
    }
    if (ok && version > 3) ok = stream.ReadInt(rootFlags);
    if (ok) ok = root.Load(stream, version, 0);
    if (ok) {
        // The flags wait in a local until the tree is whole; a refused block leaves root.flags as
        // they were.
        root.flags = rootFlags;
        return TreeBlockResult::kLoaded;
    }
    // Throws away whatever part of the tree was built before the failure.
    root.ResetToEmpty();
    // The form of the first program versions: marker, version, root word, child count and the
    // children's kinds alone.
    if (size >= 16 && first == kMarcatore) {
        int32_t words[4];
        std::memcpy(words, data, sizeof words);
        // The size must fit exactly: three children need 16 + 4 * 3 = 28 bytes.
        if (words[1] == kTreeBlockVersion && words[3] >= 0 && size == 16 + 4 * static_cast<size_t>(words[3]))
            return TreeBlockResult::kKindsOnly;
    }
    return TreeBlockResult::kRefused;
}

// Keeps the rule that even an empty procedure has its end block.
void CCADPProcesso::ResetToEmpty() {
    DeleteChildren();
    auto* end = new CCADPFineBlocco(true);
    end->parent = this;
    children.push_back(end);
}
