// The conversion of DXF entities into native exchange objects of one module (shared by the
// curve, text and hatch conversions of the import).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/run_state.h"

inline constexpr double kImportPi = 3.14159265358979323846;
inline constexpr double kDegree = 0.017453292519943295;

// Members of a row: zero members are left empty, as the host writes them.
class MemberRow {
  public:
    // At most kMostMembers values; any beyond are left out.
    explicit MemberRow(std::initializer_list<double> values);
    const char* c_str() const { return text_; }

  private:
    static constexpr size_t kMostMembers = 8;
    char text_[kMostMembers * kExchangeRealSize];
};
inline MemberRow Members(std::initializer_list<double> values) {
    return MemberRow(values);
}

struct Vertex {
    double x = 0.0, y = 0.0, startWidth = 0.0, endWidth = 0.0, bulge = 0.0;
};

class EntityConverter {
  public:
    EntityConverter(DxfImportSession& session, CCIF_Module& module, double originX, double originY)
        : session_(session), module_(module), scale_(runState.unitScale), originX_(originX),
          originY_(originY) {}

    void Convert(CDXF_ENTITY& entity, int32_t pass);
    // Finishes the paragraph texts still waiting for further columns, after the last entity of a
    // list (columns the list lacks leave their text as it is).
    void FlushParagraphText();
    // True for an entity kind that becomes a drawn object (INSERT aside, which draws what its
    // block holds).
    static bool Draws(const char* name);
    // Hatches are converted in the second pass, everything else in the first.
    static bool InPass(const char* name, int32_t pass);

  private:
    // The plane of an entity drawn in its object coordinate system (extrusion 210/220/230, the
    // arbitrary axis rule), as it falls on the drawing's x-y plane: a point (x, y) at elevation
    // z of that system lies at x·ax + y·ay + z·n. An extrusion (0, 0, -1) mirrors x.
    struct ObjectPlane {
        double axX = 1.0, axY = 0.0, ayX = 0.0, ayY = 1.0, nX = 0.0, nY = 0.0, elevation = 0.0;
        bool identity = true;
        bool mirrored = false; // the system's x-y turns the other way round than the drawing's
    };
    void TakePlane();
    // Drawing coordinates (not yet scaled) of a point of the entity's own system.
    void Plane(double x, double y, double& wx, double& wy) const;
    // The drawing's angle of a direction given by its angle in the entity's own system.
    double PlaneAngle(double angle) const;
    // Vertices (and the sense of their bulges) of the entity's own system taken to the drawing's.
    void PlaneVertices(std::vector<Vertex>& vertices) const;

    double X(double x) const { return (x - originX_) * scale_; }
    double Y(double y) const { return (y - originY_) * scale_; }
    // The first group of that code of the entity being converted, or null.
    const CDXF_GroupCode* First(int32_t code) const {
        if (code >= 0 && code < kIndexedCodes) return firstGroups_[static_cast<size_t>(code)];
        return FirstGroup(*groups_, code);
    }
    double Real(int32_t code, double absent = 0.0) const {
        const CDXF_GroupCode* group = First(code);
        return group != nullptr ? GroupReal(group->value.Text()) : absent;
    }
    int32_t Int(int32_t code, int32_t absent = 0) const {
        const CDXF_GroupCode* group = First(code);
        return group != nullptr ? GroupInt(group->value.Text()) : absent;
    }
    // Notes the first group of each code of the groups to convert, up to an embedded object;
    // for an attribute the text codes only from its text part.
    void IndexGroups(bool attribute);
    // The first group of that code after "101 Embedded Object", or null.
    const CDXF_GroupCode* EmbeddedFirst(int32_t code) const;
    // Group 71 of an attribute's AcDbAttribute part (2: its text is an embedded paragraph text).
    int32_t AttributeFlags() const;

