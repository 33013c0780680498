// DXF texts as native exchange texts: TEXT and ATTRIB become one-line RTEXT objects, MTEXT a
// TTEXT of one row per line (its paragraphs wrapped at its reference width). Special and
// formatting codes are resolved into the text's characters, the DXF justification becomes the
// anchor LG, and the reference point is moved by the font's metrics so that the text stands where
// the DXF file shows it.
//
// The exchange text is anchored on its font's cell: from the descent edge (bottom) to the top of
// the cell (top), hc = the text height times the cell's height per text height. A DXF text's top
// is its capital letters' top, which the font's outline ascent stands for: the cell's ascent gap
// below the cell's top. Its bottom is the descent edge, its middle the middle of the capitals.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/font_metrics.h"
#include "plugins/dxf/import_converter.h"

namespace {

// %%d, %%p, %%c (any case) become the degree, plus-minus and diameter signs of the code page;
// %%o and %%u (overline, underline) are dropped and %%% is a percent sign.
std::string ReplaceSpecialCodes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
            const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 2])));
            const char* replacement = nullptr;
            switch (code) {
            case 'O':
            case 'U':
                replacement = "";
                break;
            case 'D':
                replacement = "\xB0";
                break;
            case 'P':
                replacement = "\xB1";
                break;
            case 'C':
                replacement = "\xF8";
                break;
            case '%':
                replacement = "%";
                break;
            default:
                break;
            }
            if (replacement != nullptr) {
                out += replacement;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A text wrapped whole in one formatting group, "{\f...;Text}", loses the wrapping.
std::string StripOuterGroup(const std::string& text) {
    if (text.size() < 3 || text.compare(0, 2, "{\\") != 0 || text.back() != '}') return text;
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos || semicolon >= text.size() - 1)
        return text.substr(0, text.size() - 1);
    return text.substr(semicolon + 1, text.size() - semicolon - 2);
}

// The MTEXT formatting codes resolved in one scan; paragraphs become CR LF.
std::string ResolveFormatting(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] == 'J') {
            // Caret notation of a line feed: a line break, as "\P" is.
            out += "\r\n";
            ++i;
            continue;
        }
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;
        const char code = text[++i];
        if (std::strchr("ACFHQSTW", code) != nullptr) {
            const size_t end = text.find(';', i);
            if (end == std::string::npos) break;
            i = end;
        } else if (std::strchr("LOlo", code) != nullptr) {
        } else if (code == 'P' || code == 'N') {
            // A paragraph or a column break: the text goes on in the next line.
            out += "\r\n";
        } else if (code == '~') {
            out += ' ';
        } else {
            out += code;
        }
    }
    return out;
}

// The exchange rows of one text line: the whole line when it fits limit bytes as a safe row,
// else pieces that each do (a safe row is at most half as long again as its text: "<>" becomes
// "< >"), so that no character is lost.
std::vector<std::string> LineRows(const std::string& line, int32_t limit) {
    const CCADString whole = SafeRow(line.c_str(), INT32_MAX);
    if (whole.Length() <= limit) return {std::string(whole.Text())};
    std::vector<std::string> rows;
    const size_t piece = static_cast<size_t>(limit) * 2 / 3;
    for (size_t start = 0; start < line.size(); start += piece)
        rows.emplace_back(SafeRow(line.substr(start, piece).c_str(), limit).Text());
    return rows;
}

// The text style TextStyleFor starts from for a name: the first whose name begins with it
// (ignoring case), else the first; null when the module has none.
const CCIF_Style* BaseTextStyle(const CCIF_Module& module, const CCADString& name) {
    const auto& list = module.styles[kStyleText];
    if (list.empty()) return nullptr;
    for (const auto& style : list) {
        if (name.IsEmpty()) return style.get();
        const char* own = style->FindValue("NS");
        if (own != nullptr && static_cast<int32_t>(std::strlen(own)) >= name.Length() &&
            AnsiCompareNoCase(own, name.Text(), name.Length()) == 0)
            return style.get();
    }
    return list.front().get();
}

// The widest width factor a text style of the host holds (its BC is 1 to 250 percent).
constexpr double kMostWidthFactor = 2.5;

// The line spacing of a paragraph text: its base line steps by 5/3 of the text height times the
// file's factor (group 44, 0.25 to 4), whether the lines are spaced "at least" or "exactly" so.
constexpr double kLineSpacing = 5.0 / 3.0;

