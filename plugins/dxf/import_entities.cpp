// The entities of a DXF list turned into native exchange objects of one module: every position
// is scaled by the import's unit and given as the object's frame ("sr") with the geometry in that
// frame, so the host reads the objects as it reads its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugins/dxf/aci_palette.h"
#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/import_converter.h"
#include "plugins/dxf/run_state.h"

namespace {

// True for an entity with group 60 = 1 before any embedded object.
bool Invisible(const GroupCodeList& groups) {
    for (const CDXF_GroupCode* group : groups) {
        if (group->code == 101) break;
        if (group->code == 60) return GroupInt(group->value.Text()) == 1;
    }
    return false;
}

} // namespace

bool EntityConverter::InPass(const char* name, int32_t pass) {
    return (pass == 1) == (std::strcmp(name, "HATCH") == 0);
}

bool EntityConverter::Draws(const char* name) {
    static const char* const kDrawn[] = {"ARC",  "CIRCLE", "ELLIPSE", "HATCH", "LINE", "LWPOLYLINE",
                                         "TEXT", "MTEXT",  "ATTRIB",  "SOLID", "POINT"};
    for (const char* kind : kDrawn)
        if (std::strcmp(name, kind) == 0) return true;
    return false;
}

void EntityConverter::Convert(CDXF_ENTITY& entity, int32_t pass) {
    const char* name = entity.name.Text();
    if (!InPass(name, pass)) return;
    // The attributes an INSERT carries follow it, up to its SEQEND; any other entity ends them.
    const bool attribute = std::strcmp(name, "ATTRIB") == 0;
    if (!attribute && std::strcmp(name, "SEQEND") != 0) owner_ = AttributeOwner{};
    groups_ = &entity.groups;
    // Entities of the paper space (67 = 1: the active layout's, in the same list as the model
    // space's) are no part of the drawing: each is counted as those of the other layouts are, its
    // sub-records with it. An INSERT's attributes are left out with it.
    if (InPaperSpace(entity.groups)) {
        if (std::strcmp(name, "INSERT") == 0) owner_ = AttributeOwner{true, true, nullptr};
        if (!SubRecord(name)) CountUnsupported(kPaperSpaceLabel);
        return;
    }
    using Step = void (EntityConverter::*)(CDXF_ENTITY&);
    static const struct {
        const char* name;
        Step step;
    } kKinds[] = {{"ARC", &EntityConverter::Arc},
                  {"CIRCLE", &EntityConverter::FullCircle},
                  {"ELLIPSE", &EntityConverter::Ellipse},
                  {"HATCH", &EntityConverter::Hatch},
                  {"INSERT", &EntityConverter::Insert},
                  {"LINE", &EntityConverter::Line},
                  {"LWPOLYLINE", &EntityConverter::LwPolyline},
                  {"TEXT", &EntityConverter::PlainText},
                  {"MTEXT", &EntityConverter::MText},
                  {"ATTRIB", &EntityConverter::Attribute},
                  {"SOLID", &EntityConverter::Solid},
                  {"POINT", &EntityConverter::Point}};
    Step step = nullptr;
    for (const auto& kind : kKinds) {
        if (std::strcmp(name, kind.name) == 0) {
            step = kind.step;
            break;
        }
    }
    if (step == nullptr) {
        // A sub-record counts with the entity it belongs to (a POLYLINE's VERTEX records with the
        // POLYLINE); an attribute definition in a block shows nothing where the block is placed
        // (its INSERT's attributes do) and is not left out.
        const bool shown = !SubRecord(name) && !(module_.kind == 1 && std::strcmp(name, "ATTDEF") == 0);
        if (shown) CountUnsupported(name);
        return;
    }
    const bool insert = step == &EntityConverter::Insert;
    // What leaves an INSERT out leaves its attributes out with it.
    if (insert) owner_ = AttributeOwner{true, true, nullptr};
    // An invisible entity (60 = 1) is not drawn by the file's own reader either: it is left out,
    // and the notice counts it, since the file does hold it.
    if (Invisible(entity.groups)) {
        CountUnsupported(kInvisibleLabel);
        return;
    }
    layer_ = session_.LayerFor(entity.groups);
    if (layer_->hidden != 0 && runState.skipHiddenLayers != 0) return;
    if (insert) owner_ = AttributeOwner{true, false, layer_};
    if (attribute && owner_.active) {
        if (owner_.leftOut) return;
        // The file's own reader hides an INSERT's attributes with it: on a layer that is off, they
        // stand on that layer (as drawn in their own layer's colour), so that they show again
        // with it.
        if (owner_.layer->hidden != 0 && layer_->hidden == 0) layer_ = session_.LayerShownOn(layer_, owner_.layer);
    }
    IndexGroups(step == &EntityConverter::Attribute);
    TakePlane();
    (this->*step)(entity);
}