    std::unique_ptr<CCIF_Object> Begin(int32_t kind);
    void Frame(CCIF_Paragraph& keys, double x, double y, double angle) const;
    void AddReal(CCIF_Paragraph& keys, const char* key, double value) const;
    // The entity's colour 1..255, or 0 for BYBLOCK inside a block.
    int32_t EntityAci() const;
    int32_t LayerAci() const;
    int32_t ColourRef();
    // An entity of a block on layer "0" in colour BYLAYER: its colour is that of the INSERT's layer.
    bool TakesInsertLayerColour() const;
    int32_t LineStyleRef();
    void AddStyles(CCIF_Object& object, bool line);
    // Hands the object to the module; entity (when not null) learns its object number.
    void Finish(CDXF_ENTITY* entity, std::unique_ptr<CCIF_Object> object);
    void Finish(CDXF_ENTITY& entity, std::unique_ptr<CCIF_Object> object) {
        Finish(&entity, std::move(object));
    }

    void Line(CDXF_ENTITY& entity);
    void Point(CDXF_ENTITY& entity);
    void Circle(CDXF_ENTITY& entity, bool arc);
    void Arc(CDXF_ENTITY& entity) { Circle(entity, true); }
    void FullCircle(CDXF_ENTITY& entity) { Circle(entity, false); }
    void Ellipse(CDXF_ENTITY& entity);
    void LwPolyline(CDXF_ENTITY& entity);
    void Solid(CDXF_ENTITY& entity);
    // Frame, CH and the element rows of a polyline through vertices given in DXF coordinates;
    // widths receives the SP rows when asked.
    void AddPolylineRows(CCIF_Paragraph& keys, const std::vector<Vertex>& vertices, bool closed,
                         std::vector<std::string>* widths) const;
    void Insert(CDXF_ENTITY& entity);
    // Texts (import_texts.cpp): TEXT and ATTRIB with their vertical-justification group, MTEXT.
    void Text(CDXF_ENTITY& entity, int32_t verticalGroup);
    void MText(CDXF_ENTITY& entity);
    void PlainText(CDXF_ENTITY& entity) { Text(entity, 73); }
    // An attribute is a one-line text, or with the multi-line flag the paragraph text embedded in it.
    void Attribute(CDXF_ENTITY& entity);
    // Reads a paragraph text (of an MTEXT, or embedded in an attribute) and finishes it, unless
    // further columns are to come: it then waits for them (in waiting_), wherever in the list they
    // stand.
    void ParagraphText(CDXF_ENTITY& entity, bool embedded);
    // The style name of a group 7 in the host's code page, "STANDARD" without one.
    CCADString StyleName(const CDXF_GroupCode* group) const;
    // The text style for a text of that height, width factor and mirror flags (HT); gives the
    // font's ascent gap and descent (fractions of its cell times height), the cell's height per
    // text height, and the bearings of the text's first and last characters.
    void AddTextStyle(CCIF_Object& object, const CCADString& styleName, const CCADString& text,
                      int32_t mirror, double height, double widthFactor, double& ascentGap, double& descent,
                      double& heightFactor, double& leftBearing, double& rightBearing);
    // How long text runs at that height and width factor in the font of the text style the name
    // gives (the style TextStyleFor would start from), in drawing units.
    double RunLength(const CCADString& styleName, const std::string& text, double height, double widthFactor);
    // Hatches (import_hatch.cpp).
    void Hatch(CDXF_ENTITY& entity);

    DxfImportSession& session_;
    CCIF_Module& module_;
    double scale_;
    double originX_, originY_;
    const GroupCodeList* groups_ = nullptr;
    // The first group of each code below kIndexedCodes (every code DXF defines) of groups_: a
    // conversion looks up a dozen codes or more, each of which would walk the groups again.
    static constexpr int32_t kIndexedCodes = 1072;
    std::vector<const CDXF_GroupCode*> firstGroups_ = std::vector<const CDXF_GroupCode*>(kIndexedCodes);
    std::vector<int32_t> indexedCodes_;        // the entries of firstGroups_ set
    const CDXF_GroupCode* embedded_ = nullptr; // the "101 Embedded Object" group, or null
    ObjectPlane plane_;
    ImportLayer* layer_ = nullptr;
    // The INSERT whose attributes may follow: whether one was met (and no other entity since),
    // whether it was left out, and its layer.
    struct AttributeOwner {
        bool active = false;
        bool leftOut = false;
        ImportLayer* layer = nullptr;
    };
    AttributeOwner owner_;
    std::unordered_map<int32_t, CCIF_Style*> colourStyles_; // by RGB colour
    std::unique_ptr<CCIF_Object> spareObject_;              // a spooled object, for the next Begin

