// The stored stream form of expression trees and the counted short texts of the blocks. A tree
// is read only when every word of it is one a writer can produce: anything else is refused.
#include <cstring>

#include "cad/engine/procedure/expression/binary_node.h"
#include "cad/engine/procedure/expression/function_table.h"
#include "cad/engine/procedure/expression/tree_stream.h"
#include "platform/core/codepage.h"
#include "platform/core/whole_chars.h"

namespace {

// Matches the limit of two dimensions that a variable can have.
constexpr int32_t kMaxIndexes = 2;
constexpr int32_t kMaxTextUnits = 255;

// Guards ReadConstant: only these four types have a stored value form.
bool IsValueType(int32_t type) {
    return type == kTipoIntero || type == kTipoLogico || type == kTipoReale || type == kTipoStringa;
}

// Number of arguments a call of function pos carries in a stream of the given version.
int32_t StoredArgumentCount(int32_t pos, int32_t version) {
    if (pos == kFunzioneFindString && version < kFindStringTwoArgumentsVersion) return 1;
    return kFunctionTable[pos].argCount;
}

// Declared ahead because ReadChild and ReadNode call each other.
bool ReadNode(CCADBinaryNode& node, NodeInStream& stream, int32_t version, int32_t depth);

// The slot is filled before the read, so a failure leaves a partly built child in the parent.
// After a false result the whole tree must be discarded.
bool ReadChild(std::unique_ptr<CCADBinaryNode>& slot, NodeInStream& stream, int32_t version, int32_t depth) {
    slot = std::make_unique<CCADBinaryNode>();
    return ReadNode(*slot, stream, version, depth + 1);
}

bool ReadConstant(CCADBinaryNode& node, NodeInStream& stream) {
    if (!stream.ReadInt(node.type) || !IsValueType(node.type)) return false;
    switch (node.type) {
    case kTipoIntero:
    case kTipoLogico:
        return stream.ReadInt(node.intValue);
    case kTipoReale:
        return stream.ReadReal(node.realValue);
    // Only kTipoStringa gets here, since IsValueType has already refused the other types.
    default: {
        int32_t units = 0;
        // The count is checked before the resize, so a damaged stream cannot ask for more than 255
        // units of memory.
        if (!stream.ReadInt(units) || units < 0 || units > kMaxTextUnits) return false;
        node.text.resize(static_cast<size_t>(units));
        return stream.ReadBytes(node.text.data(), 2 * static_cast<size_t>(units));
    }
    }
}

bool ReadNode(CCADBinaryNode& node, NodeInStream& stream, int32_t version, int32_t depth) {
    // Bounds the recursion, so a stream of endlessly nested nodes is refused before it can exhaust
    // the stack.
    if (depth > kMaxExpressionDepth) return false;
    if (!stream.ReadInt(node.kind)) return false;
    switch (node.kind) {
    case kNodoOperatore: {
        // The range test needs the operator codes to stay contiguous from kOpPiu to kOpOr; a new
        // operator outside them would be refused.
        if (!stream.ReadInt(node.op) || node.op < kOpPiu || node.op > kOpOr) return false;
        if (!ReadChild(node.left, stream, version, depth)) return false;
        int32_t present = 0;
        if (!stream.ReadInt(present)) return false;
        // A prefix operator has no right operand and every other one has one.
        if ((present != 0) == IsPrefixOperator(node.op)) return false;
        return present == 0 || ReadChild(node.right, stream, version, depth);
    }
    case kNodoCostante:
        return ReadConstant(node, stream);
    case kNodoVariabile: {
        int32_t count = 0;
        // The index count comes from the stream and is limited before any child is created.
        if (!stream.ReadInt(node.varCode) || !stream.ReadInt(count) || count < 0 || count > kMaxIndexes)
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (!ReadChild(node.args.emplace_back(), stream, version, depth)) return false;
        return true;
    }
    case kNodoFunzione: {
        // Must come before the table lookups below, which use fnIndex as a subscript.
        if (!stream.ReadInt(node.fnIndex) || node.fnIndex < 0 || node.fnIndex >= kNumFunzioni) return false;
        // The stream holds no argument count for calls; it follows from the function and the
        // version. Changing argCount in the table therefore changes how existing streams are read,
        // unless StoredArgumentCount handles the older versions.
        const int32_t count = StoredArgumentCount(node.fnIndex, version);
        for (int32_t i = 0; i < count; ++i)
            if (!ReadChild(node.args.emplace_back(), stream, version, depth)) return false;
        // A search stored with its one text gets an empty text to look for, which is never
        // found, so the call keeps its old result 0 and is stored in today's form.
        while (static_cast<int32_t>(node.args.size()) < kFunctionTable[node.fnIndex].argCount) {
            auto empty = std::make_unique<CCADBinaryNode>();
            empty->kind = kNodoCostante;
            empty->type = kTipoStringa;
            node.args.push_back(std::move(empty));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// A failed read moves nothing, so position_ never passes size_ and the subtraction in Remaining
// cannot wrap.
bool NodeInStream::ReadBytes(void* out, size_t count) {
    if (count > Remaining()) return false;
    // An empty text may supply a null pointer, which memcpy does not allow even for zero bytes.
    if (count > 0) std::memcpy(out, data_ + position_, count);
    position_ += count;
    return true;
}

void NodeOutStream::WriteBytes(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + count);
}

void NodeOutStream::PatchInt(size_t position, int32_t value) {
    // A position whose four bytes have not all been written is ignored, so a patch never grows the
    // array.
    if (position + 4 <= bytes_.size()) std::memcpy(bytes_.data() + position, &value, 4);
}

// The root counts as depth 1. Arguments are appended to args, so the node must be fresh, not one
// that already holds a tree.
bool CCADBinaryNode::Read(NodeInStream& stream, int32_t version) {
    return ReadNode(*this, stream, version, 1);
}

// The order of the words must match ReadNode, and the byte count must match GetStoreSize; a change
// to one needs the same change in the other two.
void CCADBinaryNode::Write(NodeOutStream& stream) const {
    stream.WriteInt(kind);
    switch (kind) {
    case kNodoOperatore:
        stream.WriteInt(op);
        if (left) {
            left->Write(stream);
        } else {
            // An operand missing from a hand-built tree is stored as the integer 0, so that the
            // stream stays readable.
            CCADBinaryNode zero;
            zero.kind = kNodoCostante;
            zero.type = kTipoIntero;
            zero.Write(stream);
        }
        // This flag tells the reader whether a right operand follows. ReadNode refuses the stream
        // if it disagrees with the operator being prefix or not.
        stream.WriteInt(right ? 1 : 0);
        if (right) right->Write(stream);
        return;
    case kNodoCostante:
        stream.WriteInt(type);
        if (type == kTipoIntero || type == kTipoLogico) {
            stream.WriteInt(intValue);
        } else if (type == kTipoReale) {
            stream.WriteReal(realValue);
        } else if (type == kTipoStringa) {
            // The count is in UTF-16 units, while the bytes that follow are twice as many.
            stream.WriteInt(static_cast<int32_t>(text.size()));
            stream.WriteBytes(text.data(), 2 * text.size());
        }
        return;
    case kNodoVariabile:
        stream.WriteInt(varCode);
        stream.WriteInt(static_cast<int32_t>(args.size()));
        for (const auto& arg : args)
            arg->Write(stream);
        return;
    case kNodoFunzione:
        stream.WriteInt(fnIndex);
        for (const auto& arg : args)
            arg->Write(stream);
        return;
    default:
        return;
    }
}

// Computes the size without writing. The sum of two integer constants takes 12 for the operator
// and 12 for each constant, 36 bytes in all.
int32_t CCADBinaryNode::GetStoreSize() const {
    switch (kind) {
    case kNodoOperatore:
        // The 12 bytes are kind, operator and flag. A missing left operand also counts 12, the
        // size of the integer 0 that Write puts in its place.
        return 12 + (left ? left->GetStoreSize() : 12) + (right ? right->GetStoreSize() : 0);
    case kNodoCostante:
        if (type == kTipoIntero || type == kTipoLogico) return 12;
        if (type == kTipoReale) return 16;
        if (type == kTipoStringa) return 12 + 2 * static_cast<int32_t>(text.size());
        return 8;
    case kNodoVariabile:
    case kNodoFunzione: {
        // A variable has kind, code and index count; a call has only kind and function index, as
        // its argument count is not stored.
        int32_t size = kind == kNodoVariabile ? 12 : 8;
        for (const auto& arg : args)
            size += arg->GetStoreSize();
        return size;
    }
    default:
        return 4;
    }
}

namespace {

// The units of text that the store keeps: at most kMaxShortText, cut before a character whose
// second half would not fit.
std::u16string KeptShortText(std::string_view text) {
    std::u16string units = platform::Utf8ToUtf16(text);
    units.resize(platform::WholeCharsPrefix(units, kMaxShortText));
    return units;
}

} // namespace

void WriteShortText(NodeOutStream& stream, std::string_view text) {
    const std::u16string units = KeptShortText(text);
    // The cast loses nothing, because KeptShortText never returns more than 255 units.
    stream.WriteByte(static_cast<uint8_t>(units.size()));
    stream.WriteBytes(units.data(), 2 * units.size());
}

// Applies the same cut as WriteShortText so that the two agree: "abc" takes 1 + 2 * 3 = 7 bytes.
int32_t ShortTextSize(std::string_view text) {
    return 1 + 2 * static_cast<int32_t>(KeptShortText(text).size());
}

int32_t ShortTextUnits(std::string_view text) {
    return static_cast<int32_t>(platform::Utf8ToUtf16(text).size());
}

bool ReadShortText(NodeInStream& stream, std::string& text) {
    uint8_t count = 0;
    if (!stream.ReadByte(count)) return false;
    std::u16string units(count, u'\0');
    if (!stream.ReadBytes(units.data(), 2 * static_cast<size_t>(count))) return false;
    // The text ends at the first zero unit, but the stream has already moved past all the counted
    // units, so the next field is read from the right place.
    const size_t zero = units.find(u'\0');
    if (zero != std::u16string::npos) units.resize(zero);
    text = platform::Utf16ToUtf8(units);
    return true;
}