// The lines of a paragraph broken at blanks wherever the measured line would run past width; a
// word longer than the width stays whole on its own line.
template <typename Measure>
std::vector<std::string> WrapLine(const std::string& line, double width, Measure&& measure) {
    if (!(width > 0.0) || line.find(' ') == std::string::npos || measure(line) <= width) return {line};
    std::vector<std::string> lines;
    std::string current;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(start, end - start);
        start = end + 1;
        if (current.empty()) {
            current = word;
            continue;
        }
        std::string longer = current + " " + word;
        if (!word.empty() && measure(longer) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = std::move(longer);
        }
    }
    lines.push_back(current);
    return lines;
}

} // namespace

double EntityConverter::RunLength(const CCADString& styleName, const std::string& text, double height,
                                  double widthFactor) {
    ImportFirstTextStyle(session_.model);
    const CCIF_Style* style = BaseTextStyle(module_, styleName);
    if (style == nullptr) return 0.0;
    // As CCIF_Style::TextMetrics measures the style's font.
    const int32_t ty = style->GetInt("TY");
    const CCADString face = style->GetText("NF", 0).Left(31);
    FontMeasure measure;
    MeasureFont(face.Text(), (ty & 1) != 0, (ty & 2) != 0, nullptr, measure);
    const double cellPerHeight = measure.height * 1.023 / measure.typoAscent;
    // The width factor goes to the style in whole percent.
    int32_t bc = static_cast<int32_t>(widthFactor * 100.0 + 0.5);
    if (bc < 1) bc = 1;
    return MeasureAdvance(face.Text(), (ty & 1) != 0, (ty & 2) != 0, text.c_str()) / kMeasureCellHeight *
           height * cellPerHeight * bc * 0.01;
}

void EntityConverter::AddTextStyle(CCIF_Object& object, const CCADString& styleName, const CCADString& text,
                                   int32_t mirror, double height, double widthFactor, double& ascentGap,
                                   double& descent, double& heightFactor, double& leftBearing,
                                   double& rightBearing) {
    ascentGap = descent = leftBearing = rightBearing = 0.0;
    heightFactor = 1.0;
    // A drawing without text styles gets its first one with its first text.
    ImportFirstTextStyle(session_.model);
    CCIF_Style* style = module_.TextStyleFor(styleName, text, ascentGap, descent, heightFactor, leftBearing,
                                             rightBearing, mirror, height, widthFactor);
    if (style != nullptr) object.AddKeyInt("HT", style->serial);
}