namespace {

// The codes of an attribute's text part (AcDbText): the same codes in its AcDbAttribute part mean
// other things (71 there is the multi-line flag, 72 and 11/21 repeat other values).
bool TextPartCode(int32_t code) {
    switch (code) {
    case 1:
    case 7:
    case 10:
    case 11:
    case 20:
    case 21:
    case 40:
    case 41:
    case 50:
    case 51:
    case 71:
    case 72:
        return true;
    default:
        return false;
    }
}

} // namespace

void EntityConverter::IndexGroups(bool attribute) {
    for (const int32_t code : indexedCodes_)
        firstGroups_[static_cast<size_t>(code)] = nullptr;
    indexedCodes_.clear();
    embedded_ = nullptr;
    bool attributePart = false;
    for (const CDXF_GroupCode* group : *groups_) {
        const int32_t code = group->code;
        // The groups after "101 Embedded Object" describe an embedded paragraph text (of an
        // attribute) or the columns of an MTEXT; they repeat codes of the entity's own groups
        // with other meanings, so they are looked at only on purpose (EmbeddedFirst).
        if (code == 101) {
            embedded_ = group;
            break;
        }
        if (attribute && code == 100 && std::strcmp(group->value.Text(), "AcDbAttribute") == 0)
            attributePart = true;
        if (attributePart && TextPartCode(code)) continue;
        if (code < 0 || code >= kIndexedCodes || firstGroups_[static_cast<size_t>(code)] != nullptr) continue;
        firstGroups_[static_cast<size_t>(code)] = group;
        indexedCodes_.push_back(code);
    }
}

const CDXF_GroupCode* EntityConverter::EmbeddedFirst(int32_t code) const {
    if (embedded_ == nullptr) return nullptr;
    bool after = false;
    for (const CDXF_GroupCode* group : *groups_) {
        if (group == embedded_)
            after = true;
        else if (after && group->code == code)
            return group;
    }
    return nullptr;
}

int32_t EntityConverter::AttributeFlags() const {
    // The AcDbAttribute part's own 71 (2: multi-line, 4: multi-line definition), after the marker.
    bool attributePart = false;
    for (const CDXF_GroupCode* group : *groups_) {
        if (group->code == 101) break;
        if (group->code == 100 && std::strcmp(group->value.Text(), "AcDbAttribute") == 0)
            attributePart = true;
        if (attributePart && group->code == 71) return GroupInt(group->value.Text());
    }
    return 0;
}

void EntityConverter::TakePlane() {
    plane_ = ObjectPlane();
    double nx = Real(210), ny = Real(220), nz = Real(230, 1.0);
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length) || (nx == 0.0 && ny == 0.0 && nz > 0.0)) return;
    nx /= length, ny /= length, nz /= length;
    // The arbitrary axis rule: the x axis is world y × n when n lies near the world z axis,
    // world z × n otherwise; the y axis is n × x.
    double ax, ay, az;
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        ax = nz, ay = 0.0, az = -nx;
    } else {
        ax = -ny, ay = nx, az = 0.0;
    }
    const double a = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= a, ay /= a, az /= a;
    plane_.axX = ax, plane_.axY = ay;
    plane_.ayX = ny * az - nz * ay, plane_.ayY = nz * ax - nx * az;
    plane_.nX = nx, plane_.nY = ny;
    // The elevation: group 38 of a polyline, else the height of the entity's first point.
    plane_.elevation = Real(38, Real(30));
    plane_.identity = false;
    plane_.mirrored = plane_.axX * plane_.ayY - plane_.axY * plane_.ayX < 0.0;
}

