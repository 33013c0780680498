// The module's style catalogue: point, line, text and fill styles found or created for DXF
// properties, and the look-ups the DXF export needs of a style.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "plugins/dxf/aci_palette.h"
#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/font_metrics.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/number_text.h"
#include "plugins/dxf/run_state.h"

namespace {

bool Fits(const CCIF_Style& style, const CCADString& name) {
    return StyleFitsName(style, name);
}

// No style of the list bears the name as the host compares names (HostNameKey).
bool NameIsFree(const CCIF_List<CCIF_Style>& list, const CCADString& candidate) {
    const std::u16string key = HostNameKey(candidate.Text());
    for (const auto& style : list) {
        const char* own = style->FindValue("NS");
        if (own != nullptr && HostNameKey(own) == key) return false;
    }
    return true;
}

// The first free name of the form prefix followed by 1, 2, 3 ..., the prefix cut at a whole
// character where the number would take the name past what the host reads of a style name.
CCADString FreeName(const CCIF_List<CCIF_Style>& list, const char* prefix) {
    for (int32_t n = 1;; ++n) {
        const CCADString candidate = FittedName(prefix, std::to_string(n), kStyleNameLimit);
        if (NameIsFree(list, candidate)) return candidate;
    }
}

CCADString Real12(double value) {
    // Zero, the scale of most look-ups, without a trip through the formatter.
    if (value == 0.0 && !std::signbit(value)) return CCADString("0");
    CCADString text;
    text.Format("%.12g", value);
    return text;
}

// The point size code of a mark: the size relative to the template's mark size, in 2000ths,
// kept within 0..250.
int32_t PointSizeCode(double size, double dm) {
    double code = size / dm * 2000.0;
    if (!(code > 0.0)) return 0; // negative, zero or undefined (no template size)
    if (code > 250.0) return 250;
    return static_cast<int32_t>(code);
}

// The mode bit of a line style whose width is one of the drawing, zoomed with it.
constexpr int32_t kWidthZoom = 1;

// The mode bits of a text style that mirror its texts: 8 upside down, 16 backward.
constexpr int32_t kTextMirrorBits = 0x18;

} // namespace

bool StyleFitsName(const CCIF_Style& style, const CCADString& name) {
    if (name.IsEmpty()) return true;
    if (!style.source.empty()) return style.source == NameKey(name.Text());
    const char* own = style.FindValue("NS");
    if (own == nullptr || static_cast<int32_t>(std::strlen(own)) < name.Length()) return false;
    return AnsiCompareNoCase(own, name.Text(), name.Length()) == 0;
}

int32_t CCIF_Module::PointStyleFor(double size) {
    auto& list = styles[kStylePoint];
    if (list.empty()) return 0;
    int32_t code = PointSizeCode(size, list.front()->GetReal("dm"));
    CCIF_Style* result = nullptr;
    for (const auto& style : list) {
        if (style->mode == code) {
            result = style.get();
            break;
        }
    }
    if (result == nullptr) {
        auto copy = std::make_unique<CCIF_Style>(*list.front()); // takes the next style number
        copy->SetKey("NS", FreeName(list, "P").Text());
        copy->AddKeyInt("FS", code);
        // AddKeyInt replaces a template's FS; the code must be the one the copy carries.
        copy->mode = code;
        result = copy.get();
        AddStyle(copy.release());
    }
    ++result->useCount;
    return result->serial;
}

int32_t CCIF_Module::LineStyleFor(const CCADString& name, double scale, CCIF_Style** chosen) {
    auto& list = styles[kStyleLine];
    if (chosen != nullptr) *chosen = nullptr;
    if (list.empty()) return 0;
    CCIF_Style* base = nullptr;
    CCIF_Style* result = nullptr;
    for (const auto& style : list) {
        if (!Fits(*style, name)) continue;
        if (base == nullptr) base = style.get();
        if (style->GetReal("sp") == scale) {
            result = style.get();
            break;
        }
    }
    // A DXF lineweight is the width of the pen, not a width of the drawing that grows with the
    // zoom: a style given one draws its lines with a pen of that width.
    auto penWidth = [scale](CCIF_Style& style) {
        const int32_t mode = style.GetInt("MD");
        if (scale > 0.0 && (mode & kWidthZoom) != 0)
            style.SetKey("MD", std::to_string(mode & ~kWidthZoom).c_str());
    };
    if (result == nullptr) {
        ++lineStyleChanges;
        if (base == nullptr) base = list.front().get();
        if (base->GetReal("sp") == 0.0 && base->useCount == 0) {
            // A style without a scale that nothing uses yet takes the requested one (one that
            // objects already name keeps its width for them, and a copy takes the new one). The
            // first sp is the one every look-up reads, so it is replaced rather than followed by
            // a second sp; a text that is already there stays as it is.
            const CCADString text = Real12(scale);
            const char* own = base->FindValue("sp");
            if (own == nullptr || std::strcmp(own, text.Text()) != 0) base->SetKey("sp", text.Text());
            penWidth(*base);
            result = base;
        } else {
            auto copy = std::make_unique<CCIF_Style>(*base);
            copy->SetKey("NS", FreeName(list, name.Text()).Text());
            // The copy answers the name it was made for, however its own name was fitted.
            copy->source = NameKey(name.Text());
            copy->SetKey("sp", Real12(scale).Text());
            penWidth(*copy);
            result = copy.get();
            AddStyle(copy.release());
        }
    }
    ++result->useCount;
    if (chosen != nullptr) *chosen = result;
    return result->serial;
}

