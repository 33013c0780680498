// DXF texts as native exchange texts: TEXT and ATTRIB become one-line RTEXT objects, MTEXT a
// TTEXT of one row per paragraph. Special and formatting codes are resolved into the text's
// characters, the DXF justification becomes the anchor LG, and the reference point is moved by
// the font's metrics so that the text stands where the DXF file shows it.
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
            case 'U': replacement = ""; break;
            case 'D': replacement = "\xB0"; break;
            case 'P': replacement = "\xB1"; break;
            case 'C': replacement = "\xF8"; break;
            case '%': replacement = "%"; break;
            default: break;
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
    if (semicolon == std::string::npos || semicolon >= text.size() - 1) return text.substr(0, text.size() - 1);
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
        } else if (code == 'P') {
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

void EntityConverter::AddTextStyle(CCIF_Object& object, const CCADString& text, int32_t mirror, double height,
                                   double widthFactor, double& ascentGap, double& descent, double& leftBearing,
                                   double& rightBearing) {
    ascentGap = descent = leftBearing = rightBearing = 0.0;
    const CDXF_GroupCode* name = First(7);
    double heightFactor = 1.0;
    const CCADString styleName(name != nullptr ? session_.TextOf(name->value.Text()).c_str() : "STANDARD");
    // A drawing without text styles gets its first one with its first text.
    ImportFirstTextStyle(session_.model);
    CCIF_Style* style = module_.TextStyleFor(styleName, text, ascentGap,
                                             descent, heightFactor, leftBearing, rightBearing, mirror, height,
                                             widthFactor);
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
    AddTextStyle(*object, CCADString(rows[0].c_str()), mirror, height, widthFactor > 0.0 ? widthFactor : 1.0,
                 ascentGap, descent, left, right);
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

void EntityConverter::MText(CDXF_ENTITY& entity) {
    double x = X(Real(10)), y = Y(Real(20));
    const double height = std::fabs(Real(40)) * scale_;
    const CDXF_GroupCode* dx = First(11);
    const CDXF_GroupCode* dy = First(21);
    const double angle = (dx != nullptr && dy != nullptr)
                             ? std::atan2(GroupReal(dy->value.Text()), GroupReal(dx->value.Text()))
                             : Real(50) * kDegree;
    static constexpr int32_t kAnchor[10] = {1, 3, 6, 9, 2, 5, 8, 1, 4, 7};
    const int32_t attachment = Int(71, 1);
    const int32_t lg = attachment >= 1 && attachment <= 9 ? kAnchor[attachment] : 1;
    // The text: the run of groups 3 and 1 from the first of them.
    std::string raw;
    bool found = false;
    for (const CDXF_GroupCode* group : entity.groups) {
        const bool part = group->code == 3 || group->code == 1;
        if (found && !part) break;
        if (part) {
            found = true;
            raw += group->value.Text();
        }
    }
    if (!found) return;
    raw = session_.TextOf(raw);
    if (raw.empty() && session_.skipEmptyTexts != 0) return;
    const std::string text = ResolveFormatting(StripOuterGroup(raw));
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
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
    auto object = Begin(kBlockTText);
    object->AddKeyInt("HC", ColourRef());
    double ascentGap, descent, left, right;
    AddTextStyle(*object, CCADString(rows.empty() ? "" : rows[longest].c_str()), 0, height, 1.0, ascentGap, descent,
                 left, right);
    const double px = lg <= 3 ? left : (lg >= 7 ? -right : 0.0);
    const double py = (lg % 3 == 1) ? ascentGap : (lg % 3 == 0 ? -ascentGap : 0.0);
    x -= std::cos(angle) * px - std::sin(angle) * py;
    y -= std::sin(angle) * px + std::cos(angle) * py;
    Frame(*object, x, y, angle);
    object->AddKey("ms", "1");
    AddReal(*object, "yi", height);
    object->AddKeyInt("LG", lg);
    for (const std::string& row : rows)
        object->AddKey("TX", row.c_str());
    Finish(entity, std::move(object));
}
