// CDXF_ENTITY: one DXF entity of the ENTITIES section or of a block, kept as its ordered group
// codes with the few values that link records to each other (handle, exchange object number,
// reactor handles and the hatch boundary references still waiting for their handles).
#pragma once

#include <cstdint>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/growable_array.h"

class CCIF_TextFile;

class CDXF_ENTITY {
  public:
    CDXF_ENTITY() = default;
    CDXF_ENTITY(const CDXF_ENTITY&) = delete;
    CDXF_ENTITY& operator=(const CDXF_ENTITY&) = delete;
    virtual ~CDXF_ENTITY();

    // Reads the entity with its opening code-0 pair current: 1 when a code-0 pair follows (it
    // stays current for the caller), 0 when the input ends inside the entity.
    int32_t Read(CCIF_TextFile& reader);
    // Writes (0, name), the group codes and, right after the code-5 group, the reactor group of
    // the reactor handles.
    void Write(CCIF_TextFile& writer) const;
    // A record no conversion filled has no name; the writers leave it out.
    bool IsFilled() const { return !name.IsEmpty(); }

    CCADString name;
    GroupCodeList groups;
    int32_t objectNumber = 0;
    int32_t handle = 0;
    IntArray reactors;
    IntArray boundaryObjects;
    IntArray boundarySlots;
};

using EntityList = GrowableArray<CDXF_ENTITY*>;

// Deletes every entity of the list and frees its buffer.
void DeleteEntities(EntityList& entities);
// Reads entities, each from the current pair on, until (0, stop) is current: 1 then, 0 when the
// input ends or an entity cannot be read. progress, when not null, receives the reader's position
// after each entity.
int32_t ReadEntities(EntityList& entities, CCIF_TextFile& reader, const char* stop, void* progress);
// Writes every filled entity; the records no conversion filled are left out, each counted in
// the warning list of the run under kUnfilledRecordLabel (a DXF reader accepts no entity without
// a type). Sends a progress step per entity when step is not null.
void WriteEntities(const EntityList& entities, CCIF_TextFile& writer, void* progress, int32_t* step);

// The warning row name under which exchange objects that gave no DXF entity are counted.
inline constexpr const char* kUnfilledRecordLabel = "oggetti non esportati";

// A handle value as sscanf "%X" reads it: the hexadecimal digits at the start (after blanks);
// 0 when there is none.
int32_t ParseHandle(const char* text);