    // A paragraph text read and not yet made into objects: an MTEXT whose further columns
    // (MTEXT entities of their own, listed in its extended data) may still be to come.
    struct PendingParagraph {
        // One column given by an entity of its own: its text with the formatting codes and
        // where it stands (the first is the text's own).
        struct LinkedColumn {
            std::string raw;
            double x = 0.0, y = 0.0;
            double width = 0.0;
        };
        std::string raw;                  // the text with its formatting codes
        std::vector<LinkedColumn> linked; // the columns of their own entities met so far
        std::vector<std::string> handles; // the columns still to come
        double x = 0.0, y = 0.0, height = 0.0;
        double ux = 1.0, uy = 0.0; // the text's own x axis in the drawing
        bool mirrored = false;     // its y axis is the x axis turned clockwise (extrusion towards -z)
        double width = 0.0;        // the reference width its lines are wrapped at (0: none)
        double spacing = 1.0;      // the line spacing factor
        int32_t attachment = 1;    // the DXF attachment point, 1..9
        // The columns the text's own column data gives (count 0: none): the text flows from
        // one to the next at a column break or when a column's height is full.
        int32_t columnCount = 0;
        double columnWidth = 0.0, gutter = 0.0;
        double definedHeight = 0.0;        // the height of every column (0: as the text needs)
        std::vector<double> columnHeights; // each column's own height, when the file gives them
        int32_t colour = 0;
        CCADString style;
        ImportLayer* layer = nullptr;
        CDXF_ENTITY* entity = nullptr;
    };
    std::vector<PendingParagraph> waiting_;
    // Makes the objects of a paragraph text: one text per column and run of lines of one
    // alignment.
    void FinishParagraph(PendingParagraph text);
    // One text object of the lines of a paragraph text: its anchor lg (host's, 1..9) stands at
    // (x, y), its x axis along the text's own, the other way for a mirrored text, which reads
    // backward.
    void ParagraphObject(const PendingParagraph& text, const std::vector<std::string>& lines, int32_t lg,
                         double x, double y);
    // How far a line of the text style the name gives reaches from its capitals' top down to its
    // descent edge at that height, in drawing units.
    double CapsToDescent(const CCADString& styleName, double height);

    // The line styles found for the entities' layer, group 370 and group 6 (when there is one),
    // kept while the module's line styles stay as they were (CCIF_Module::lineStyleChanges).
    struct LineStyleKeyView {
        const ImportLayer* layer;
        int32_t weight;
        bool typed;
        std::string_view type;
    };
    struct LineStyleKey {
        const ImportLayer* layer;
        int32_t weight;
        bool typed;
        std::string type;
    };
    struct LineStyleHash {
        using is_transparent = void;
        size_t operator()(const LineStyleKeyView& key) const {
            size_t h = std::hash<std::string_view>{}(key.type);
            h ^= std::hash<const void*>{}(key.layer) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h ^= static_cast<size_t>(key.weight) * 0x100000001B3ull + (key.typed ? 1u : 0u);
            return h;
        }
        size_t operator()(const LineStyleKey& key) const {
            return (*this)(LineStyleKeyView{key.layer, key.weight, key.typed, key.type});
        }
    };
    struct LineStyleEqual {
        using is_transparent = void;
        static LineStyleKeyView View(const LineStyleKey& key) {
            return {key.layer, key.weight, key.typed, key.type};
        }
        static const LineStyleKeyView& View(const LineStyleKeyView& key) { return key; }
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            const LineStyleKeyView x = View(a), y = View(b);
            return x.layer == y.layer && x.weight == y.weight && x.typed == y.typed && x.type == y.type;
        }
    };
    struct KnownLineStyle {
        CCIF_Style* style;
        int32_t serial;
    };
    std::unordered_map<LineStyleKey, KnownLineStyle, LineStyleHash, LineStyleEqual> lineStyles_;
    int32_t lineStyleChanges_ = 0;
};
