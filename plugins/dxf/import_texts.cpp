// DXF texts as native exchange texts: TEXT and ATTRIB become one-line RTEXT objects, MTEXT a
// TTEXT of one row per paragraph. Special and formatting codes are resolved into the text's
// characters, the DXF justification becomes the anchor LG, and the reference point is moved by
// the font's metrics so that the text stands where the DXF file shows it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

} // namespace

void EntityConverter::AddTextStyle(CCIF_Object& object, const CCADString& styleName, const CCADString& text,
                                   int32_t mirror, double height, double widthFactor, double& ascentGap,
                                   double& descent, double& leftBearing, double& rightBearing) {
    ascentGap = descent = leftBearing = rightBearing = 0.0;
    double heightFactor = 1.0;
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
    const double height = std::fabs(Real(40)) * scale_;
    double angle = PlaneAngle(Real(50) * kDegree);
    int32_t flags = Int(71);
    if (plane_.mirrored) {
        // Seen from the drawing's side the text reads backward: a backward text whose own x axis
        // points the other way along the same line.
        flags ^= 2;
        angle = std::remainder(angle + kImportPi, 2 * kImportPi);
    }
    const int32_t mirror = ((flags & 2) != 0 ? 16 : 0) + ((flags & 4) != 0 ? 8 : 0);
    int32_t h = Int(72);
    int32_t v = Int(verticalGroup);
    const int32_t v0 = v;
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
    const CDXF_GroupCode* ax = First(11);
    const CDXF_GroupCode* ay = First(21);
    if (!(h == 0 && v == 0) && (ax != nullptr || ay != nullptr)) {
        // The alignment point, in the text's own system; a missing coordinate is the insertion
        // point's.
        double px, py;
        Plane(ax != nullptr ? GroupReal(ax->value.Text()) : Real(10),
              ay != nullptr ? GroupReal(ay->value.Text()) : Real(20), px, py);
        px = X(px), py = Y(py);
        if (h == 5) {
            x = (x + px) / 2, y = (y + py) / 2;
        } else {
            x = px, y = py;
        }
    }
    const double widthFactor = Real(41, 1.0);
    if ((flags & 2) != 0) text.assign(text.rbegin(), text.rend());
    // A text longer than a one-line text holds becomes a text whose one line holds it whole.
    const std::vector<std::string> rows = LineRows(text, kTextLineLimit);
    const bool oneRow = rows.size() == 1 && static_cast<int32_t>(rows[0].size()) <= kTextRowLimit;
    auto object = Begin(oneRow ? kBlockRText : kBlockTText);
    object->AddKeyInt("HC", ColourRef());
    double ascentGap, descent, left, right;
    AddTextStyle(*object, StyleName(First(7)), CCADString(rows[0].c_str()), mirror, height,
                 widthFactor > 0.0 ? widthFactor : 1.0, ascentGap, descent, left, right);
    double d = 0.0;
    if (v == 0) d = -descent;
    if (v0 == 3) d = (mirror & 8) != 0 ? -height : height;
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
    return CCADString(group != nullptr ? session_.TextOf(group->value.Text()).c_str() : "STANDARD");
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
    if (pending_.active && handle != nullptr) {
        // A further column of the paragraph text waiting for it: its text goes on there.
        auto linked = std::find(pending_.handles.begin(), pending_.handles.end(), handle->value.Text());
        if (linked != pending_.handles.end()) {
            pending_.handles.erase(linked);
            std::string raw;
            if (ParagraphRuns(entity.groups, nullptr, embedded_, raw) && !raw.empty() &&
                pending_.raw.find(raw) == std::string::npos) {
                const bool broken = pending_.raw.size() >= 2 &&
                                    pending_.raw[pending_.raw.size() - 2] == '\\' &&
                                    (pending_.raw.back() == 'P' || pending_.raw.back() == 'N');
                pending_.raw += (pending_.raw.empty() || broken ? "" : "\\P") + raw;
            }
            if (pending_.handles.empty()) FlushParagraphText();
            return;
        }
    }
    FlushParagraphText();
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
    text.active = true;
    if (!embedded) text.handles = LinkedColumns(entity.groups);
    // A text that waits for its columns is finished after its record has been left.
    text.entity = text.handles.empty() ? &entity : nullptr;
    pending_ = std::move(text);
    // A text with further columns waits for them; they follow it in the file.
    if (pending_.handles.empty()) FlushParagraphText();
}

void EntityConverter::FlushParagraphText() {
    if (!pending_.active) return;
    PendingParagraph text = std::move(pending_);
    pending_ = PendingParagraph();
    std::string raw = session_.TextOf(text.raw);
    if (raw.empty() && session_.skipEmptyTexts != 0) return;
    const std::string resolved = ResolveFormatting(StripOuterGroup(raw));
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = resolved.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < resolved.size()) lines.push_back(resolved.substr(start));
            break;
        }
        lines.push_back(resolved.substr(start, end - start));
        start = end + 2;
    }
    // Each line stays whole; only one longer than a line of the host goes on in the rows after it.
    std::vector<std::string> rows;
    for (const std::string& line : lines)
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
    double ascentGap, descent, left, right;
    AddTextStyle(*object, text.style, CCADString(rows.empty() ? "" : rows[longest].c_str()), 0, text.height,
                 1.0, ascentGap, descent, left, right);
    const int32_t lg = text.lg;
    const double px = lg <= 3 ? left : (lg >= 7 ? -right : 0.0);
    const double py = (lg % 3 == 1) ? ascentGap : (lg % 3 == 0 ? -ascentGap : 0.0);
    const double x = text.x - (std::cos(text.angle) * px - std::sin(text.angle) * py);
    const double y = text.y - (std::sin(text.angle) * px + std::cos(text.angle) * py);
    Frame(*object, x, y, text.angle);
    object->AddKey("ms", "1");
    AddReal(*object, "yi", text.height);
    object->AddKeyInt("LG", lg);
    for (const std::string& row : rows)
        object->AddKey("TX", row.c_str());
    Finish(text.entity, std::move(object));
}
