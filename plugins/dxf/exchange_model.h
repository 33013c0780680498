// The in-memory model of an exchange file: modules with their layers, styles, objects and
// sub-blocks. Every block keeps its rows as an ordered list of two-character keys with their
// texts; only the numbers the plug-in needs for bookkeeping are kept in fields beside the keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/dxf/cad_string.h"
#include "plugins/dxf/text_file.h"

class CCIF_SubParagraph;
class CCIF_Style;

template <typename T> using CCIF_List = std::vector<std::unique_ptr<T>>;

// The 16-bit unit of a two-character key, first character in the low byte; a shorter text is
// padded with zero bytes.
uint16_t CCIF_MakeKey(const char* key);
// The key unit of a row written without a key (two 0xFF bytes, which no key row holds).
inline constexpr uint16_t kBareRowKey = 0xFFFF;

// Sub-block kinds: the index in the sub-block name table.
enum CCIF_SubKind : int32_t {
    kSubSG = 0,
    kSubMK,
    kSubST,
    kSubUL,
    kSubUA,
    kSubLF,
    kSubSC,
    kSubSL,
    kSubSQ,
    kSubSF,
    kSubSP,
    kSubBL = 11,
    kSubLine = 12,
    kSubQSpline,
    kSubCSpline,
    kSubCircleArc,
    kSubPoint,
    kSubEllipseArc,
    kSubRectangle,
    kSubCircle,
    kSubEllipse,
    kSubPolygon,
    kSubPolyline,
    kSubRTextBorder,
    kSubKindCount
};
// The name of a sub-block kind ("SG" ... "RTextBorder"); null outside 0-23.
const char* CCIF_SubBlockName(int32_t kind);
// The kind whose name starts row (table order), or -1.
int32_t CCIF_FindSubBlockKind(const char* row);

// Block kinds of an exchange file: the index in the block name table. 3-19 are object kinds.
enum CCIF_BlockKind : int32_t {
    kBlockModule = 0,
    kBlockLayer,
    kBlockStyle,
    kBlockPoint,
    kBlockLine,
    kBlockQSpline,
    kBlockCSpline,
    kBlockCircleArc,
    kBlockEllipseArc,
    kBlockRectangle,
    kBlockCircle,
    kBlockEllipse,
    kBlockPolygon,
    kBlockPolyline,
    kBlockDimension,
    kBlockFill,
    kBlockRText,
    kBlockTText,
    kBlockImage,
    kBlockObjModule,
    kBlockDataFile,
    kBlockKindCount
};
const char* CCIF_BlockName(int32_t kind);
// The kind whose name starts row (table order, so CIRCLEARC before CIRCLE), or -1.
int32_t CCIF_FindBlockKind(const char* row);

// Style kinds: 0 COLOR, 1 LINE, 2 TEXT, 3 DIMENSION, 4 FILL, 5 POINT.
enum CCIF_StyleKind : int32_t {
    kStyleColor = 0,
    kStyleLine,
    kStyleText,
    kStyleDimension,
    kStyleFill,
    kStylePoint,
    kStyleKindCount
};
const char* CCIF_StyleKindName(int32_t kind);

// A key list: the rows of one block or sub-block.
class CCIF_Paragraph {
  public:
    CCIF_Paragraph() = default;
    CCIF_Paragraph(const CCIF_Paragraph& other);
    CCIF_Paragraph& operator=(const CCIF_Paragraph&) = delete;
    virtual ~CCIF_Paragraph();

    // Takes ownership of child; a plain key list has no place for children and drops it.
    virtual void AddChild(CCIF_SubParagraph* child);

    int32_t AddKey(const char* key, const char* value);
    int32_t PrependKey(const char* key, const char* value);
    // n as "%d" into the first key equal to key, or a new key at the end; returns its index.
    int32_t AddKeyInt(const char* key, int32_t n);
    // value into the first key equal to key, or a new key at the end; returns its index.
    int32_t SetKey(const char* key, const char* value);
    // A key row of a file: its first two bytes are the key, the text from its fourth byte on is
    // the value.
    int32_t AddKeyRow(const char* row);
    // A row written as it is, without a key: the member rows that follow a key row such as PT.
    int32_t AddBareRow(const char* row);

    // The value of the first occurrence as atof reads it; 0.0 when absent.
    double GetReal(const char* key) const;
    // The value of the first occurrence as atoi reads it; 0 when absent.
    int32_t GetInt(const char* key) const;
    // A copy of the value of the n-th occurrence (from 0); empty when absent or null.
    CCADString GetText(const char* key, int32_t n) const;
    // The value of the n-th occurrence, or null when absent (or stored null). It stays valid
    // until the list is next changed.
    const char* FindValue(const char* key, int32_t n = 0) const;
    bool HasKey(const char* key) const;