void EntityConverter::Plane(double x, double y, double& wx, double& wy) const {
    if (plane_.identity) {
        wx = x, wy = y;
        return;
    }
    wx = x * plane_.axX + y * plane_.ayX + plane_.elevation * plane_.nX;
    wy = x * plane_.axY + y * plane_.ayY + plane_.elevation * plane_.nY;
}

double EntityConverter::PlaneAngle(double angle) const {
    if (plane_.identity) return angle;
    const double c = std::cos(angle), s = std::sin(angle);
    return std::atan2(c * plane_.axY + s * plane_.ayY, c * plane_.axX + s * plane_.ayX);
}

void EntityConverter::PlaneVertices(std::vector<Vertex>& vertices) const {
    if (plane_.identity) return;
    for (Vertex& v : vertices) {
        Plane(v.x, v.y, v.x, v.y);
        if (plane_.mirrored) v.bulge = -v.bulge;
    }
}

std::unique_ptr<CCIF_Object> EntityConverter::Begin(int32_t kind) {
    std::unique_ptr<CCIF_Object> object = std::move(spareObject_);
    if (object != nullptr)
        object->Reuse(kind);
    else
        object = std::make_unique<CCIF_Object>(kind);
    object->AddKeyInt("LY", layer_->number);
    if (static_cast<size_t>(layer_->index) < module_.layers.size()) ++module_.layers[layer_->index]->useCount;
    return object;
}

void EntityConverter::Frame(CCIF_Paragraph& keys, double x, double y, double angle) const {
    if (x != 0.0 || y != 0.0 || angle != 0.0)
        keys.AddKey("sr", Members({x, y, 0.0, 0.0, 0.0, angle}).c_str());
}

void EntityConverter::AddReal(CCIF_Paragraph& keys, const char* key, double value) const {
    if (value == 0.0) return;
    char text[kExchangeRealSize];
    ExchangeRealText(value, text);
    keys.AddKey(key, text);
}

int32_t EntityConverter::LayerAci() const {
    // A layer's colour may itself be BYBLOCK or out of the palette: such a layer draws in the default.
    return layer_->colour >= 1 && layer_->colour <= 255 ? layer_->colour : 7;
}

int32_t EntityConverter::EntityAci() const {
    // Without group 62 the colour is BYLAYER (256); a negative colour is that of a layer that is off.
    const int64_t given = Int(62, 256);
    const int64_t aci = given < 0 ? -given : given;
    if (aci == 0 && module_.kind == 1) return 0;
    // BYLAYER, BYBLOCK outside a block and colours outside the palette take the layer's colour.
    return aci >= 1 && aci <= 255 ? static_cast<int32_t>(aci) : LayerAci();
}

bool EntityConverter::TakesInsertLayerColour() const {
    // An entity of a block on layer "0" stands, as drawn, on the layer of the INSERT; in colour
    // BYLAYER (or without a colour) it takes that layer's colour.
    if (module_.kind != 1 || !layer_->zero) return false;
    const int64_t given = Int(62, 256);
    return given == 256 || given == -256;
}

int32_t EntityConverter::ColourRef() {
    int32_t aci = EntityAci();
    if (aci == 0) return session_.ByBlockColourRef(module_, LayerAci());
    if (TakesInsertLayerColour())
        return session_.ByBlockColourRef(module_, LayerAci(), DxfImportSession::kFromInsertLayer);
    const int32_t rgb = AciToRgb(aci);
    // The first colour style of that colour is looked for once: styles are only ever appended,
    // so the first one found stays the first.
    auto known = colourStyles_.find(rgb);
    CCIF_Style* found = known != colourStyles_.end() ? known->second : nullptr;
    for (size_t i = 0; found == nullptr && i < module_.styles[kStyleColor].size(); ++i)
        if (module_.styles[kStyleColor][i]->GetInt("C1") == rgb) found = module_.styles[kStyleColor][i].get();
    if (found != nullptr) {
        colourStyles_[rgb] = found;
        ++found->useCount;
        return found->serial;
    }
    auto style = std::make_unique<CCIF_Style>(kStyleColor);
    style->moduleNumber = module_.number;
    style->serial = ++runState.styleSerial;
    style->AddKeyInt("C1", rgb);
    style->AddKeyInt("C2", rgb);
    style->useCount = 1;
    const int32_t serial = style->serial;
    colourStyles_[rgb] = style.get();
    module_.AddStyle(style.release());
    return serial;
}