CCIF_Style* CCIF_Module::TextStyleFor(const CCADString& name, const CCADString& text, double& ascentGap,
                                      double& descent, double& heightFactor, double& leftBearing,
                                      double& rightBearing, int32_t modeBits, double height,
                                      double widthFactor) {
    auto& list = styles[kStyleText];
    if (list.empty()) return nullptr;
    int32_t bc = static_cast<int32_t>(widthFactor * 100.0 + 0.5);
    if (bc < 1) bc = 1;
    CCIF_Style* base = nullptr;
    CCIF_Style* result = nullptr;
    for (const auto& style : list) {
        if (!Fits(*style, name)) continue;
        if (base == nullptr) base = style.get();
        // The upside-down and backward bits must be the text's own, both ways: a style that
        // draws backward would turn every plain text that took it after a mirrored one.
        if (style->widthFactor == widthFactor && style->height == height &&
            (style->mode & kTextMirrorBits) == (modeBits & kTextMirrorBits)) {
            result = style.get();
            break;
        }
    }
    if (result == nullptr) {
        if (base == nullptr) base = list.front().get();
        auto settle = [&](CCIF_Style& style) {
            style.widthFactor = widthFactor;
            style.height = height;
            style.mode = (style.mode & ~kTextMirrorBits) | modeBits;
            style.AddKeyInt("BC", bc);
            style.AddKeyInt("MD", style.mode);
        };
        if (base->widthFactor == 0.0) {
            settle(*base);
            result = base;
        } else {
            auto copy = std::make_unique<CCIF_Style>(*base);
            copy->SetKey("NS", FreeName(list, name.Text()).Text());
            copy->source = NameKey(name.Text());
            settle(*copy);
            result = copy.get();
            AddStyle(copy.release());
        }
    }
    result->TextMetrics(text, ascentGap, descent, heightFactor, leftBearing, rightBearing);
    ascentGap *= height;
    descent *= height;
    // The bearings are in the measuring font's logical units: its cell, whose height in the
    // drawing is hc, is kMeasureCellHeight of them high.
    leftBearing *= height * heightFactor / kMeasureCellHeight;
    rightBearing *= height * heightFactor / kMeasureCellHeight;
    // Every digit of the height: an export divides it by the same factor and writes the file's own.
    if (result->useCount == 0) result->SetKey("hc", ExchangeReal(height * heightFactor).Text());
    ++result->useCount;
    return result;
}

int32_t CCIF_Module::MergeFillStyle(CCIF_Style* style) {
    std::unique_ptr<CCIF_Style> given(style);
    auto sameText = [](const char* a, const char* b) {
        if (a == nullptr || b == nullptr) return a == b;
        return std::strcmp(a, b) == 0;
    };
    // A style is asked for by the name of its pattern (its source, else its NS), which names
    // compare as the host compares them: two equal styles whose names differ only in case or by
    // blanks at either end would otherwise reach it twice under one name.
    auto asked = [](const CCIF_Style& style) {
        return style.source.empty() ? HostNameKey(style.FindValue("NS")) : HostNameKey(style.source.c_str());
    };
    const std::u16string name = asked(*given);
    const char* size = given->FindValue("dm");
    for (const auto& candidate : styles[kStyleFill]) {
        if (asked(*candidate) != name || !sameText(candidate->FindValue("dm"), size)) continue;
        if (candidate->parts.size() != given->parts.size()) continue;
        bool equal = true;
        for (size_t i = 0; i < given->parts.size() && equal; ++i)
            equal = candidate->parts[i]->SameKeys(*given->parts[i]);
        if (equal) {
            ++candidate->useCount;
            return candidate->serial;
        }
    }
    // A pattern of the name with other lines (another scale, say), or a name the host cannot tell
    // from one taken, is a style of its own: it takes a number, as table styles do.
    if (const char* own = given->FindValue("NS"); own != nullptr && !NameIsFree(styles[kStyleFill], own)) {
        const std::string base = HostName(own);
        for (int32_t n = 1;; ++n) {
            const CCADString candidate = FittedName(base.c_str(), std::to_string(n), kStyleNameLimit);
            if (NameIsFree(styles[kStyleFill], candidate)) {
                given->SetKey("NS", candidate.Text());
                break;
            }
        }
    }
    CCIF_Style* added = given.get();
    added->kind = kStyleFill;
    added->moduleNumber = number;
    added->serial = ++runState.styleSerial;
    AddStyle(given.release());
    ++added->useCount;
    return added->serial;
}

void CCIF_Style::TextMetrics(const CCADString& text, double& ascentGap, double& descent, double& heightFactor,
                             double& leftBearing, double& rightBearing) const {
    int32_t ty = GetInt("TY");
    // Face names are limited to 31 characters, as in a font description.
    CCADString face = GetText("NF", 0).Left(31);
    FontMeasure measure;
    MeasureFont(face.Text(), (ty & 1) != 0, (ty & 2) != 0, text.Text(), measure);
    ascentGap = (measure.ascent - measure.typoAscent) / measure.height;
    descent = measure.descent / measure.height;
    heightFactor = measure.height * 1.023 / measure.typoAscent;
    if (!text.IsEmpty()) {
        double f = GetReal("BC") * 0.01;
        leftBearing = measure.firstA * f;
        rightBearing = measure.lastC * f;
    } else {
        leftBearing = 0.0;
        rightBearing = 0.0;
    }
}

int32_t CCIF_Style::NearestACI() const {
    return NearestAci(GetInt("C1"));
}

CCADString CCIF_Style::FindSP(int32_t index) const {
    const uint16_t key = CCIF_MakeKey("SP");
    for (int32_t i = 0; i < KeyCount(); ++i) {
        if (KeyAt(i) != key || ValueAt(i) == nullptr) continue;
        CCADString rest(ValueAt(i));
        CCADString first = rest.SplitAtComma();
        if (dxf::TextToInt(first.Text()) == index) return rest;
    }
    return CCADString();
}
