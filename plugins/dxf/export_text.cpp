// Export of the exchange texts: an RTEXT (one line) becomes a TEXT, a TTEXT (several lines) an
// MTEXT. Heights and alignment points are placed with the measures of the style's font, because
// the exchange text's reference point and height refer to the font's outline, not to its cell.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "plugins/dxf/dxf_entity.h"
#include "plugins/dxf/export_common.h"
#include "plugins/dxf/font_metrics.h"
#include "plugins/dxf/text_escapes.h"

namespace {

// MTEXT values longer than this are written in pieces of this length (groups 3, then group 1).
constexpr int32_t kMTextPiece = 250;

// The usual line step of an MTEXT: 5/3 of its text height.
constexpr double kLineSpacing = 5.0 / 3.0;

// Text style bits.
constexpr int32_t kUpsideDown = 8;
constexpr int32_t kBackward = 16;
constexpr int32_t kSlantOther = 32;

struct TextMeasures {
    double gap = 0.0;    // G: cell top to outline ascent at the style's height
    double factor = 0.0; // k: cell height per outline height
    double left = 0.0;   // left bearing of the first character at the style's height
    double right = 0.0;  // right bearing of the last character at the style's height
};

TextMeasures Measure(const CCIF_Paragraph& textStyle, const CCADString& text) {
    CCIF_Style scratch(kStyleText);
    const CCIF_Style& style = AsStyle(textStyle, scratch);
    double ascentGap = 0.0, descent = 0.0, heightFactor = 0.0, left = 0.0, right = 0.0;
    style.TextMetrics(text, ascentGap, descent, heightFactor, left, right);
    // The bearings are in the measuring font's units, whose cell is hc high.
    const double hc = style.GetReal("hc");
    return {hc * ascentGap, heightFactor, left * hc / kMeasureCellHeight, right * hc / kMeasureCellHeight};
}

// Finds module, colour and text style and the STYLE entry; null when something is missing.
const CDXF_TableEntry* TextStyles(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables,
                                  ExportStyles& styles) {
    if (!FindExportStyles(model, object, kNeedColour | kNeedText, styles)) return nullptr;
    return &TextStyleEntry(tables, *styles.text);
}

} // namespace

void CDXF_ENTITY::FromRText(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables) {
    ExportStyles styles;
    const CDXF_TableEntry* entry = TextStyles(model, object, tables, styles);
    if (entry == nullptr) return;
    const CCIF_Paragraph& style = *styles.text;
    const double xo = object.GetReal("xo"), yo = object.GetReal("yo");
    const double ms = object.GetReal("ms"), xy = object.GetReal("xy");
    const bool mirrored = object.GetInt("VS") != 0;
    const int32_t mode = style.GetInt("MD");
    CCADString text = object.GetText("TX", 0);
    const TextMeasures measures = Measure(style, text);

    AddEntityHead(*this, "TEXT", object, nullptr, styles.colour, "AcDbText");
    AddGroupCodeReal(groups, 10, xo);
    AddGroupCodeReal(groups, 20, yo);
    AddGroupCodeReal(groups, 40, style.GetReal("hc") * ms / measures.factor);
    if ((mode & kBackward) != 0 && !text.IsEmpty()) {
        const std::string held(text.Text(), static_cast<size_t>(text.Length()));
        text = CCADString(ReversedCharacters(held).c_str());
    }
    AddGroupCode(groups, 1, text.Text());
    AddGroupCodeReal(groups, 50, xy / kRadiansPerDegree + (mirrored ? 180.0 : 0.0));
    AddGroupCodeReal(groups, 41, style.GetInt("BC") * 0.01);
    const double slant = std::atan(style.GetInt("DC") * 0.01) / kRadiansPerDegree;
    AddGroupCodeReal(groups, 51, (mode & kSlantOther) != 0 ? -slant : slant);
    AddGroupCode(groups, 7, entry->name.Text());
    const bool backward = (mode & kBackward) != 0;
    AddGroupCodeInt(groups, 71, (backward != mirrored ? 2 : 0) + ((mode & kUpsideDown) != 0 ? 4 : 0));

    // Alignment: DXF columns 0 left, 1 centre, 2 right; rows 1 bottom, 2 middle, 3 top (0 base line).
    const int32_t lg = object.GetInt("LG");
    int32_t h = 0, v = 0;
    if (lg >= 1 && lg <= 9) {
        h = (lg - 1) / 3;
        v = (lg - 1) % 3 + 1;
    }
    if (backward && h != 1) h = 2 - h;
    double shift = 0.0;
    if ((mode & kUpsideDown) != 0) {
        if (v == 1) {
            shift = measures.gap;
            v = 3;
        } else if (v == 3) {
            v = 1;
        }
    } else if (v == 3) {
        shift = -measures.gap;
    }
    if (mirrored) shift = -shift;
    shift *= ms;
    AddGroupCodeInt(groups, 72, h);
    AddGroupCodeReal(groups, 11, xo - std::sin(xy) * shift);
    AddGroupCodeReal(groups, 21, yo + std::cos(xy) * shift);
    AddGroupCode(groups, 100, "AcDbText");
    AddGroupCodeInt(groups, 73, v);
}