void EntityConverter::Text(CDXF_ENTITY& entity, int32_t verticalGroup) {
    const CDXF_GroupCode* group = First(1);
    if (group == nullptr) return;
    std::string text = group->value.Text();
    const size_t first = text.find_first_not_of(" \t");
    text.erase(0, first == std::string::npos ? text.size() : first);
    text = ReplaceSpecialCodes(session_.TextOf(text));
    if (text.empty() && session_.skipEmptyTexts != 0) return;
    text = StripOuterGroup(text);
    double x, y;
    Plane(Real(10), Real(20), x, y);
    x = X(x), y = Y(y);
    double height = std::fabs(Real(40)) * scale_;
    // A text of no height shows nothing, in the file's own reader too, and the program's text
    // styles hold no such height: it is left out and counted in the notice rather than refusing
    // the whole file.
    if (!(height > 0)) {
        CountUnsupported(kZeroHeightTextLabel);
        return;
    }
    double angle = PlaneAngle(Real(50) * kDegree);
    int32_t flags = Int(71);
    int32_t h = Int(72);
    // ALIGNED (3) and FIT (5) texts stand on the line through their two points, centred between
    // them on their base line; the vertical justification does not apply to them.
    const bool between = h == 3 || h == 5;
    int32_t v = between ? 0 : Int(verticalGroup);
    const int32_t v0 = v;
    const CDXF_GroupCode* ax = First(11);
    const CDXF_GroupCode* ay = First(21);
    double length = 0.0;
    if (!(h == 0 && v == 0) && (ax != nullptr || ay != nullptr)) {
        // The alignment point, in the text's own system; a missing coordinate is the insertion
        // point's.
        const double ox = ax != nullptr ? GroupReal(ax->value.Text()) : Real(10);
        const double oy = ay != nullptr ? GroupReal(ay->value.Text()) : Real(20);
        double px, py;
        Plane(ox, oy, px, py);
        px = X(px), py = Y(py);
        if (between) {
            length = std::hypot(px - x, py - y);
            if (length > 0.0) angle = PlaneAngle(std::atan2(oy - Real(20), ox - Real(10)));
            x = (x + px) / 2, y = (y + py) / 2;
        } else {
            x = px, y = py;
        }
    }
    if (plane_.mirrored) {
        // Seen from the drawing's side the text reads backward: a backward text whose own x axis
        // points the other way along the same line.
        flags ^= 2;
        angle = std::remainder(angle + kImportPi, 2 * kImportPi);
    }
    const int32_t mirror = ((flags & 2) != 0 ? 16 : 0) + ((flags & 4) != 0 ? 8 : 0);
    if ((flags & 2) != 0 && (h == 0 || h == 2)) h = 2 - h;
    if ((flags & 4) != 0 && (v == 1 || v == 3)) v = 4 - v;
    int32_t lg = 1;
    if (h == 0 || h == 1 || h == 2 || h == 3) {
        const int32_t column = (h == 0 ? 0 : (h == 2 ? 6 : 3));
        lg = (v >= 0 && v <= 3) ? column + (v <= 1 ? 1 : v) : 1;
    } else if (h == 4) {
        lg = 5;
    } else if (h == 5) {
        lg = 4;
    }
    double widthFactor = Real(41, 1.0);
    if (!(widthFactor > 0.0)) widthFactor = 1.0;
    if (between && length > 0.0) {
        // Fitted between the two points by the font's own widths: ALIGNED by its height (the
        // width factor kept), FIT by its width factor (the height kept).
        const double run = RunLength(StyleName(First(7)), text, height, 1.0);
        if (run > 0.0) {
            if (h == 3) {
                int32_t bc = static_cast<int32_t>(widthFactor * 100.0 + 0.5);
                height *= length / (run * (bc < 1 ? 1 : bc) * 0.01);
            } else {
                widthFactor = length / run;
            }
        }
    }
    // The host holds width factors of 1 % to 250 % only.
    widthFactor = std::clamp(widthFactor, 0.01, kMostWidthFactor);
    if ((flags & 2) != 0) text.assign(text.rbegin(), text.rend());
    // A text longer than a one-line text holds becomes a text whose one line holds it whole.
    const std::vector<std::string> rows = LineRows(text, kTextLineLimit);
    const bool oneRow = rows.size() == 1 && static_cast<int32_t>(rows[0].size()) <= kTextRowLimit;
    auto object = Begin(oneRow ? kBlockRText : kBlockTText);
    object->AddKeyInt("HC", ColourRef());
    double ascentGap, descent, cellPerHeight, left, right;
    AddTextStyle(*object, StyleName(First(7)), CCADString(rows[0].c_str()), mirror, height, widthFactor,
                 ascentGap, descent, cellPerHeight, left, right);
    // The shift d along the text's up direction from the DXF point to the cell's anchor point.
    // Upside down the cell stands with its descent edge up: its bottom is the top of the capitals.
    const double gap = ascentGap * cellPerHeight, cellDescent = descent * cellPerHeight;
    const bool upsideDown = (mirror & 8) != 0;
    double d = 0.0;
    if (h == 4) {
        // MIDDLE: the middle of the capitals and the descent, half the gap below the cell's.
        d = upsideDown ? -gap / 2 : gap / 2;
    } else if (v0 == 3) {
        // The capitals' top: the cell's top stands the ascent gap above it.
        d = upsideDown ? -gap : gap;
    } else if (v0 == 0) {
        // The base line: the descent above the cell's bottom (below its top upside down).
        d = upsideDown ? -(height * cellPerHeight - cellDescent) : -cellDescent;
    }
    x -= std::sin(angle) * d;
    y += std::cos(angle) * d;
    Frame(*object, x, y, angle);
    object->AddKey("ms", "1");
    if (!oneRow) AddReal(*object, "yi", height);
    object->AddKeyInt("LG", lg);
    for (const std::string& row : rows)
        object->AddKey("TX", row.c_str());
    Finish(entity, std::move(object));
}

CCADString EntityConverter::StyleName(const CDXF_GroupCode* group) const {
    return CCADString(group != nullptr ? session_.NameOf(group->value.Text()).c_str() : "STANDARD");
}