    int32_t KeyCount() const { return static_cast<int32_t>(rows_.size()); }
    uint16_t KeyAt(int32_t index) const { return rows_[static_cast<size_t>(index)].key; }
    // The value text of a key, or null. It stays valid until the list is next changed.
    const char* ValueAt(int32_t index) const {
        int32_t offset = rows_[static_cast<size_t>(index)].offset;
        return offset < 0 ? nullptr : text_.data() + offset;
    }
    // The same keys and value texts, in the same order.
    bool SameKeys(const CCIF_Paragraph& other) const;
    // Removes every key; the memory stays for the keys of the next use.
    void ClearKeys();

    void WriteKeys(CCIF_TextFile& file) const;

  private:
    struct KeyRow {
        uint16_t key;
        int32_t offset; // of the value in text_; -1 for a null value
    };
    int32_t Find(uint16_t key, int32_t n) const;
    int32_t StoreValue(const char* value, size_t length);
    std::vector<KeyRow> rows_;
    std::string text_;
};

// A << >> sub-block.
class CCIF_SubParagraph : public CCIF_Paragraph {
  public:
    CCIF_SubParagraph(int32_t kind = 0);
    CCIF_SubParagraph(const CCIF_SubParagraph& other);
    void AddChild(CCIF_SubParagraph* child) override;

    // Reads one sub-block after its "<<" row; null when the kind row is missing or unknown.
    // Sub-blocks nested deeper than the reader allows mark the file malformed.
    static CCIF_SubParagraph* Read(CCIF_TextFile& file, int32_t depth = 0);
    void Write(CCIF_TextFile& file) const;

    CCIF_List<CCIF_SubParagraph> children;
    int32_t kind = 0;
    uint16_t tag = 0;
};

class CCIF_Object : public CCIF_Paragraph {
  public:
    CCIF_Object(int32_t kind = 0);
    // Deep copy without hatch lines; the copy takes the next object number.
    CCIF_Object(const CCIF_Object& other);
    void AddChild(CCIF_SubParagraph* child) override;

    // Reads one sub-block and files it by kind; 1 when none could be read, else 0.
    int32_t ReadSubBlock(CCIF_TextFile& file);
    // The style the object uses for one style kind: the numbered style of styles named by
    // referenceKey when its value is above 0 (null when none has that number), else the first
    // inline part tagged inlineTag (null when none). Returns a CCIF_Style or a CCIF_SubParagraph.
    CCIF_Paragraph* FindStyle(const char* referenceKey, const char* inlineTag,
                              const CCIF_List<CCIF_Style>& styles) const;
    void Write(CCIF_TextFile& file) const;
    // Writes the object as Write does once the keys HO (objectSerial) and HM (module) are put in
    // front of its own keys; object numbers start at 1, and 0 puts neither (Write).
    void WriteNumbered(CCIF_TextFile& file, int32_t objectSerial, int32_t module) const;
    // Makes the object a new empty one of that kind, keeping the memory of its keys.
    void Reuse(int32_t kindIndex);

    CCIF_List<CCIF_SubParagraph> geometric;
    CCIF_List<CCIF_SubParagraph> styleParts;
    CCIF_List<CCIF_SubParagraph> hatchLines;
    int32_t kind = 0;
    int32_t moduleNumber = 0;
    int32_t serial = 0;
};

class CCIF_Layer : public CCIF_Paragraph {
  public:
    CCIF_Layer() = default;
    CCIF_Layer(const CCIF_Layer& other);
    void Write(CCIF_TextFile& file) const;

    int32_t number = 0;
    CCADString name;
    CCADString lineTypeName;
    int32_t colour = 0;
    int32_t hidden = 0;
    int32_t useCount = 0;
};

class CCIF_Style : public CCIF_Paragraph {
  public:
    CCIF_Style(int32_t kind = -1);
    // Deep copy of keys and parts, same moduleNumber, kind and mode; the copy takes the next
    // style number, widthFactor and height 0.0, useCount 0.
    CCIF_Style(const CCIF_Style& other);

    // Measures the style's TrueType font (see font_metrics.h).
    void TextMetrics(const CCADString& text, double& ascentGap, double& descent, double& heightFactor,
                     double& leftBearing, double& rightBearing) const;
    // The DXF colour index nearest to the style's C1 colour.
    int32_t NearestACI() const;
    // The part after the first comma of the SP key whose first field is index; empty when none.
    CCADString FindSP(int32_t index) const;
    // Writes the block when useCount is above 0, adding the default keys it lacks first.
    void Write(CCIF_TextFile& file);