int32_t EntityConverter::LineStyleRef() {
    const CDXF_GroupCode* type = First(6);
    const int32_t given = Int(370, -1);
    // The style depends only on the group texts, the layer and the module's line styles: while
    // those stay as they were, the entities of a drawing, which repeat a few of them, take the
    // style found before.
    if (lineStyleChanges_ != module_.lineStyleChanges) {
        lineStyles_.clear();
        lineStyleChanges_ = module_.lineStyleChanges;
    }
    const LineStyleKeyView key{layer_, given, type != nullptr,
                               type != nullptr ? std::string_view(type->value.Text(), type->value.Length())
                                               : std::string_view()};
    auto known = lineStyles_.find(key);
    if (known != lineStyles_.end()) {
        if (known->second.style != nullptr) ++known->second.style->useCount;
        return known->second.serial;
    }
    CCADString name =
        type != nullptr ? CCADString(session_.NameOf(type->value.Text()).c_str()) : CCADString("BYLAYER");
    if (name == CCADString("BYLAYER")) name = layer_->lineType;
    int32_t weight = given;
    if (weight < 0) weight = layer_->lineweight;
    CCIF_Style* style = nullptr;
    const int32_t serial = module_.LineStyleFor(name, weight > 0 ? weight / 100000.0 : 0.0, &style);
    // A look-up that changed the styles may give another style next time.
    if (lineStyleChanges_ == module_.lineStyleChanges)
        lineStyles_.emplace(LineStyleKey{key.layer, key.weight, key.typed, std::string(key.type)},
                            KnownLineStyle{style, serial});
    return serial;
}

void EntityConverter::AddStyles(CCIF_Object& object, bool line) {
    object.AddKeyInt("HC", ColourRef());
    if (line) {
        int32_t style = LineStyleRef();
        if (style > 0) object.AddKeyInt("HL", style);
    }
}

void EntityConverter::Finish(CDXF_ENTITY* entity, std::unique_ptr<CCIF_Object> object) {
    if (module_.spoolObjects) {
        // The rows are all a spooled object leaves: the object serves the next entity.
        module_.SpoolObject(*object);
        spareObject_ = std::move(object);
    } else {
        module_.AddObject(object.release());
    }
    if (entity != nullptr) entity->objectNumber = runState.objectSerial;
}

void EntityConverter::Line(CDXF_ENTITY& entity) {
    auto object = Begin(kBlockLine);
    const double x1 = X(Real(10)), y1 = Y(Real(20));
    Frame(*object, x1, y1, 0.0);
    object->AddBareRow("PT");
    object->AddBareRow(Members({X(Real(11)) - x1, Y(Real(21)) - y1, 0.0}).c_str());
    AddStyles(*object, true);
    Finish(entity, std::move(object));
}

void EntityConverter::Point(CDXF_ENTITY& entity) {
    auto object = Begin(kBlockPoint);
    Frame(*object, X(Real(10)), Y(Real(20)), 0.0);
    object->AddKey("ms", "1");
    object->AddKeyInt("HC", ColourRef());
    const int32_t style = module_.PointStyleFor(Real(39) * scale_);
    if (style > 0) object->AddKeyInt("HP", style);
    Finish(entity, std::move(object));
}

