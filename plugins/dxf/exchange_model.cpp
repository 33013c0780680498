// The exchange model: key lists, sub-blocks, objects, layers, styles and modules.
#include "plugins/dxf/exchange_model.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"

namespace {

// The order must follow CCIF_SubKind, since a kind is an index into this table. Lookup takes the
// first name that starts the row, so a longer name must stand before its own prefix: CircleArc
// before Circle, EllipseArc before Ellipse.
constexpr const char* kSubBlockNames[kSubKindCount] = {
    "SG",    "MK",         "ST",        "UL",     "UA",      "LF",      "SC",       "SL",
    "SQ",    "SF",         "SP",        "BL",     "Line",    "QSpline", "CSpline",  "CircleArc",
    "Point", "EllipseArc", "Rectangle", "Circle", "Ellipse", "Polygon", "Polyline", "RTextBorder"};

constexpr const char* kBlockNames[kBlockKindCount] = {
    "MODULE",    "LAYER",      "STYLE",     "POINT",  "LINE",    "QSPLINE",    "CSPLINE",
    "CIRCLEARC", "ELLIPSEARC", "RECTANGLE", "CIRCLE", "ELLIPSE", "POLYGON",    "POLYLINE",
    "DIMENSION", "FILL",       "RTEXT",     "TTEXT",  "IMAGE",   "OBJ_MODULE", "DATAFILE"};

constexpr const char* kStyleKindNames[kStyleKindCount] = {"COLOR",     "LINE", "TEXT",
                                                          "DIMENSION", "FILL", "POINT"};

// Only the length of name is compared, so the row may carry more text after it. Case counts, which
// keeps "Line" and "LINE" apart.
bool StartsWith(const char* row, const char* name) {
    return std::strncmp(row, name, std::strlen(name)) == 0;
}

// Clones each item through T's copy constructor, so copying a sub-block copies its whole subtree.
// Items are dereferenced unchecked: the source list must hold no null pointer.
template <typename T> void CopyList(CCIF_List<T>& target, const CCIF_List<T>& source) {
    target.reserve(source.size());
    for (const auto& item : source)
        target.push_back(std::make_unique<T>(*item));
}

} // namespace

uint16_t CCIF_MakeKey(const char* key) {
    if (key == nullptr || key[0] == '\0') return 0;
    // The casts to unsigned char keep a byte above 0x7F from sign-extending into the other half.
    // "HM" (0x48, 0x4D) gives 0x4D48; characters after the second do not count, and a
    // one-character key takes its NUL as the high byte.
    return static_cast<uint16_t>(static_cast<unsigned char>(key[0]) |
                                 (static_cast<unsigned char>(key[1]) << 8));
}

const char* CCIF_SubBlockName(int32_t kind) {
    return kind >= 0 && kind < kSubKindCount ? kSubBlockNames[kind] : nullptr;
}

int32_t CCIF_FindSubBlockKind(const char* row) {
    if (row == nullptr) return -1;
    for (int32_t kind = 0; kind < kSubKindCount; ++kind)
        if (StartsWith(row, kSubBlockNames[kind])) return kind;
    return -1;
}

const char* CCIF_BlockName(int32_t kind) {
    return kind >= 0 && kind < kBlockKindCount ? kBlockNames[kind] : nullptr;
}

int32_t CCIF_FindBlockKind(const char* row) {
    if (row == nullptr) return -1;
    for (int32_t kind = 0; kind < kBlockKindCount; ++kind)
        if (StartsWith(row, kBlockNames[kind])) return kind;
    return -1;
}

const char* CCIF_StyleKindName(int32_t kind) {
    return kind >= 0 && kind < kStyleKindCount ? kStyleKindNames[kind] : nullptr;
}

// ---- CCIF_Paragraph ----

CCIF_Paragraph::CCIF_Paragraph(const CCIF_Paragraph& other) : rows_(other.rows_), text_(other.text_) {}

CCIF_Paragraph::~CCIF_Paragraph() = default;

void CCIF_Paragraph::AddChild(CCIF_SubParagraph* child) {
    delete child;
}

