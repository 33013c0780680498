// CDXF_ENTITY: one DXF entity of the ENTITIES section or of a block, kept as its ordered group
// codes with the few values that link records to each other (handle, exchange object number,
// reactor handles and the hatch boundary references still waiting for their handles).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/dxf_records.h"
#include "plugins/dxf/growable_array.h"
#include "plugins/dxf/text_file.h"

class CCIF_ExportClass;
class CCIF_Object;
class CCIF_Paragraph;
class CCIF_SubParagraph;
class CCIF_TextFile;
class CDXF_BLOCK;
class CDXF_ENTITY;
class CDXFFile;

using EntityList = GrowableArray<CDXF_ENTITY*>;
using BlockList = GrowableArray<CDXF_BLOCK*>;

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

    // ---- Export (export_*.cpp) ----
    // Each conversion fills the record it is called on, or leaves it unfilled when the object's
    // module or a style it needs is missing, or when the shape has no valid DXF form (an ellipse
    // without extent, a polyline without elements, a hatch without a boundary that has edges).

    // Appends one record to target for the object (for a FILL with one HATCH per boundary, one
    // per boundary) and converts the object into it; 1 when the first record was filled.
    static int32_t FromExchange(EntityList& target, CDXFFile& document, const CCIF_ExportClass& model,
                                const CCIF_Object& object, TableList& tables, BlockList& blocks);

    void FromLine(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables);
    void FromCircleArc(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables);
    void FromCircle(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables);
    // full 1: a closed ELLIPSE; 0: an elliptic arc.
    void FromEllipse(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables,
                     int32_t full);
    void FromPolyline(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables);
    // RTEXT becomes TEXT, TTEXT becomes MTEXT.
    void FromRText(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables);
    void FromTText(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables);
    // boundaryIndex -1 takes every boundary of the FILL, else only that one (counted from 0).
    void FromFill(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables,
                  int32_t boundaryIndex);
    // Finds or makes the block of the placed module (filled once) and refers to it.
    void FromModuleInstance(CDXFFile& document, const CCIF_ExportClass& model, const CCIF_Object& object,
                            TableList& tables, BlockList& blocks);

    // Geometry pieces shared by the conversions.
    void AddLineGeometry(const CCIF_Paragraph& keys);
    void AddArcGeometry(const CCIF_Paragraph& keys);
    void AddEllipseGeometry(const CCIF_Paragraph& keys, int32_t full);
    // Appends the lineweight group 370 for a line width in metres; nothing unless width > 0.
    void AddLineweight(double width);
    // Appends one hatch boundary path and returns its number of edges; a boundary without edges
    // appends nothing.
    int32_t AddBoundaryPath(int32_t associative, const CCIF_SubParagraph& boundary);
    void AddArcEdge(const CCIF_Paragraph& keys);
    void AddEllipseEdge(const CCIF_Paragraph& keys, int32_t full);

    // Writes into an associative HATCH the handles of the records of list its paths were traced
    // from, and adds the hatch's handle to their reactors.
    static void LinkHatchBoundaries(CDXF_ENTITY& record, EntityList& list);

    CCADString name;
    GroupCodeList groups;
    int32_t objectNumber = 0;
    int32_t handle = 0;
    IntArray reactors;
    IntArray boundaryObjects;
    IntArray boundarySlots;
};

// Appends a new empty record to list and returns it.
CDXF_ENTITY* AddEntity(EntityList& list);
// Deletes every entity of the list and frees its buffer.
void DeleteEntities(EntityList& entities);
// Reads entities, each from the current pair on, until (0, stop) is current: 1 then, 0 when the
// input ends or an entity cannot be read. progress, when not null, receives the reader's position
// after each entity.
int32_t ReadEntities(EntityList& entities, CCIF_TextFile& reader, const char* stop, void* progress);
// Entities kept packed: the name and each group's code and value one after another in large
// shared blocks, with no record per entity or group. An import reads a large drawing so and takes
// the entities back one at a time (PackedEntityCursor); it needs no handles, so none are kept.
// Hatches, which a conversion takes after every other entity, are kept apart from the rest.
class PackedEntityList {
  public:
    // Reads entities as ReadEntities does.
    int32_t Read(CCIF_TextFile& reader, const char* stop, void* progress);
    int32_t Count() const { return count_ + hatchCount_; }
    // The entities as a drawing counts them: its records less the sub-records (SubRecord).
    int32_t EntityCount() const { return count_ + hatchCount_ - subRecords_; }
    // The entities of one pass of a conversion: 0 every entity but the hatches, 1 the hatches.
    int32_t PassCount(int32_t pass) const { return pass == 0 ? count_ : hatchCount_; }
    // The kinds of the entities outside the paper space (each name once) and the block names of
    // their INSERTs: what a conversion needs to know of the list before it walks it.
    const std::vector<std::string>& Kinds() const { return kinds_; }
    // Each block name once, with the 1-based row of the first INSERT of it.
    const std::unordered_map<std::string, int32_t>& InsertedBlocks() const { return insertedBlocks_; }