    CCIF_List<CCIF_SubParagraph> parts;
    // The name (upper-cased) of the file's table entry the style was made from, which entities
    // ask for it by: its NS may be shorter, or carry a number, to fit the host and stay unique.
    // Empty for a style the file does not name (a template's, a default one). Copies keep it.
    std::string source;
    int32_t moduleNumber = 0;
    int32_t serial = 0;
    int32_t kind = -1;
    double widthFactor = 0.0;
    int32_t mode = 0;
    double height = 0.0;
    int32_t useCount = 0;
};

class CCIF_Module : public CCIF_Paragraph {
  public:
    CCIF_Module() = default;

    // Gives the object this module's number and the next object number (keys HO, HM first). With
    // spoolObjects set the object is written into spooledRows at once and not kept.
    void AddObject(CCIF_Object* object);
    // What AddObject does with a spooled object, leaving the object to the caller (for reuse).
    void SpoolObject(CCIF_Object& object);
    // The first layer whose name equals name byte for byte; null when none.
    CCIF_Layer* FindLayer(const CCADString& name) const;
    // Appends the style to the list of its kind; a kind outside 0-5 is dropped (destroyed).
    void AddStyle(CCIF_Style* style);
    // Adds explicit boundary sub-blocks to every FILL tied to other objects. budget is the number
    // of keys and sub-blocks the copies may still add; 1 when it ran out (the file is refused),
    // else 0.
    int32_t ResolveFillTies(int64_t& budget);
    void Write(CCIF_TextFile& file, void* progressWindow, int32_t& position) const;

    // Style catalogue (find or create).
    int32_t PointStyleFor(double size);
    // The serial of the line style for name and scale (0 when the module has none); chosen, when
    // given, receives the style. Every look-up that changes or adds a line style counts in
    // lineStyleChanges, so that a caller may keep what earlier look-ups gave until it changes.
    int32_t LineStyleFor(const CCADString& name, double scale, CCIF_Style** chosen = nullptr);
    CCIF_Style* TextStyleFor(const CCADString& name, const CCADString& text, double& ascentGap,
                             double& descent, double& heightFactor, double& leftBearing, double& rightBearing,
                             int32_t modeBits, double height, double widthFactor);
    int32_t MergeFillStyle(CCIF_Style* style);

    int32_t kind = -1;
    int32_t number = 0;
    int32_t marked = 0;
    int32_t referenceCount = 0;
    CCIF_List<CCIF_Object> objects;
    // A conversion that never looks at its objects again keeps only the rows they write (written
    // after the objects kept): a large drawing then costs its rows, not its objects.
    bool spoolObjects = false;
    CCIF_RowSpool spooledRows;
    int64_t spooledCount = 0;
    int32_t lineStyleChanges = 0;
    CCIF_List<CCIF_Layer> layers;
    std::array<CCIF_List<CCIF_Style>, kStyleKindCount> styles;
};

// The whole exchange file.
class CCIF_ExportClass {
  public:
    CCIF_ExportClass() = default;
    CCIF_ExportClass(const CCIF_ExportClass&) = delete;
    CCIF_ExportClass& operator=(const CCIF_ExportClass&) = delete;

    // 0 success, 1 the file cannot be opened, 3 a format error, 5 the file's V1 is not 0.
    int32_t Read(const char* path);
    // 0 success, 2 the file cannot be created (or could not be written whole).
    int32_t Write(const char* path, int32_t onlyMarked);

    // Block readers, each after its keyword row: 0 success, 1 a missing or unknown kind row,
    // 4 the block names no module read so far.
    int32_t ReadModule(CCIF_TextFile& file);
    int32_t ReadLayer(CCIF_TextFile& file);
    int32_t ReadStyle(CCIF_TextFile& file);
    int32_t ReadObject(CCIF_TextFile& file, int32_t kind);

    // The first module numbered number, or null.
    CCIF_Module* FindModule(int32_t number) const;

    void* progressWindow = nullptr;
    // The modules a conversion makes spool their objects (CCIF_Module::spoolObjects).
    bool spoolObjects = false;
    CCIF_List<CCIF_Module> modules;
    CCIF_Paragraph dataFile;

  private:
    // The owner of a block being read: the first module read with that number. Kept as an index
    // so that a file of many modules and blocks is read in linear time.
    CCIF_Module* ReadOwner(int32_t number) const;
    std::unordered_map<int32_t, CCIF_Module*> readModules_;
};