void EntityConverter::Circle(CDXF_ENTITY& entity, bool arc) {
    const double radius = std::fabs(Real(40)) * scale_;
    auto object = Begin(arc ? kBlockCircleArc : kBlockCircle);
    double cx, cy;
    Plane(Real(10), Real(20), cx, cy);
    Frame(*object, X(cx), Y(cy), 0.0);
    AddReal(*object, "rc", radius);
    if (arc) {
        double start = PlaneAngle(Real(50) * kDegree), end = PlaneAngle(Real(51) * kDegree);
        // A mirrored system runs the arc the other way round: it ends where it began.
        if (plane_.mirrored) std::swap(start, end);
        double sweep = std::fmod(end - start, 2 * kImportPi);
        if (sweep <= 0.0) sweep += 2 * kImportPi;
        AddReal(*object, "an", std::fmod(start, 2 * kImportPi));
        AddReal(*object, "da", sweep);
    }
    AddStyles(*object, true);
    Finish(entity, std::move(object));
}

namespace {

double FullTurnTolerance(const CDXF_GroupCode* end) {
    // The end parameter is as precise as the file wrote it: 10^-(d-1) for d digits after its
    // decimal point, 1 without any; never below what rounding leaves of a start added to a full
    // turn. An end the file leaves out is the full turn itself.
    constexpr double kRounding = 1e-9;
    if (end == nullptr) return kRounding;
    const char* point = std::strchr(end->value.Text(), '.');
    int32_t digits = 0;
    for (const char* c = point != nullptr ? point + 1 : ""; *c >= '0' && *c <= '9'; ++c)
        ++digits;
    return digits == 0 ? 1.0 : std::max(std::pow(10.0, -(digits - 1)), kRounding);
}

} // namespace

void EntityConverter::Ellipse(CDXF_ENTITY& entity) {
    const double mx = Real(11) * scale_, my = Real(21) * scale_;
    const double ratio = std::fabs(Real(40, 1.0));
    double p1 = Real(41), p2 = Real(42, 2 * kImportPi);
    const bool closed = std::fabs(p2 - p1 - 2 * kImportPi) < FullTurnTolerance(First(42));
    // The minor axis is the extrusion × the major axis: with the extrusion towards -z it points
    // the other way, so the arc runs from -p2 to -p1 about the drawing's z.
    if (Real(230, 1.0) < 0.0) {
        const double first = -p2;
        p2 = -p1, p1 = first;
    }
    const double rx = std::hypot(mx, my);
    if (!(rx > 0.0)) return; // an ellipse without an axis has no shape
    auto object = Begin(closed ? kBlockEllipse : kBlockEllipseArc);
    Frame(*object, X(Real(10)), Y(Real(20)), std::atan2(my, mx));
    AddReal(*object, "rx", rx);
    AddReal(*object, "ry", rx * ratio);
    if (!closed) {
        const double a1 = std::atan2(ratio * std::sin(p1), std::cos(p1));
        double sweep = std::atan2(ratio * std::sin(p2), std::cos(p2)) - a1;
        if (sweep <= 0.0) sweep += 2 * kImportPi;
        AddReal(*object, "an", a1);
        AddReal(*object, "da", sweep);
    }
    AddStyles(*object, true);
    Finish(entity, std::move(object));
}

void EntityConverter::LwPolyline(CDXF_ENTITY& entity) {
    // The vertices as the groups give them: each 10 starts one; counts never exceed what is there.
    const double defaultWidth = std::fabs(Real(43)) * scale_;
    std::vector<Vertex> vertices;
    for (const CDXF_GroupCode* group : entity.groups) {
        if (group->code == 10) {
            vertices.push_back({GroupReal(group->value.Text()), 0.0, defaultWidth, defaultWidth, 0.0});
            continue;
        }
        if (vertices.empty()) continue;
        Vertex& v = vertices.back();
        const double value = GroupReal(group->value.Text());
        if (group->code == 20) v.y = value;
        if (group->code == 40) v.startWidth = std::fabs(value) * scale_;
        if (group->code == 41) v.endWidth = std::fabs(value) * scale_;
        if (group->code == 42) v.bulge = value;
    }
    const bool closed = (Int(70) & 1) != 0;
    if (vertices.size() < (closed ? 1u : 2u)) return;
    PlaneVertices(vertices);
    auto object = Begin(kBlockPolyline);
    std::vector<std::string> widths;
    AddPolylineRows(*object, vertices, closed, &widths);
    AddStyles(*object, true);
    for (const std::string& row : widths)
        object->AddKey("SP", row.c_str());
    Finish(entity, std::move(object));
}

