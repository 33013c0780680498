// DXF texts as native exchange texts: TEXT and ATTRIB become one-line RTEXT objects, MTEXT a
// TTEXT of one row per line (its paragraphs wrapped at its reference width), or one TTEXT per
// column and run of lines of one alignment when it has columns or paragraphs aligned apart from
// its attachment point. Special and formatting codes are resolved into the text's characters,
// the DXF justification becomes the anchor LG, and the reference point is moved by the font's
// metrics so that the text stands where the DXF file shows it.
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
#include "plugins/dxf/text_escapes.h"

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

// A character given by its Unicode number in the host's code page (Windows-1252), its escape
// when the page lacks it, "?" for a control character.
std::string HostCharacter(uint32_t code) {
    if (code < 0x20 || (code >= 0x80 && code < 0xA0)) return "?";
    const char byte = UnicodeToHost(code);
    return byte == '?' && code != '?' ? CharacterEscape(code) : std::string(1, byte);
}

// One paragraph of a paragraph text: its characters, how its lines are aligned (0 left,
// 1 centre, 2 right; -1 as the text's attachment point says) and whether a column break starts it.
struct TextParagraph {
    std::string text;
    int32_t align = -1;
    bool newColumn = false;
};

// The paragraphs of a paragraph text with its inline codes read: "\P" (and a caret line feed
// "^J") ends a paragraph, "\N" a column; a paragraph's "\pxq?;" aligns it (and those after it);
// stacked fractions read "1/2"; "\U+hhhh" is the character of that number; "^I" and a tab are
// blanks; "%%d", "%%p", "%%c" the degree, plus-minus and diameter signs. What only changes the
// look of the characters (font, colour, height, width, slant, tracking, under- and overlining,
// the grouping braces) is left out; "\\", "\{" and "\}" are the characters themselves.
std::vector<TextParagraph> ParseParagraphText(const std::string& raw) {
    std::vector<TextParagraph> paragraphs(1);
    int32_t align = -1;
    auto out = [&]() -> std::string& { return paragraphs.back().text; };
    auto next = [&](bool column) {
        paragraphs.back().align = align;
        paragraphs.emplace_back();
        paragraphs.back().newColumn = column;
    };
    // The arguments of a code, up to its semicolon (the rest of the text without one); i ends on
    // the semicolon.
    auto argument = [&](size_t& i) {
        const size_t end = raw.find(';', i + 1);
        const std::string value =
            raw.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? raw.size() : end;
        return value;
    };
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '{' || c == '}') continue;
        if (c == '\t') {
            out() += ' ';
            continue;
        }
        if (c == '^' && i + 1 < raw.size()) {
            // Caret notation of a control character: "^I" a tab, "^J" a line feed; "^ " is the
            // caret itself.
            const char control = raw[i + 1];
            if (control == ' ') {
                out() += '^';
                ++i;
            } else if (control >= '@' && control <= '_') {
                if (control == 'I') out() += ' ';
                if (control == 'J') next(false);
                ++i;
            } else {
                out() += c;
            }
            continue;
        }
        if (c != '\\') {
            out() += c;
            continue;
        }
        if (i + 1 >= raw.size()) break;
        const char code = raw[++i];
        uint32_t number = 0;
        switch (code) {
        case 'P':
        case 'X':
            next(false);
            break;
        case 'N':
            next(true);
            break;
        case '~':
            out() += ' ';
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            break;
        case 'U':
            if (i + 1 < raw.size() && raw[i + 1] == '+' && HexDigits(raw, i + 2, 4, number)) {
                out() += HostCharacter(number);
                i += 5;
            } else {
                out() += code;
            }
            break;
        case 'M':
            // A character of a double-byte code page ("\M+nhhhh") that TextOf could not read.
            if (i + 2 < raw.size() && raw[i + 1] == '+' && HexDigits(raw, i + 3, 4, number)) {
                out() += '?';
                i += 6;
            } else {
                out() += code;
            }
            break;
        case 'S': {
            // A stacked fraction "\Sup/down;" ("#" a slanted bar, "^" no bar): one line "up/down"
            // ("up down" without a bar), a blank from a whole number before it. Without a bar an
            // empty side makes the other a superscript ("up^ ") or a subscript ("^ down"), which
            // follows the characters before it.
            const std::string stack = argument(i);
            std::string up, down;
            char bar = 0;
            for (size_t k = 0; k < stack.size(); ++k) {
                char s = stack[k];
                if (s == '\\' && k + 1 < stack.size()) {
                    s = stack[++k];
                } else if (bar == 0 && (s == '/' || s == '#' || s == '^')) {
                    bar = s;
                    continue;
                }
                (bar == 0 ? up : down) += s;
            }
            auto blank = [](const std::string& side) {
                return side.find_first_not_of(' ') == std::string::npos;
            };
            if (bar == '^' && (blank(up) || blank(down))) {
                const std::string& script = blank(up) ? down : up;
                const size_t from = script.find_first_not_of(' ');
                if (from != std::string::npos)
                    out() += script.substr(from, script.find_last_not_of(' ') + 1 - from);
                break;
            }
            const std::string& line = out();
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line.back())) != 0) out() += ' ';
            out() += up;
            if (bar != 0) out() += (bar == '^' ? " " : "/") + down;
            break;
        }
        case 'p': {
            // Paragraph properties: "q" and l(eft), c(entre), r(ight), j(ustified), d(istributed)
            // or * (the default) align the paragraph; indents and tab stops are left out.
            std::string properties = argument(i);
            size_t start = 0;
            while (start <= properties.size()) {
                size_t comma = properties.find(',', start);
                if (comma == std::string::npos) comma = properties.size();
                std::string part = properties.substr(start, comma - start);
                start = comma + 1;
                if (!part.empty() && part[0] == 'x') part.erase(0, 1);
                if (part.size() >= 2 && part[0] == 'q') {
                    switch (part[1]) {
                    case 'l':
                    case 'j':
                    case 'd':
                        align = 0;
                        break;
                    case 'c':
                        align = 1;
                        break;
                    case 'r':
                        align = 2;
                        break;
                    case '*':
                        align = -1;
                        break;
                    default:
                        break;
                    }
                }
            }
            break;
        }
        default:
            if (std::strchr("AaCcFfHhQqTtWw", code) != nullptr) {
                argument(i);
            } else {
                // "\\", "\{", "\}" and a backslash before any other character: the character.
                out() += code;
            }
            break;
        }
    }
    paragraphs.back().align = align;
    // A break at the very end opens no paragraph of its own.
    if (paragraphs.size() > 1 && paragraphs.back().text.empty()) paragraphs.pop_back();
    if (paragraphs.size() == 1 && paragraphs.back().text.empty()) paragraphs.clear();
    for (TextParagraph& paragraph : paragraphs)
        paragraph.text = ReplaceSpecialCodes(paragraph.text);
    return paragraphs;
}

