// The records of the DXF document that hold more than a flat list of group codes: blocks with
// their entities, the objects of the OBJECTS section and the dictionaries the root dictionary
// names.
#pragma once

#include <cstdint>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/growable_array.h"

class CCIF_Module;
class CCIF_TextFile;

class CDXF_BLOCK {
  public:
    // An empty block for the reader.
    CDXF_BLOCK() = default;
    // A block for export: takes two handles (BLOCK and ENDBLK records), names the block after
    // name (a valid DXF name unique among taken, see MakeBlockName) and keeps key1, key2 as its
    // identity.
    CDXF_BLOCK(const char* name, const char* layer, int32_t key1, int32_t key2, int32_t flags, double baseX,
               double baseY, const GrowableArray<CDXF_BLOCK*>* taken = nullptr);
    CDXF_BLOCK(const CDXF_BLOCK&) = delete;
    CDXF_BLOCK& operator=(const CDXF_BLOCK&) = delete;
    virtual ~CDXF_BLOCK();

    // Reads the block with its (0, "BLOCK") pair current: 1 when it ended with ENDBLK and its
    // groups (the next code-0 pair then current), 0 when the input ended or an entity could not
    // be read. pack keeps the entities in packedEntities instead of entities.
    int32_t Read(CCIF_TextFile& reader, bool pack = false);
    // (0, "BLOCK"), the block groups, the filled entities, (0, "ENDBLK"), the end groups.
    void Write(CCIF_TextFile& writer) const;

    CCADString name;
    CCADString layer;
    int32_t handle = 0;
    CCIF_Module* module = nullptr; // the exchange module made for the block on import
    int32_t key1 = 0;
    int32_t key2 = 0;
    GroupCodeList blockGroups;
    EntityList entities;
    PackedEntityList packedEntities;
    GroupCodeList endGroups;
};

using BlockList = GrowableArray<CDXF_BLOCK*>;
void DeleteBlocks(BlockList& blocks);

// The name of an exported block: *MODEL_SPACE and *PAPER_SPACE are kept while taken has no
// block of that name; any other name has its characters other than letters (of the code page,
// or escaped), digits and $ - _ replaced by '_' and is cut to 255 characters (an empty name
// becomes the decimal handle); the result is upper-cased. When it equals the name of a block of
// taken (ignoring case), '_' and a number are added, the name cut so that both together have at
// most 255 characters, until it is unique.
CCADString MakeBlockName(const char* name, uint32_t handle, const BlockList* taken = nullptr);

class CDXF_OBJECTS {
  public:
    CDXF_OBJECTS() = default;
    CDXF_OBJECTS(const CDXF_OBJECTS&) = delete;
    CDXF_OBJECTS& operator=(const CDXF_OBJECTS&) = delete;
    virtual ~CDXF_OBJECTS();

    // Takes the next handle; name upper-cased; groups (5, handle), (330, owner),
    // (100, "AcDbDictionary").
    void MakeDictionaryEntry(const char* entryName, int32_t owner);
    // Takes the next handle; the MLINESTYLE object "STANDARD" owned by owner.
    void MakeMlineStyle(int32_t owner);

    CCADString name;
    int32_t handle = 0;
    GroupCodeList groups;
};

class CDXF_DICTIONARY : public CDXF_OBJECTS {
  public:
    CDXF_DICTIONARY() = default;
    ~CDXF_DICTIONARY() override;

    // Reads the dictionary's body after its code-5 pair (the handle stays the one the root
    // dictionary names): 1 when it ended at a code-0 pair, 0 when the input ended. Code 3 names
    // the next entry, code 350 appends it with the handle it names.
    int32_t Read(CCIF_TextFile& reader, const char* dictionaryName);
    // (0, "DICTIONARY"), its groups, (3, name) (350, handle) per entry, then every entry record.
    void Write(CCIF_TextFile& writer) const;

    GrowableArray<CDXF_OBJECTS*> entries;
};

using DictionaryList = GrowableArray<CDXF_DICTIONARY*>;
void DeleteDictionaries(DictionaryList& dictionaries);