void EntityConverter::AddPolylineRows(CCIF_Paragraph& keys, const std::vector<Vertex>& vertices, bool closed,
                                      std::vector<std::string>* widths) const {
    const size_t n = vertices.size();
    const size_t segments = closed ? n : (n > 0 ? n - 1 : 0);
    if (n == 0) return;
    const double ox = X(vertices[0].x), oy = Y(vertices[0].y);
    Frame(keys, ox, oy, 0.0);
    keys.AddKeyInt("CH", closed ? 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& a = vertices[i];
        const Vertex& b = vertices[(i + 1) % n];
        // Every element's points are taken from the element's own start point.
        const double cx = X(b.x) - X(a.x), cy = Y(b.y) - Y(a.y);
        if (a.bulge == 0.0) {
            keys.AddBareRow("RE");
        } else {
            // The arc's middle point lies the sagitta (bulge × half chord) right of the chord.
            const double h = a.bulge / 2.0;
            keys.AddBareRow("AC");
            keys.AddBareRow(Members({cx / 2 + h * cy, cy / 2 - h * cx, 0.0}).c_str());
        }
        keys.AddBareRow(Members({cx, cy, 0.0}).c_str());
        if (widths != nullptr && (a.startWidth != 0.0 || a.endWidth != 0.0)) {
            char row[96];
            std::snprintf(row, sizeof row, "%d,+%s,+%s", static_cast<int>(i + 1),
                          ExchangeReal(a.startWidth).Text(), ExchangeReal(a.endWidth).Text());
            widths->emplace_back(row);
        }
    }
}

void EntityConverter::Solid(CDXF_ENTITY& entity) {
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        Plane(Real(10 + i), Real(20 + i), x[i], y[i]);
        x[i] = X(x[i]), y[i] = Y(y[i]);
    }
    bool triangle = false;
    for (int i = 0; i < 3; ++i)
        triangle = triangle || (x[3] == x[i] && y[3] == y[i]);
    // The corners of a DXF solid run 1, 2, 4, 3 around its outline.
    std::vector<int> order = triangle ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 3, 2};
    auto object = Begin(kBlockFill);
    object->AddKey("FT", "1");
    object->AddKeyInt("HC", ColourRef());
    auto outline = new CCIF_SubParagraph(kSubPolyline);
    Frame(*outline, x[0], y[0], 0.0);
    outline->AddKey("CH", "1");
    for (size_t i = 1; i <= order.size(); ++i) {
        // Each side from the corner before it.
        const int from = order[i - 1], to = order[i % order.size()];
        outline->AddBareRow("RE");
        outline->AddBareRow(Members({x[to] - x[from], y[to] - y[from], 0.0}).c_str());
    }
    object->AddChild(outline);
    Finish(entity, std::move(object));
}