// The exchange rows of one text line: the whole line when the host holds it in limit UTF-16
// units as a safe row (which holds as many units as its text), else pieces that each fit, so that
// no character is lost.
std::vector<std::string> LineRows(const std::string& line, int32_t limit) {
    const CCADString whole = SafeRow(line.c_str(), INT32_MAX);
    if (Utf16Length(whole.Text()) <= static_cast<size_t>(limit)) return {std::string(whole.Text())};
    std::vector<std::string> rows;
    const size_t piece = static_cast<size_t>(std::max(limit, 1));
    for (size_t start = 0; start < line.size();) {
        // A piece ends between two characters, never inside an escape.
        const size_t cut = std::max<size_t>(Utf16Prefix(line.substr(start), piece), 1);
        rows.emplace_back(SafeRow(line.substr(start, cut).c_str(), limit).Text());
        start += cut;
    }
    return rows;
}

// The text style TextStyleFor starts from for a name: the first that answers it
// (StyleFitsName), else the first; null when the module has none.
const CCIF_Style* BaseTextStyle(const CCIF_Module& module, const CCADString& name) {
    const auto& list = module.styles[kStyleText];
    if (list.empty()) return nullptr;
    for (const auto& style : list)
        if (StyleFitsName(*style, name)) return style.get();
    return list.front().get();
}