namespace {

// The text of a paragraph text: the run of groups 3 and 1 from the first of them, among the
// groups from `from` on (the entity's own, or an embedded object's) up to `to` (null: the end).
bool ParagraphRuns(const GroupCodeList& groups, const CDXF_GroupCode* from, const CDXF_GroupCode* to,
                   std::string& raw) {
    bool inside = from == nullptr, found = false;
    for (const CDXF_GroupCode* group : groups) {
        if (group == from) inside = true;
        if (group == to) break;
        if (!inside) continue;
        const bool part = group->code == 3 || group->code == 1;
        if (found && !part) break;
        if (part) {
            found = true;
            raw += group->value.Text();
        }
    }
    return found;
}

// The handles (group 1005) of the MTEXT entities that carry the further columns of this one, as
// the column data of its extended data lists them.
std::vector<std::string> LinkedColumns(const GroupCodeList& groups) {
    std::vector<std::string> handles;
    bool inside = false;
    for (const CDXF_GroupCode* group : groups) {
        if (group->code == 1000) {
            if (std::strcmp(group->value.Text(), "ACAD_MTEXT_COLUMNS_BEGIN") == 0)
                inside = true;
            else if (std::strcmp(group->value.Text(), "ACAD_MTEXT_COLUMNS_END") == 0)
                inside = false;
        } else if (inside && group->code == 1005) {
            handles.emplace_back(group->value.Text());
        }
    }
    return handles;
}

} // namespace

void EntityConverter::Attribute(CDXF_ENTITY& entity) {
    // A multi-line attribute holds its text in an embedded paragraph text; its text part holds
    // only the first line.
    if ((AttributeFlags() & 2) != 0 && embedded_ != nullptr) {
        ParagraphText(entity, true);
        return;
    }
    Text(entity, 74);
}

void EntityConverter::MText(CDXF_ENTITY& entity) {
    const CDXF_GroupCode* handle = First(5);
    if (handle != nullptr) {
        // A further column of a paragraph text waiting for it: its text goes on there.
        for (auto text = waiting_.begin(); text != waiting_.end(); ++text) {
            auto linked = std::find(text->handles.begin(), text->handles.end(), handle->value.Text());
            if (linked == text->handles.end()) continue;
            text->handles.erase(linked);
            std::string raw;
            if (ParagraphRuns(entity.groups, nullptr, embedded_, raw) && !raw.empty() &&
                text->raw.find(raw) == std::string::npos) {
                const bool broken = text->raw.size() >= 2 && text->raw[text->raw.size() - 2] == '\\' &&
                                    (text->raw.back() == 'P' || text->raw.back() == 'N');
                text->raw += (text->raw.empty() || broken ? "" : "\\P") + raw;
            }
            if (text->handles.empty()) {
                PendingParagraph done = std::move(*text);
                waiting_.erase(text);
                FinishParagraph(std::move(done));
            }
            return;
        }
    }
    ParagraphText(entity, false);
}

void EntityConverter::ParagraphText(CDXF_ENTITY& entity, bool embedded) {
    // The groups of the paragraph text: the entity's own, or (for an attribute) those of the
    // embedded object, where a code it lacks is taken from the attribute's text part.
    auto group = [&](int32_t code) {
        const CDXF_GroupCode* found = embedded ? EmbeddedFirst(code) : nullptr;
        return found != nullptr ? found : First(code);
    };
    auto real = [&](int32_t code, double absent) {
        const CDXF_GroupCode* found = group(code);
        return found != nullptr ? GroupReal(found->value.Text()) : absent;
    };
    PendingParagraph text;
    text.x = X(real(10, 0.0)), text.y = Y(real(20, 0.0));
    text.height = std::fabs(real(40, 0.0)) * scale_;
    if (!(text.height > 0)) { // as a one-line text of no height
        CountUnsupported(kZeroHeightTextLabel);
        return;
    }
    text.width = std::fabs(real(41, 0.0)) * scale_;
    // The line spacing factor; the embedded object of columns uses group 44 for the column
    // width, so only the text's own group counts.
    const CDXF_GroupCode* spacing = embedded ? EmbeddedFirst(44) : First(44);
    text.spacing = spacing != nullptr ? GroupReal(spacing->value.Text()) : 1.0;
    text.spacing = text.spacing >= 0.25 && text.spacing <= 4.0 ? text.spacing : 1.0;
    // The direction: the text's own groups 11/21, else the one an embedded object of columns
    // repeats in its groups 10/20, else the rotation 50. (The embedded object's 11/21 repeat the
    // insertion point, not the direction.)
    const CDXF_GroupCode* dx = First(11);
    const CDXF_GroupCode* dy = First(21);
    if (embedded) dx = EmbeddedFirst(11), dy = EmbeddedFirst(21);
    if (!embedded && (dx == nullptr || dy == nullptr)) dx = EmbeddedFirst(10), dy = EmbeddedFirst(20);
    text.angle = (dx != nullptr && dy != nullptr)
                     ? std::atan2(GroupReal(dy->value.Text()), GroupReal(dx->value.Text()))
                     : real(50, 0.0) * kDegree;
    static constexpr int32_t kAnchor[10] = {1, 3, 6, 9, 2, 5, 8, 1, 4, 7};
    const CDXF_GroupCode* attachmentGroup = group(71);
    const int32_t attachment = attachmentGroup != nullptr ? GroupInt(attachmentGroup->value.Text()) : 1;
    text.lg = attachment >= 1 && attachment <= 9 ? kAnchor[attachment] : 1;
    if (!ParagraphRuns(entity.groups, embedded ? embedded_ : nullptr, embedded ? nullptr : embedded_,
                       text.raw))
        return;
    text.style = StyleName(group(7));
    text.colour = ColourRef();
    text.layer = layer_;
    if (!embedded) text.handles = LinkedColumns(entity.groups);
    if (!text.handles.empty()) {
        // Its record is left before the text is finished.
        waiting_.push_back(std::move(text));
        return;
    }
    text.entity = &entity;
    FinishParagraph(std::move(text));
}