void EntityConverter::Insert(CDXF_ENTITY& entity) {
    const CDXF_GroupCode* name = FirstGroup(entity.groups, 2);
    CCIF_Module* placed = name != nullptr ? session_.BlockModule(name->value.Text()) : nullptr;
    // An INSERT of a block the file lacks (or that was skipped as empty) places nothing; only a
    // block placing itself, which the drawing cannot hold, is told.
    if (placed == nullptr || session_.PlacesNothing(placed)) return;
    if (placed == &module_) {
        CountUnsupported("INSERT");
        return;
    }
    session_.NoteInsertColour(placed, EntityAci(), &module_);
    session_.NoteInsertLayerColour(placed, module_.kind == 1 && layer_->zero ? 0 : LayerAci(), &module_);
    double rotation = Real(50) * kDegree;
    double scaleX = Real(41, 1.0);
    const double scaleY = Real(42, 1.0);
    if (plane_.mirrored) {
        // The system's x axis is the drawing's turned by alpha and mirrored: the placement is
        // the same as one turned by alpha - rotation with the x scale negated.
        rotation = std::atan2(-plane_.axY, -plane_.axX) - rotation;
        scaleX = -scaleX;
    } else if (!plane_.identity) {
        rotation = PlaneAngle(rotation);
    }
    const double sx = std::fabs(scaleX), sy = std::fabs(scaleY);
    // Negative scales: a negative x scale is a half turn with the y axis mirrored; a mirrored y
    // axis is a half turn about x, whose flipped z axis the mirror flag turns back.
    const bool mirrored = (scaleX < 0.0) != (scaleY < 0.0);
    const double turn = rotation + (scaleX < 0.0 ? kImportPi : 0.0);
    int64_t columns = Int(70, 1), rows = Int(71, 1);
    columns = columns < 1 ? 1 : columns;
    rows = rows < 1 ? 1 : rows;
    if (columns * rows > kInsertCopyLimit) {
        // A grid this large is cut to its first rows; the user learns it from the warning.
        CountUnsupported("INSERT (griglia ridotta)");
        if (columns > kInsertCopyLimit) columns = kInsertCopyLimit;
        rows = kInsertCopyLimit / columns;
    }
    // The grid's steps run along the placed block's own (mirrored) x and y axes.
    const double dx = Real(44) * scale_ * (plane_.mirrored ? -1.0 : 1.0), dy = Real(45) * scale_;
    const double c = std::cos(rotation), s = std::sin(rotation);
    double x0, y0;
    Plane(Real(10), Real(20), x0, y0);
    x0 = X(x0), y0 = Y(y0);
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t column = 0; column < columns; ++column) {
            const double u = static_cast<double>(column) * dx, v = static_cast<double>(row) * dy;
            auto object = Begin(kBlockObjModule);
            const double px = x0 + c * u - s * v, py = y0 + s * u + c * v;
            if (mirrored) {
                object->AddKey("sr", Members({px, py, 0.0, kImportPi, 0.0, turn}).c_str());
            } else {
                Frame(*object, px, py, turn);
            }
            object->AddKey("mx", ExchangeReal(sx > 0.0 ? sx : 1.0).Text());
            object->AddKey("my", ExchangeReal(sy > 0.0 ? sy : 1.0).Text());
            object->AddKey("mz", "1");
            object->AddKeyInt("HH", placed->number);
            if (mirrored) object->AddKey("FL", "2");
            ++placed->referenceCount;
            Finish(entity, std::move(object));
        }
    }
}

MemberRow::MemberRow(std::initializer_list<double> values) {
    // Each member takes at most kExchangeRealSize bytes with its comma, the last its NUL.
    char* out = text_;
    size_t index = 0;
    for (double value : values) {
        if (index == kMostMembers) break;
        if (index++ > 0) *out++ = ',';
        if (value != 0.0) out = ExchangeRealText(value, out);
    }
    *out = '\0';
}

void DxfImportSession::ConvertEntities(const GrowableArray<CDXF_ENTITY*>& list, PackedEntityList& packed,
                                       CCIF_Module& module, double originX, double originY) {
    EntityConverter converter(*this, module, originX, originY);
    // The packed entities' memory goes on to the rows the module spools.
    CCIF_RowSpool* reuse = module.spoolObjects ? &module.spooledRows : nullptr;
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (CDXF_ENTITY* entity : list) {
            converter.Convert(*entity, pass);
            SendProgress(model.progressWindow, 1, progressPosition++);
        }
        // One progress step per packed entity in each pass, as for the entities above; the
        // packed ones of the other pass are only counted.
        if (pass == 1)
            for (int32_t i = 0; i < packed.PassCount(0); ++i)
                SendProgress(model.progressWindow, 1, progressPosition++);
        PackedEntityCursor cursor(packed, pass, reuse);
        while (cursor.Next()) {
            converter.Convert(cursor.Unpack(), pass);
            SendProgress(model.progressWindow, 1, progressPosition++);
        }
        converter.FlushParagraphText();
        if (pass == 0)
            for (int32_t i = 0; i < packed.PassCount(1); ++i)
                SendProgress(model.progressWindow, 1, progressPosition++);
    }
}