int32_t CCIF_Paragraph::StoreValue(const char* value, size_t length) {
    // A null value gets offset -1 and takes no space in the buffer, which keeps it distinct from
    // an empty text.
    if (value == nullptr) return -1;
    // Values live one after another in one buffer per key list, each ended by a NUL: a block of
    // ten keys costs two allocations instead of eleven.
    if (text_.size() + length + 1 > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    if (value >= text_.data() && value < text_.data() + text_.size()) {
        // The value is one of this list's own: copy it out before the buffer may move.
        std::string own(value, length);
        // own lies outside text_, so this second call goes straight on to the append and recurses
        // no further.
        return StoreValue(own.c_str(), length);
    }
    if (text_.capacity() == 0) text_.reserve(64);
    // Rows hold offsets instead of pointers, so they survive a move of the buffer and stay right
    // in a copied list.
    int32_t offset = static_cast<int32_t>(text_.size());
    text_.append(value, length);
    text_.push_back('\0');
    return offset;
}

void CCIF_Paragraph::ClearKeys() {
    rows_.clear();
    text_.clear();
}

int32_t CCIF_Paragraph::AddKey(const char* key, const char* value) {
    // The value is stored before the row is added: if StoreValue throws, the list gains no row
    // without its text.
    int32_t offset = StoreValue(value, value != nullptr ? std::strlen(value) : 0);
    if (rows_.capacity() == 0) rows_.reserve(8);
    rows_.push_back({CCIF_MakeKey(key), offset});
    return static_cast<int32_t>(rows_.size()) - 1;
}

int32_t CCIF_Paragraph::AddBareRow(const char* row) {
    int32_t index = AddKey("", row);
    // AddKey gave the row key 0, the unit of an empty key; the marker replaces it so that a search
    // for an empty key does not find bare rows.
    rows_[static_cast<size_t>(index)].key = kBareRowKey;
    return index;
}

int32_t CCIF_Paragraph::PrependKey(const char* key, const char* value) {
    int32_t offset = StoreValue(value, value != nullptr ? std::strlen(value) : 0);
    // Every existing row moves up by one, so indexes taken earlier no longer fit. The new row also
    // comes before any row with the same key and is the one a first-occurrence lookup finds.
    rows_.insert(rows_.begin(), {CCIF_MakeKey(key), offset});
    return 0;
}

int32_t CCIF_Paragraph::SetKey(const char* key, const char* value) {
    // Only the first occurrence is replaced; later rows with the same key keep their values. A
    // null value leaves the row in place with offset -1.
    int32_t index = Find(CCIF_MakeKey(key), 0);
    if (index < 0) return AddKey(key, value);
    // The old text stays in the buffer unused; replacements are rare (a few per style).
    rows_[static_cast<size_t>(index)].offset = StoreValue(value, value != nullptr ? std::strlen(value) : 0);
    return index;
}

int32_t CCIF_Paragraph::AddKeyInt(const char* key, int32_t n) {
    char text[16];
    return SetKey(key, dxf::IntToText(n, text));
}

int32_t CCIF_Paragraph::AddKeyRow(const char* row) {
    size_t length = std::strlen(row);
    unsigned char first = length >= 1 ? static_cast<unsigned char>(row[0]) : 0;
    unsigned char second = length >= 2 ? static_cast<unsigned char>(row[1]) : 0;
    // The third byte is skipped whatever it is: "C1=255" gives key C1 with value "255". A row of
    // three bytes or fewer gets an empty value, not a null one, and missing key bytes count as
    // zero.
    int32_t offset = length >= 4 ? StoreValue(row + 3, length - 3) : StoreValue("", 0);
    if (rows_.capacity() == 0) rows_.reserve(8);
    rows_.push_back({static_cast<uint16_t>(first | (second << 8)), offset});
    return static_cast<int32_t>(rows_.size()) - 1;
}

int32_t CCIF_Paragraph::Find(uint16_t key, int32_t n) const {
    if (n < 0) return -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // n drops only on a row whose key matches, because && skips the decrement otherwise. With
        // n = 1 the first match lowers it to 0 and the second match is returned.
        if (rows_[i].key == key && n-- == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

const char* CCIF_Paragraph::FindValue(const char* key, int32_t n) const {
    int32_t index = Find(CCIF_MakeKey(key), n);
    return index < 0 ? nullptr : ValueAt(index);
}

bool CCIF_Paragraph::HasKey(const char* key) const {
    return Find(CCIF_MakeKey(key), 0) >= 0;
}

double CCIF_Paragraph::GetReal(const char* key) const {
    return dxf::TextToReal(FindValue(key, 0));
}

int32_t CCIF_Paragraph::GetInt(const char* key) const {
    return dxf::TextToInt(FindValue(key, 0));
}

CCADString CCIF_Paragraph::GetText(const char* key, int32_t n) const {
    const char* value = FindValue(key, n);
    if (value == nullptr || value[0] == '\0') return CCADString();
    return CCADString(value);
}

bool CCIF_Paragraph::SameKeys(const CCIF_Paragraph& other) const {
    if (rows_.size() != other.rows_.size()) return false;
    for (int32_t i = 0; i < KeyCount(); ++i) {
        if (KeyAt(i) != other.KeyAt(i)) return false;
        // Texts are compared, not offsets: equal lists can lay out their buffers differently, for
        // instance after SetKey left an old text behind. Null equals only null, never an empty
        // text.
        const char* a = ValueAt(i);
        const char* b = other.ValueAt(i);
        if ((a == nullptr) != (b == nullptr)) return false;
        if (a != nullptr && std::strcmp(a, b) != 0) return false;
    }
    return true;
}

// ---- CCIF_SubParagraph ----

CCIF_SubParagraph::CCIF_SubParagraph(int32_t kindIndex) : kind(kindIndex) {
    // Just the first two characters of the name form the tag, so Circle and CircleArc share "Ci";
    // use kind to tell such sub-blocks apart. An unknown kind has no name and gets tag 0.
    tag = CCIF_MakeKey(CCIF_SubBlockName(kindIndex));
}

CCIF_SubParagraph::CCIF_SubParagraph(const CCIF_SubParagraph& other)
    : CCIF_Paragraph(other), kind(other.kind), tag(other.tag) {
    CopyList(children, other.children);
}

void CCIF_SubParagraph::AddChild(CCIF_SubParagraph* child) {
    // Ownership passes to the list. Skipping null here keeps the list fit for CopyList, which
    // dereferences every item.
    if (child != nullptr) children.emplace_back(child);
}

// ---- CCIF_Object ----

CCIF_Object::CCIF_Object(int32_t kindIndex) : kind(kindIndex) {}

CCIF_Object::CCIF_Object(const CCIF_Object& other)
    : CCIF_Paragraph(other), kind(other.kind), moduleNumber(other.moduleNumber) {
    CopyList(geometric, other.geometric);
    CopyList(styleParts, other.styleParts);
    serial = ++runState.objectSerial;
}

// Everything the last use left must go, sub-blocks included, or it would show up in the next
// object. The number fields return to 0 until SpoolObject or AddObject sets them.
void CCIF_Object::Reuse(int32_t kindIndex) {
    ClearKeys();
    geometric.clear();
    styleParts.clear();
    hatchLines.clear();
    kind = kindIndex;
    moduleNumber = 0;
    serial = 0;
}

void CCIF_Object::AddChild(CCIF_SubParagraph* child) {
    if (child != nullptr) geometric.emplace_back(child);
}

CCIF_Paragraph* CCIF_Object::FindStyle(const char* referenceKey, const char* inlineTag,
                                       const CCIF_List<CCIF_Style>& styles) const {
    if (HasKey(referenceKey)) {
        int32_t number = GetInt(referenceKey);
        // A reference of 0, a negative one or one that is not a number falls through to the inline
        // parts. A positive number without a match ends in null and does not try them.
        if (number > 0) {
            for (const auto& style : styles)
                if (style->serial == number) return style.get();
            return nullptr;
        }
    }
    uint16_t tag = CCIF_MakeKey(inlineTag);
    for (const auto& part : styleParts)
        if (part->tag == tag) return part.get();
    return nullptr;
}

// ---- CCIF_Layer ----

CCIF_Layer::CCIF_Layer(const CCIF_Layer& other)
    : CCIF_Paragraph(other), number(other.number), name(other.name), lineTypeName(other.lineTypeName),
      colour(other.colour), hidden(other.hidden), useCount(0) {}

// ---- CCIF_Style ----

CCIF_Style::CCIF_Style(int32_t kindIndex) : kind(kindIndex) {}

CCIF_Style::CCIF_Style(const CCIF_Style& other)
    : CCIF_Paragraph(other), source(other.source), moduleNumber(other.moduleNumber), kind(other.kind),
      mode(other.mode) {
    CopyList(parts, other.parts);
    serial = ++runState.styleSerial;
}

// ---- CCIF_Module ----

void CCIF_Module::AddObject(CCIF_Object* object) {
    // Taking ownership first frees the object on the spool path and when a later step throws. The
    // object must not be null, as both paths dereference it.
    std::unique_ptr<CCIF_Object> owned(object);
    if (spoolObjects) {
        SpoolObject(*object);
        return;
    }
    object->moduleNumber = number;
    object->serial = ++runState.objectSerial;
    char text[16];
    // Each call puts its key at the very front, so HM goes first to end up second: object 7 of
    // module 2 begins with HO 7, then HM 2. PrependKey copies the text, so the buffer can be used
    // again.
    object->PrependKey("HM", dxf::IntToText(number, text));
    object->PrependKey("HO", dxf::IntToText(object->serial, text));
    objects.push_back(std::move(owned));
}

void CCIF_Module::SpoolObject(CCIF_Object& object) {
    object.moduleNumber = number;
    // Spooled and kept objects draw on the same counter, so their numbers do not collide within a
    // module.
    object.serial = ++runState.objectSerial;
    // The object is not kept: its numbers go straight to the rows in front of its keys.
    CCIF_TextFile rows;
    rows.OpenSpool(spooledRows);
    object.WriteNumbered(rows, object.serial, number);
    ++spooledCount;
}

CCIF_Layer* CCIF_Module::FindLayer(const CCADString& name) const {
    for (const auto& layer : layers)
        if (layer->name == name) return layer.get();
    return nullptr;
}

void CCIF_Module::AddStyle(CCIF_Style* style) {
    std::unique_ptr<CCIF_Style> owned(style);
    // A rejected style is destroyed on return because owned already holds it. The range check also
    // guards the array index below; a default-constructed style has kind -1 and is dropped here.
    if (style == nullptr || style->kind < 0 || style->kind >= kStyleKindCount) return;
    styles[static_cast<size_t>(style->kind)].push_back(std::move(owned));
}

CCIF_Module* CCIF_ExportClass::FindModule(int32_t moduleNumber) const {
    for (const auto& module : modules)
        if (module->number == moduleNumber) return module.get();
    return nullptr;
}