void EntityConverter::FlushParagraphText() {
    std::vector<PendingParagraph> waiting = std::move(waiting_);
    waiting_.clear();
    for (PendingParagraph& text : waiting)
        FinishParagraph(std::move(text));
}

void EntityConverter::FinishParagraph(PendingParagraph text) {
    std::string raw = session_.TextOf(text.raw);
    if (raw.empty() && session_.skipEmptyTexts != 0) return;
    const std::string resolved = ResolveFormatting(StripOuterGroup(raw));
    std::vector<std::string> paragraphs;
    for (size_t start = 0;;) {
        const size_t end = resolved.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < resolved.size()) paragraphs.push_back(resolved.substr(start));
            break;
        }
        paragraphs.push_back(resolved.substr(start, end - start));
        start = end + 2;
    }
    // Each paragraph broken into the lines its reference width holds, measured in its font; a
    // line longer than a line of the host goes on in the rows after it.
    auto measure = [&](const std::string& line) { return RunLength(text.style, line, text.height, 1.0); };
    std::vector<std::string> rows;
    for (const std::string& paragraph : paragraphs)
        for (const std::string& line : WrapLine(paragraph, text.width, measure))
            for (std::string& row : LineRows(line, kTextLineLimit))
                rows.push_back(std::move(row));
    size_t longest = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].size() > rows[longest].size()) longest = i;
    ImportLayer* const current = layer_;
    layer_ = text.layer;
    auto object = Begin(kBlockTText);
    layer_ = current;
    object->AddKeyInt("HC", text.colour);
    double ascentGap, descent, cellPerHeight, left, right;
    AddTextStyle(*object, text.style, CCADString(rows.empty() ? "" : rows[longest].c_str()), 0, text.height,
                 1.0, ascentGap, descent, cellPerHeight, left, right);
    // The lines' cells stand one under the other, anchored as a block: its top is the first
    // line's cell top, the ascent gap above its capitals; its bottom the last line's descent
    // edge; its middle half the gap above the middle of the file's (capitals to descent).
    const int32_t lg = text.lg;
    const double gap = ascentGap * cellPerHeight;
    const double px = lg <= 3 ? left : (lg >= 7 ? -right : 0.0);
    const double py = (lg % 3 == 1) ? 0.0 : (lg % 3 == 0 ? -gap : -gap / 2);
    const double x = text.x - (std::cos(text.angle) * px - std::sin(text.angle) * py);
    const double y = text.y - (std::sin(text.angle) * px + std::cos(text.angle) * py);
    Frame(*object, x, y, text.angle);
    object->AddKey("ms", "1");
    AddReal(*object, "yi", kLineSpacing * text.height * text.spacing);
    object->AddKeyInt("LG", lg);
    for (const std::string& row : rows)
        object->AddKey("TX", row.c_str());
    Finish(text.entity, std::move(object));
}
