// Blocks, objects and dictionaries of the DXF document.
#include "plugins/dxf/dxf_blocks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/codepage.h"
#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/run_state.h"
#include "plugins/dxf/text_escapes.h"
#include "plugins/dxf/text_file.h"

namespace {

// Block names are kept to the 255 characters (an escaped one counting once) a name of the
// version written holds: a module name of the program (127 characters at most) goes out whole.
constexpr size_t kBlockNameLength = 255;

// Letters of the code page (accented ones too), digits and "$", "-", "_": characters every reader
// takes in a name, so that a module's own name goes out as it is.
bool IsNameCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '$' || c == '-' || c == '_' || platform::IsAnsiLetter(c);
}

bool NameTaken(const std::string& name, const BlockList* taken) {
    if (taken == nullptr) return false;
    for (const CDXF_BLOCK* block : *taken) {
        if (block->name.Length() == static_cast<int32_t>(name.size()) &&
            AnsiCompareNoCase(block->name.Text(), name.c_str(), block->name.Length()) == 0)
            return true;
    }
    return false;
}

} // namespace

CCADString MakeBlockName(const char* name, uint32_t handle, const BlockList* taken) {
    std::string base = name != nullptr ? name : "";
    // The two layout blocks keep their reserved names; any other name with a '*' (the mark of
    // the reader's own anonymous blocks) is made an ordinary one like every other name.
    CCADString upper = AnsiUpperText(base.c_str());
    if ((upper == "*MODEL_SPACE" || upper == "*PAPER_SPACE") && !NameTaken(upper.Text(), taken)) return upper;
    // The escape of a character the code page lacks (text_escapes.h) stays whole: the file's
    // readers take it for that character.
    // A character of the code page escaped (the "<" of a "<>", say) is the character itself.
    for (size_t at = 0; at < base.size();) {
        const size_t n = CharacterBytes(base, at);
        const uint32_t code = CharacterCode(base, at);
        if (n == 7 && code < 0x80) {
            const auto c = static_cast<unsigned char>(code);
            base.replace(at, n, 1, IsNameCharacter(c) ? static_cast<char>(c) : '_');
            ++at;
            continue;
        }
        if (n == 1 && !IsNameCharacter(static_cast<unsigned char>(base[at]))) base[at] = '_';
        at += n;
    }
    // The module's own name, short as it is: a drawing exported, imported and exported again
    // keeps the names it came with. A name without a character of its own takes the handle.
    if (base.empty()) base = std::to_string(handle);
    std::string result;
    for (int32_t attempt = 0;; ++attempt) {
        std::string suffix = attempt == 0 ? std::string() : "_" + std::to_string(attempt);
        size_t keep = kBlockNameLength > suffix.size() ? kBlockNameLength - suffix.size() : 0;
        result = base.substr(0, CharacterPrefix(base, keep)) + suffix;
        for (char& c : result)
            c = static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
        if (!NameTaken(result, taken)) break;
    }
    return CCADString(result.c_str());
}

// ---- Blocks ----

CDXF_BLOCK::CDXF_BLOCK(const char* blockName, const char* blockLayer, int32_t firstKey, int32_t secondKey,
                       int32_t flags, double baseX, double baseY, const BlockList* taken)
    : layer(blockLayer), key1(firstKey), key2(secondKey) {
    int32_t first = NextHandle();
    name = MakeBlockName(blockName, static_cast<uint32_t>(first), taken);
    AddGroupCodeHandle(blockGroups, 5, first);
    AddGroupCode(blockGroups, 100, "AcDbEntity");
    AddGroupCode(blockGroups, 8, layer.Text());
    AddGroupCode(blockGroups, 100, "AcDbBlockBegin");
    AddGroupCode(blockGroups, 2, name.Text());
    AddGroupCodeInt(blockGroups, 70, flags);
    AddGroupCodeReal(blockGroups, 10, baseX);
    AddGroupCodeReal(blockGroups, 20, baseY);
    AddGroupCode(blockGroups, 3, name.Text());
    AddGroupCode(blockGroups, 1, "");
    handle = NextHandle();
    AddGroupCodeHandle(endGroups, 5, handle);
    AddGroupCode(endGroups, 100, "AcDbEntity");
    AddGroupCode(endGroups, 8, layer.Text());
    AddGroupCode(endGroups, 100, "AcDbBlockEnd");
}

CDXF_BLOCK::~CDXF_BLOCK() {
    DeleteGroupCodes(blockGroups);
    DeleteEntities(entities);
    DeleteGroupCodes(endGroups);
}

int32_t CDXF_BLOCK::Read(CCIF_TextFile& reader, bool pack) {
    const CurrentGroupPair& pair = runState.currentPair;
    for (;;) {
        if (ReadGroupPair(reader) == 0) return 0;
        if (pair.code == 0) break;
        AddCurrentPair(blockGroups);
        if (pair.code == 2) name.Assign(pair.value);
    }
    const int32_t read = pack ? packedEntities.Read(reader, "ENDBLK", nullptr)
                              : ReadEntities(entities, reader, "ENDBLK", nullptr);
    if (read == 0) return 0;
    for (;;) {
        if (ReadGroupPair(reader) == 0) return 0;
        if (pair.code == 0) return 1;
        AddCurrentPair(endGroups);
    }
}