// The widest width factor a text style of the host holds (its BC is 1 to 250 percent).
constexpr double kMostWidthFactor = 2.5;

// The most columns a paragraph text flows into.
constexpr size_t kMostColumns = 1000;

// The line spacing of a paragraph text: its base line steps by 5/3 of the text height times the
// file's factor (group 44, 0.25 to 4), whether the lines are spaced "at least" or "exactly" so.
constexpr double kLineSpacing = 5.0 / 3.0;

// The lines of a paragraph broken at blanks wherever the measured line would run past width; a
// word longer than the width stays whole on its own line. The blanks where a line breaks (and
// those at the paragraph's end) belong to no line: a right or centre aligned line stands by its
// last character. Blanks before the first word stay before it while it fits after them;
// otherwise they fill a line of their own and the word starts the next one at the line's start.
template <typename Measure>
std::vector<std::string> WrapLine(const std::string& paragraph, double width, Measure&& measure) {
    std::string line = paragraph;
    line.erase(line.find_last_not_of(' ') + 1);
    const size_t first = line.find_first_not_of(' ');
    if (!(width > 0.0) || first == std::string::npos || measure(line) <= width) return {line};
    std::vector<std::string> lines;
    size_t end = std::min(line.find(' ', first), line.size());
    std::string current = line.substr(0, end);
    if (first > 0 && measure(current) > width) {
        lines.emplace_back();
        current.erase(0, first);
    }
    while (end < line.size()) {
        // The next word with the blanks before it (the line ends in a word).
        const size_t start = line.find_first_not_of(' ', end);
        const size_t wordEnd = std::min(line.find(' ', start), line.size());
        std::string longer = current + line.substr(end, wordEnd - end);
        if (measure(longer) > width) {
            lines.push_back(std::move(current));
            current = line.substr(start, wordEnd - start);
        } else {
            current = std::move(longer);
        }
        end = wordEnd;
    }
    lines.push_back(std::move(current));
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
    // Blanks before the first character move it along the line, as the file's reader shows it;
    // a text of nothing but blanks shows nothing.
    if (text.find_first_not_of(" \t") == std::string::npos) text.clear();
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
    if ((flags & 2) != 0) text = ReversedCharacters(text);
    // A text longer than a one-line text holds becomes a text whose one line holds it whole.
    const std::vector<std::string> rows = LineRows(text, kTextLineLimit);
    // The host holds an RTEXT's text in kTextRowLimit units, an escape as its one.
    const bool oneRow = rows.size() == 1 && Utf16Length(rows[0]) <= static_cast<size_t>(kTextRowLimit);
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

// The column data older files give in the extended data of the first of linked paragraph
// texts: 75 the type (0 none), 76 the count, 48 the width, 49 the gutter, 50 the number of
// column heights that follow; 46 (in its own part) the height of every column.
struct ColumnInfo {
    int32_t type = 0, count = 0;
    double width = 0.0, gutter = 0.0, definedHeight = 0.0;
    std::vector<double> heights;
};

ColumnInfo LinkedColumnInfo(const GroupCodeList& groups) {
    ColumnInfo info;
    int32_t key = 0;     // the code a 1070 group just named
    int32_t heights = 0; // column heights still to come
    for (const CDXF_GroupCode* group : groups) {
        const char* value = group->value.Text();
        if (group->code == 1000) {
            key = 0;
        } else if (group->code == 1070) {
            if (key == 75) {
                info.type = GroupInt(value), key = 0;
            } else if (key == 76) {
                info.count = GroupInt(value), key = 0;
            } else if (key == 50) {
                heights = std::clamp(GroupInt(value), 0, 1000), key = 0;
            } else {
                key = GroupInt(value);
            }
        } else if (group->code == 1040) {
            if (key == 48) info.width = std::fabs(GroupReal(value));
            if (key == 49) info.gutter = std::fabs(GroupReal(value));
            if (key == 46) info.definedHeight = std::fabs(GroupReal(value));
            if (key == 0 && heights > 0) {
                info.heights.push_back(std::fabs(GroupReal(value)));
                --heights;
            }
            key = 0;
        }
    }
    return info;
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
        // A further column of a paragraph text waiting for it: it stands where its own entity
        // puts it, in the text's height, direction and style.
        for (auto text = waiting_.begin(); text != waiting_.end(); ++text) {
            auto linked = std::find(text->handles.begin(), text->handles.end(), handle->value.Text());
            if (linked == text->handles.end()) continue;
            text->handles.erase(linked);
            PendingParagraph::LinkedColumn column;
            ParagraphRuns(entity.groups, nullptr, embedded_, column.raw);
            column.x = X(Real(10)), column.y = Y(Real(20));
            column.width = std::fabs(Real(41)) * scale_;
            text->linked.push_back(std::move(column));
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
    // The insertion point and the direction are the drawing's (a paragraph text's extrusion only
    // says which side of its plane it is seen from); a rotation is one of the text's own system.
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
    // A rotation turns the x axis of the text's own plane (which a mirrored text sees from
    // below); without a rotation or a direction the text runs along the drawing's x axis.
    double angle = group(50) != nullptr ? PlaneAngle(real(50, 0.0) * kDegree) : 0.0;
    if (dx != nullptr && dy != nullptr) {
        const double gx = GroupReal(dx->value.Text()), gy = GroupReal(dy->value.Text());
        if (std::hypot(gx, gy) > 0.0) angle = std::atan2(gy, gx);
    }
    text.ux = std::cos(angle), text.uy = std::sin(angle);
    text.mirrored = plane_.mirrored;
    const CDXF_GroupCode* attachmentGroup = group(71);
    const int32_t attachment = attachmentGroup != nullptr ? GroupInt(attachmentGroup->value.Text()) : 1;
    text.attachment = attachment >= 1 && attachment <= 9 ? attachment : 1;
    if (!ParagraphRuns(entity.groups, embedded ? embedded_ : nullptr, embedded ? nullptr : embedded_,
                       text.raw))
        return;
    if (!embedded && embedded_ != nullptr) {
        // The column data of newer files: type (71), count (72), width (44), gutter (45) and, for
        // columns of their own heights, those heights (46); the text's own 46 is the height of
        // every column.
        const CDXF_GroupCode* type = EmbeddedFirst(71);
        const CDXF_GroupCode* count = EmbeddedFirst(72);
        const CDXF_GroupCode* width = EmbeddedFirst(44);
        if (type != nullptr && GroupInt(type->value.Text()) != 0 && count != nullptr && width != nullptr) {
            text.columnCount =
                std::clamp(GroupInt(count->value.Text()), 0, static_cast<int32_t>(kMostColumns));
            text.columnWidth = std::fabs(GroupReal(width->value.Text())) * scale_;
            const CDXF_GroupCode* gutter = EmbeddedFirst(45);
            text.gutter = gutter != nullptr ? std::fabs(GroupReal(gutter->value.Text())) * scale_ : 0.0;
            text.definedHeight = std::fabs(Real(46)) * scale_;
            bool after = false;
            for (const CDXF_GroupCode* g : *groups_) {
                if (g == embedded_) after = true;
                if (after && g->code == 46)
                    text.columnHeights.push_back(std::fabs(GroupReal(g->value.Text())) * scale_);
            }
            if (!(text.columnWidth > 0.0)) text.columnCount = 0;
        }
    }
    if (!embedded) text.handles = LinkedColumns(entity.groups);
    if (!text.handles.empty() && text.columnCount == 0) {
        const ColumnInfo info = LinkedColumnInfo(entity.groups);
        if (info.type != 0 && info.count > 1 && info.width > 0.0) {
            text.columnCount = std::min(info.count, static_cast<int32_t>(kMostColumns));
            text.columnWidth = info.width * scale_;
            text.gutter = info.gutter * scale_;
            text.definedHeight =
                (info.definedHeight > 0.0 ? info.definedHeight : std::fabs(Real(46))) * scale_;
            for (double height : info.heights)
                text.columnHeights.push_back(height * scale_);
        }
    }
    text.style = StyleName(group(7));
    text.colour = ColourRef();
    text.layer = layer_;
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

double EntityConverter::CapsToDescent(const CCADString& styleName, double height) {
    ImportFirstTextStyle(session_.model);
    const CCIF_Style* style = BaseTextStyle(module_, styleName);
    if (style == nullptr) return height;
    // The font's cell (hc) less its ascent gap.
    double ascentGap, descent, cellPerHeight, left, right;
    style->TextMetrics(CCADString(), ascentGap, descent, cellPerHeight, left, right);
    return height * cellPerHeight * (1.0 - ascentGap);
}

void EntityConverter::FinishParagraph(PendingParagraph text) {
    // The columns: the text's own and those of their own entities, each with its text, where it
    // stands and the width its lines are wrapped at.
    std::vector<PendingParagraph::LinkedColumn> sources;
    sources.push_back({text.raw, text.x, text.y, text.width});
    for (PendingParagraph::LinkedColumn& column : text.linked) {
        // A writer that repeats a column's text in the first one gives it there only.
        if (!column.raw.empty() && text.raw.find(column.raw) != std::string::npos) column.raw.clear();
        sources.push_back(std::move(column));
    }
    // The columns' texts in the host's code page, the whole text counted once if it lost a character.
    std::vector<std::string> raws;
    for (const auto& source : sources)
        raws.push_back(source.raw);
    const std::vector<std::string> texts = session_.TextOf(raws);
    bool anyText = false;
    for (const std::string& converted : texts)
        anyText = anyText || !converted.empty();
    if (!anyText && session_.skipEmptyTexts != 0) return;

    // The text's own system: x along u, y along v (v is u turned clockwise when mirrored).
    const double ux = text.ux, uy = text.uy;
    const double vx = text.mirrored ? uy : -uy, vy = text.mirrored ? -ux : ux;
    const double step = kLineSpacing * text.height * text.spacing;
    const double hf = 0.5 * ((text.attachment - 1) % 3); // left, centre, right
    const double vf = 0.5 * ((text.attachment - 1) / 3); // top, middle, bottom
    const int32_t ownAlign = (text.attachment - 1) % 3;
    auto measure = [&](const std::string& line) { return RunLength(text.style, line, text.height, 1.0); };

    // A line of a column: its characters and alignment.
    struct Line {
        std::string text;
        int32_t align;
    };
    struct Column {
        std::vector<Line> lines;
        double ox = 0.0, oy = 0.0; // the point of the drawing it is placed from
        double x = 0.0,
               y = 0.0; // its frame's left edge and first line's capitals' top from there (own system)
        double width = 0.0;
        double limit = 0.0; // the height its lines fill before the next column (0: no limit)
    };
    std::vector<Column> columns;
    auto wrapInto = [&](Column& column, const TextParagraph& paragraph, double width) {
        const int32_t align = paragraph.align < 0 ? ownAlign : paragraph.align;
        for (const std::string& line : WrapLine(paragraph.text, width, measure))
            for (std::string& row : LineRows(line, kTextLineLimit))
                column.lines.push_back({std::move(row), align});
    };
    auto used = [&](const Column& column, double capsToDescent) {
        return column.lines.empty() ? 0.0
                                    : static_cast<double>(column.lines.size() - 1) * step + capsToDescent;
    };
    const bool flowing = text.columnCount > 1;
    if (flowing) {
        // Columns side by side at their width and gutter: the text flows from one to the next at
        // a column break or where a column's height is full. The texts of linked columns each
        // start a column, an empty one too; a writer that leaves them all empty gives the whole
        // text in the first. A column's own break at its end is the one to the next column.
        bool ownTexts = false;
        for (size_t k = 1; k < texts.size(); ++k)
            ownTexts = ownTexts || !texts[k].empty();
        std::string raw = texts.front();
        size_t last = 0; // the column whose text raw ends with
        for (size_t k = 1; k < sources.size() && ownTexts; ++k) {
            auto endsWith = [&](char code) {
                return raw.size() >= 2 && raw[raw.size() - 2] == '\\' && raw.back() == code;
            };
            if (endsWith('P')) raw.resize(raw.size() - 2);
            if (texts[last].empty() || !endsWith('N')) raw += "\\N";
            raw += texts[k];
            last = k;
        }
        columns.resize(std::max(static_cast<size_t>(text.columnCount), sources.size()));
        for (size_t k = 0; k < columns.size(); ++k) {
            columns[k].width = text.columnWidth;
            columns[k].limit = text.definedHeight;
            if (!text.columnHeights.empty())
                columns[k].limit = k < text.columnHeights.size() ? text.columnHeights[k] : 0.0;
        }
        // Columns of their own heights end in one as high as its text; past the last of columns
        // of one height the text goes on in further columns of that height.
        if (!text.columnHeights.empty()) columns.back().limit = 0.0;
        size_t k = 0;
        auto nextColumn = [&]() {
            if (k + 1 == columns.size() && columns.back().limit > 0.0 && columns.size() < kMostColumns)
                columns.push_back(Column{{}, 0.0, 0.0, 0.0, 0.0, text.columnWidth, columns.back().limit});
            if (k + 1 < columns.size()) ++k;
        };
        const std::vector<TextParagraph> paragraphs = ParseParagraphText(raw);
        for (size_t p = 0; p < paragraphs.size(); ++p) {
            const TextParagraph& paragraph = paragraphs[p];
            if (paragraph.newColumn) nextColumn();
            // Between two column breaks nothing stands: the column stays empty, with no line.
            if (paragraph.newColumn && paragraph.text.empty() &&
                (p + 1 == paragraphs.size() || paragraphs[p + 1].newColumn))
                continue;
            Column wrapped;
            wrapInto(wrapped, paragraph, text.columnWidth);
            for (Line& line : wrapped.lines) {
                const Column& column = columns[k];
                const double below = static_cast<double>(column.lines.size()) * step + text.height;
                if (!column.lines.empty() && column.limit > 0.0 && below > column.limit * (1 + 1e-9))
                    nextColumn();
                columns[k].lines.push_back(std::move(line));
            }
        }
    } else {
        for (size_t k = 0; k < sources.size(); ++k) {
            const auto& source = sources[k];
            Column column;
            column.width = source.width;
            column.ox = source.x, column.oy = source.y;
            for (const TextParagraph& paragraph : ParseParagraphText(texts[k]))
                wrapInto(column, paragraph, source.width);
            columns.push_back(std::move(column));
        }
    }

    if (columns.size() == 1) {
        const Column& column = columns.front();
        bool oneAlign = true;
        for (const Line& line : column.lines)
            oneAlign = oneAlign && line.align == ownAlign;
        if (oneAlign) {
            // One block of lines aligned as the text is attached: one text anchored where the
            // file's is.
            std::vector<std::string> rows;
            for (const Line& line : column.lines)
                rows.push_back(line.text);
            static constexpr int32_t kAnchor[10] = {1, 3, 6, 9, 2, 5, 8, 1, 4, 7};
            int32_t lg = kAnchor[text.attachment];
            // A mirrored text's x axis runs the other way: the anchor stands on the other side.
            if (text.mirrored && lg <= 3)
                lg += 6;
            else if (text.mirrored && lg >= 7)
                lg -= 6;
            ParagraphObject(text, rows, lg, text.x, text.y);
            return;
        }
    }

    // Columns side by side or lines of several alignments: each column and run of lines of one
    // alignment a text of its own, anchored at its first line's capitals' top.
    const double capsToDescent = CapsToDescent(text.style, text.height);
    for (Column& column : columns) {
        if (!(column.width > 0.0))
            for (const Line& line : column.lines)
                column.width = std::max(column.width, measure(line.text));
        column.x = -column.width * hf;
        column.y = used(column, capsToDescent) * vf;
    }
    if (flowing) {
        // The columns' frames stand side by side, their tops level with that of the tallest.
        double tallest = text.definedHeight;
        for (double height : text.columnHeights)
            tallest = std::max(tallest, height);
        for (const Column& column : columns)
            tallest = std::max(tallest, used(column, capsToDescent));
        const double total = static_cast<double>(columns.size()) * text.columnWidth +
                             static_cast<double>(columns.size() - 1) * text.gutter;
        for (size_t k = 0; k < columns.size(); ++k) {
            const double along = static_cast<double>(k) * (text.columnWidth + text.gutter);
            Column& column = columns[k];
            column.y = tallest * vf;
            if (sources.size() > 1) {
                // Linked columns stand where their own entities put them.
                const auto& own = sources[std::min(k, sources.size() - 1)];
                const double beyond = k < sources.size() ? 0.0
                                                         : along - static_cast<double>(sources.size() - 1) *
                                                                       (text.columnWidth + text.gutter);
                column.ox = own.x + beyond * ux, column.oy = own.y + beyond * uy;
            } else {
                column.ox = text.x, column.oy = text.y;
                column.x = -total * hf + along;
            }
        }
    }
    for (const Column& column : columns) {
        for (size_t first = 0; first < column.lines.size();) {
            size_t last = first;
            while (last + 1 < column.lines.size() &&
                   column.lines[last + 1].align == column.lines[first].align)
                ++last;
            std::vector<std::string> rows;
            for (size_t i = first; i <= last; ++i)
                rows.push_back(column.lines[i].text);
            const int32_t align = column.lines[first].align;
            const double lx = column.x + column.width * 0.5 * align;
            const double ly = column.y - static_cast<double>(first) * step;
            // The host's anchor on the other side for a mirrored text, whose x axis runs the other way.
            const int32_t side = text.mirrored ? 2 - align : align;
            ParagraphObject(text, rows, 3 + 3 * side, column.ox + lx * ux + ly * vx,
                            column.oy + lx * uy + ly * vy);
            first = last + 1;
        }
    }
}

void EntityConverter::ParagraphObject(const PendingParagraph& text, const std::vector<std::string>& lines,
                                      int32_t lg, double x, double y) {
    std::vector<std::string> rows = lines;
    // A mirrored text reads backward: its characters run the other way along the host's x axis.
    if (text.mirrored)
        for (std::string& row : rows)
            row = ReversedCharacters(row);
    size_t longest = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].size() > rows[longest].size()) longest = i;
    ImportLayer* const current = layer_;
    layer_ = text.layer;
    auto object = Begin(kBlockTText);
    layer_ = current;
    object->AddKeyInt("HC", text.colour);
    double ascentGap, descent, cellPerHeight, left, right;
    AddTextStyle(*object, text.style, CCADString(rows.empty() ? "" : rows[longest].c_str()),
                 text.mirrored ? 16 : 0, text.height, 1.0, ascentGap, descent, cellPerHeight, left, right);
    // The lines' cells stand one under the other, anchored as a block: its top is the first
    // line's cell top, the ascent gap above its capitals; its bottom the last line's descent
    // edge; its middle half the gap above the middle of the file's (capitals to descent).
    const double gap = ascentGap * cellPerHeight;
    const double px = lg <= 3 ? left : (lg >= 7 ? -right : 0.0);
    const double py = (lg % 3 == 1) ? 0.0 : (lg % 3 == 0 ? -gap : -gap / 2);
    const double angle = text.mirrored ? std::atan2(-text.uy, -text.ux) : std::atan2(text.uy, text.ux);
    const double ox = x - (std::cos(angle) * px - std::sin(angle) * py);
    const double oy = y - (std::sin(angle) * px + std::cos(angle) * py);
    Frame(*object, ox, oy, angle);
    object->AddKey("ms", "1");
    AddReal(*object, "yi", kLineSpacing * text.height * text.spacing);
    object->AddKeyInt("LG", lg);
    for (const std::string& row : rows)
        object->AddKey("TX", row.c_str());
    Finish(text.entity, std::move(object));
}