  private:
    std::vector<std::string> kinds_;
    std::unordered_map<std::string, int32_t> insertedBlocks_;
    friend class PackedEntityCursor;
    CCIF_RowSpool bytes_;
    CCIF_RowSpool hatchBytes_;
    int32_t count_ = 0;
    int32_t hatchCount_ = 0;
    int32_t subRecords_ = 0;
    std::string entity_; // the entity being packed
};

// Walks the entities of one pass of a packed list in order, once: each block walked is handed to
// reuse (or freed without one), so that the rows a conversion writes take memory already in use.
// The record it unpacks into is reused from one entity to the next, group codes included.
class PackedEntityCursor {
  public:
    PackedEntityCursor(PackedEntityList& list, int32_t pass, CCIF_RowSpool* reuse)
        : bytes_(pass == 0 ? list.bytes_ : list.hatchBytes_), reuse_(reuse) {}
    PackedEntityCursor(const PackedEntityCursor&) = delete;
    PackedEntityCursor& operator=(const PackedEntityCursor&) = delete;
    ~PackedEntityCursor();

    // Moves to the next entity: false after the last.
    bool Next();
    // The name of the current entity.
    const char* Name() const { return name_; }
    // The current entity as a record (name and groups), valid until the next call of Next.
    CDXF_ENTITY& Unpack();

  private:
    CCIF_RowSpool& bytes_;
    CCIF_RowSpool* reuse_;
    size_t block_ = 0;
    size_t offset_ = 0;
    const char* name_ = nullptr;
    const char* groups_ = nullptr;
    const char* end_ = nullptr;
    CDXF_ENTITY record_;
    std::vector<CDXF_GroupCode*> spare_; // group codes of longer entities met before
};

// True for the records that belong to the entity before them rather than standing alone: the
// attributes of an INSERT, the vertices of a POLYLINE and the SEQEND that closes either.
bool SubRecord(const char* name);

// Writes every filled entity; the records no conversion filled are left out, each counted in
// the warning list of the run under kUnfilledRecordLabel (a DXF reader accepts no entity without
// a type). Sends a progress step per entity when step is not null.
void WriteEntities(const EntityList& entities, CCIF_TextFile& writer, void* progress, int32_t* step);

// The warning row name under which exchange objects that gave no DXF entity are counted.
inline constexpr const char* kUnfilledRecordLabel = "oggetti non esportati";
// The one under which polyline elements without a DXF form are counted.
inline constexpr const char* kUnexportedElementLabel = "elementi di polilinea non esportati";
// The one under which an import counts the invisible entities (group 60 = 1) it left out.
inline constexpr const char* kInvisibleLabel = "elementi invisibili";
// The one under which it counts the texts of no height it left out.
inline constexpr const char* kZeroHeightTextLabel = "testi di altezza nulla";
// The one under which it counts the entities of the paper-space layouts it left out.
inline constexpr const char* kPaperSpaceLabel = "elementi dello spazio carta";
// The singular of a warning row name that has one (the name itself otherwise).
const char* SingularLabel(const char* label);

// A handle value as sscanf "%X" reads it: the hexadecimal digits at the start (after blanks);
// 0 when there is none.
int32_t ParseHandle(const char* text);

// The text of group 8 for an exchange layer number: the number itself outside blocks, the layer
// text of the innermost block being filled inside one.
CCADString EntityLayerName(int32_t layerNumber);
// The DXF lineweight code (hundredths of a millimetre) nearest to a line width in metres.
int32_t LineweightCode(double width);