void CDXF_BLOCK::Write(CCIF_TextFile& writer) const {
    WritePair(writer, 0, "BLOCK");
    WriteGroupCodes(blockGroups, writer);
    WriteEntities(entities, writer, nullptr, nullptr);
    WritePair(writer, 0, "ENDBLK");
    WriteGroupCodes(endGroups, writer);
}

void DeleteBlocks(BlockList& blocks) {
    for (CDXF_BLOCK* block : blocks)
        delete block;
    GrowPointerArray(blocks, 0);
}

// ---- Objects and dictionaries ----

CDXF_OBJECTS::~CDXF_OBJECTS() {
    DeleteGroupCodes(groups);
}

void CDXF_OBJECTS::MakeDictionaryEntry(const char* entryName, int32_t owner) {
    handle = NextHandle();
    name = AnsiUpperText(entryName != nullptr ? entryName : "");
    AddGroupCodeHandle(groups, 5, handle);
    AddGroupCodeHandle(groups, 330, owner);
    AddGroupCode(groups, 100, "AcDbDictionary");
}

void CDXF_OBJECTS::MakeMlineStyle(int32_t owner) {
    handle = NextHandle();
    name = CCADString("MLINESTYLE");
    AddGroupCodeHandle(groups, 5, handle);
    AddGroupCodeHandle(groups, 330, owner);
    AddGroupCode(groups, 100, "AcDbMlineStyle");
    AddGroupCode(groups, 2, "STANDARD");
    AddGroupCodeInt(groups, 70, 0);
    AddGroupCode(groups, 3, "");
    AddGroupCodeInt(groups, 62, 256);
    AddGroupCodeReal(groups, 51, 90.0);
    AddGroupCodeReal(groups, 52, 90.0);
    AddGroupCodeInt(groups, 71, 2);
    for (double offset : {0.5, -0.5}) {
        AddGroupCodeReal(groups, 49, offset);
        AddGroupCodeInt(groups, 62, 256);
        AddGroupCode(groups, 6, "BYLAYER");
    }
}

CDXF_DICTIONARY::~CDXF_DICTIONARY() {
    for (CDXF_OBJECTS* entry : entries)
        delete entry;
    GrowPointerArray(entries, 0);
}

int32_t CDXF_DICTIONARY::Read(CCIF_TextFile& reader, const char* dictionaryName) {
    name = CCADString(dictionaryName);
    const CurrentGroupPair& pair = runState.currentPair;
    CCADString entryName;
    for (;;) {
        if (ReadGroupPair(reader) == 0) return 0;
        if (pair.code == 0) return 1;
        // The handle is the one the root dictionary names: a code 5 in the body is kept as a
        // group only.
        if (pair.code == 3) {
            entryName.Assign(pair.value);
            continue;
        } else if (pair.code == 350) {
            auto* entry = new CDXF_OBJECTS();
            try {
                PointerArrayAdd(entries, entry);
            } catch (...) {
                delete entry;
                throw;
            }
            // The entry keeps the handle the dictionary names and is owned by the dictionary, so
            // that writing the dictionary again points at the same objects.
            entry->handle = ParseHandle(pair.value.Text());
            entry->name = AnsiUpperText(entryName.Text());
            AddGroupCodeHandle(entry->groups, 5, entry->handle);
            AddGroupCodeHandle(entry->groups, 330, handle);
            AddGroupCode(entry->groups, 100, "AcDbDictionary");
            continue;
        }
        AddCurrentPair(groups);
    }
}

void CDXF_DICTIONARY::Write(CCIF_TextFile& writer) const {
    WritePair(writer, 0, "DICTIONARY");
    char text[16];
    // Every object starts with its handle; a dictionary the root names but the file never held
    // has no groups of its own.
    if (FindGroupCode(groups, 5, 0, 0) == nullptr) {
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(handle));
        WritePair(writer, 5, text);
    }
    WriteGroupCodes(groups, writer);
    for (const CDXF_OBJECTS* entry : entries) {
        const CDXF_GroupCode* listed =
            entry->name == "MLINESTYLE" ? FindGroupCode(entry->groups, 2, 0, 0) : nullptr;
        WritePair(writer, 3, listed != nullptr ? listed->value.Text() : entry->name.Text());
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(entry->handle));
        WritePair(writer, 350, text);
    }
    for (const CDXF_OBJECTS* entry : entries) {
        WritePair(writer, 0, entry->name.Text());
        WriteGroupCodes(entry->groups, writer);
    }
}

void DeleteDictionaries(DictionaryList& dictionaries) {
    for (CDXF_DICTIONARY* dictionary : dictionaries)
        delete dictionary;
    GrowPointerArray(dictionaries, 0);
}
