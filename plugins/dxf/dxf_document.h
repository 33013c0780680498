// CDXFFile: one DXF drawing in memory (header variables, classes, tables, blocks, entities and
// the dictionaries of the OBJECTS section) with the reader and writer of ASCII DXF files and the
// template every export starts from. One document lives for one import or export run.
#pragma once

#include <cstdint>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/dxf_blocks.h"
#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/growable_array.h"

class CCIF_ExportClass;
class CCIF_Layer;
class CCIF_Object;
class CCIF_TextFile;

// Results of Read and Write, shared with the host.
inline constexpr int32_t kDxfOk = 0;
inline constexpr int32_t kDxfCannotOpen = 1;
inline constexpr int32_t kDxfCannotCreate = 2;
inline constexpr int32_t kDxfSyntaxError = 3;
// An import refused after the plug-in told the user why in a box of its own: the host shows
// nothing more for it.
inline constexpr int32_t kDxfRefusalShown = 6;

class CDXFFile {
  public:
    // Empty lists; the handle counter and the root dictionary handle become 0.
    CDXFFile();
    CDXFFile(const CDXFFile&) = delete;
    CDXFFile& operator=(const CDXFFile&) = delete;
    ~CDXFFile();

    // Reads an ASCII DXF file (rows end at CR LF or LF). progress holds no window on entry; it
    // receives messageWindow when the file is larger than 50000 bytes. 0 read up to (0, "EOF"),
    // 1 the file cannot be opened, 3 anything else.
    int32_t Read(const CCADString& path, void** progress);
    // Writes the document as ASCII DXF with CR LF rows: 0, or 2 when the file cannot be created
    // or written whole. Entities no conversion filled are left out and counted (WriteEntities).
    int32_t Write(const CCADString& path, void* progress);
    // The TABLES and OBJECTS section rules of Read with the section's (2, name) pair current:
    // 1 with (0, "ENDSEC") current, 0 on failure.
    int32_t ReadTables(CCIF_TextFile& reader, void* progress);
    int32_t ReadObjects(CCIF_TextFile& reader);

    // Fills a freshly constructed document with the default drawing of an export (dxf_template).
    void CreateTemplate();
    // The index of the block with these keys; a missing one is created with its BLOCK_RECORD
    // entry and appended.
    int32_t AddBlock(const char* name, const char* layer, int32_t key1, int32_t key2, int32_t flags,
                     double baseX, double baseY);
    // The LAYER entry for an exchange layer: an entry of the same name (ignoring case), such as
    // the template's "0", is rebuilt in place; otherwise a new entry is appended.
    CDXF_TableEntry* AddLayer(CCIF_Layer& layer);

    // Conversions between the document and the exchange model; 0. ToExchange takes the packed
    // entities once (their memory goes on to the rows it spools).
    int32_t ToExchange(CCIF_ExportClass& model, int32_t skipEmptyBlocks, int32_t skipEmptyTexts);
    int32_t FromExchange(CCIF_ExportClass& model);
    // Converts an exchange object into the block being filled (the top of the block stack), or
    // into the ENTITIES section when no block is; the result of CDXF_ENTITY::FromExchange.
    int32_t EmitObject(const CCIF_ExportClass& model, const CCIF_Object& object);
    // Links hatches with their boundaries and sets $HANDLING and $HANDSEED.
    void AssignHandles();

    CDXF_HEADER_SECTION header;
    GrowableArray<CDXF_CLASS*> classes;
    TableList tables;
    BlockList blocks;
    EntityList entities;
    // Set before Read: the entities of the blocks and of the ENTITIES section are kept packed
    // (packedEntities here and in each block), for a conversion that takes them one at a time.
    bool packEntities = false;
    PackedEntityList packedEntities;
    DictionaryList dictionaries;
    int32_t rootDictionaryHandle = 0;
};