void CDXF_ENTITY::FromTText(const CCIF_ExportClass& model, const CCIF_Object& object, TableList& tables) {
    ExportStyles styles;
    const CDXF_TableEntry* entry = TextStyles(model, object, tables, styles);
    if (entry == nullptr) return;
    const CCIF_Paragraph& style = *styles.text;
    const double xo = object.GetReal("xo"), yo = object.GetReal("yo");
    const double ms = object.GetReal("ms"), xy = object.GetReal("xy");
    const double hc = style.GetReal("hc");
    int32_t lg = object.GetInt("LG");
    // A backward text is a paragraph text seen from the other side of its plane: its lines hold
    // their characters last first and its x axis runs against the file's direction. It goes out
    // with its characters in their own order, the extrusion turned and the direction along them.
    const bool backward = (style.GetInt("MD") & kBackward) != 0;

    // The lines joined with CR LF; the longest (the first of equal longest) gives the bearings
    // the import moved the text by along its base line, measured as the program holds it.
    std::string joined, longest;
    for (int32_t n = 0; const char* line = object.FindValue("TX", n); ++n) {
        if (n > 0) joined += "\r\n";
        const std::string held = line;
        joined += backward ? ReversedCharacters(held) : held;
        if (held.size() > longest.size()) longest = held;
    }
    const TextMeasures measures = Measure(style, CCADString(longest.c_str()));

    AddEntityHead(*this, "MTEXT", object, nullptr, styles.colour, "AcDbMText");
    // The lines' cells anchored as a block (as the import places them): its top is the ascent
    // gap above the capitals' top, which the MTEXT's top attachment names; its middle half the
    // gap above the middle from there to the descent edge; its bottom the descent edge itself.
    // Along the base line the glyphs start a left bearing into the cells (end a right bearing
    // before their end).
    double dy = 0.0, dx = 0.0;
    if (lg == 2 || lg == 5 || lg == 8)
        dy = -measures.gap / 2;
    else if (lg == 3 || lg == 6 || lg == 9)
        dy = -measures.gap;
    if (lg >= 1 && lg <= 3)
        dx = measures.left;
    else if (lg >= 7 && lg <= 9)
        dx = -measures.right;
    dy *= ms, dx *= ms;
    AddGroupCodeReal(groups, 10, xo + std::cos(xy) * dx - std::sin(xy) * dy);
    AddGroupCodeReal(groups, 20, yo + std::sin(xy) * dx + std::cos(xy) * dy);
    if (measures.factor != 0.0) AddGroupCodeReal(groups, 40, ms * hc / measures.factor);
    AddGroupCodeReal(groups, 41, 0.0);
    // Exchange alignment (columns left to right, rows bottom to top) to the DXF attachment point
    // (1 top left ... 9 bottom right). A code outside 1..9 is taken as bottom left, as TEXT does.
    static constexpr int32_t kAttachment[10] = {0, 7, 4, 1, 8, 5, 2, 9, 6, 3};
    // Along the file's direction the left and right sides of a backward text change places.
    if (backward && lg >= 1 && lg <= 3)
        lg += 6;
    else if (backward && lg >= 7 && lg <= 9)
        lg -= 6;
    int32_t attachment = 0;
    if (lg >= 1 && lg <= 9)
        attachment = kAttachment[lg];
    else if (object.HasKey("LG"))
        attachment = 7;
    AddGroupCodeInt(groups, 71, attachment);
    AddGroupCode(groups, 72, "1");

    // "\P" is the paragraph code of MTEXT: a literal one is escaped before the line ends become it.
    CCADString text = CCADString(joined.c_str()).Replace("\\P", "\\\\P").Replace("\r\n", "\\P");
    while (text.Length() > kMTextPiece) {
        // A piece ends between two characters, never inside the escape of one.
        const std::string whole(text.Text(), static_cast<size_t>(text.Length()));
        const auto cut = static_cast<int32_t>(std::max<size_t>(CharacterCut(whole, kMTextPiece), 1));
        AddGroupCode(groups, 3, text.Left(cut).Text());
        text = text.Mid(cut, text.Length() - cut);
    }
    AddGroupCode(groups, 1, text.Text());
    AddGroupCode(groups, 7, entry->name.Text());
    AddGroupCodeReal(groups, 210, 0.0);
    AddGroupCodeReal(groups, 220, 0.0);
    AddGroupCodeReal(groups, 230, (object.GetInt("VS") != 0) != backward ? -1.0 : 1.0);
    AddGroupCodeReal(groups, 11, backward ? -std::cos(xy) : std::cos(xy));
    AddGroupCodeReal(groups, 21, backward ? -std::sin(xy) : std::sin(xy));
    // A line step other than the usual 5/3 of the text height goes out as the exact line
    // spacing of that factor.
    const double yi = object.GetReal("yi");
    if (measures.factor != 0.0 && hc > 0.0 && ms > 0.0 && yi > 0.0) {
        const double factor = yi / (kLineSpacing * ms * hc / measures.factor);
        if (std::fabs(factor - 1.0) > 1e-9 && factor >= 0.25 && factor <= 4.0) {
            AddGroupCodeInt(groups, 73, 2);
            AddGroupCodeReal(groups, 44, factor);
        }
    }
}
