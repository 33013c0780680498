// Styles of an import: every LTYPE entry becomes a LINE style, every STYLE entry a TEXT style and
// the header's point settings the POINT style "P"; each module of the import receives a copy.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "plugins/dxf/ansi_case.h"
#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/font_metrics.h"
#include "plugins/dxf/import_context.h"
#include "plugins/dxf/run_state.h"

namespace {

CCADString Real12(double value) {
    CCADString text;
    text.Format("%.12g", value);
    return text;
}

// Gives every module a copy of style (the copies take their own numbers) and drops style.
void ShareStyle(CCIF_ExportClass& model, std::unique_ptr<CCIF_Style> style) {
    for (const auto& module : model.modules) {
        auto copy = std::make_unique<CCIF_Style>(*style);
        copy->moduleNumber = module->number;
        module->AddStyle(copy.release());
    }
}

// A style of the kind with the keys of rows ("key value") in order.
std::unique_ptr<CCIF_Style> StyleOfRows(int32_t kind, std::initializer_list<const char*> rows) {
    auto style = std::make_unique<CCIF_Style>(kind);
    for (const char* row : rows) {
        const char* blank = std::strchr(row, ' ');
        style->AddKey(std::string(row, blank).c_str(), blank + 1);
    }
    return style;
}

std::unique_ptr<CCIF_Style> ContinuousStyle() {
    return StyleOfRows(kStyleLine, {"NS CONTINUOUS", "sp 0", "lc 1", "TY 1", "P1 200", "MD 25"});
}

bool IsListedFont(const CCADString& name) {
    const StringArray& fonts = runState.fontNames;
    for (int32_t i = 0; i < fonts.count; ++i)
        if (NameKey(fonts[i].Text()) == NameKey(name.Text())) return true;
    return false;
}

// The name of a new style of the kind: name fitted to the host's style names, and, when a style
// of the kind already bears it as the host compares names (HostNameKey), with 1, 2, 3 ... added.
CCADString UniqueStyleName(const DxfImportSession& session, int32_t kind, const std::string& name) {
    const CCIF_ExportClass& model = session.model;
    auto taken = [&](const CCADString& candidate) {
        if (model.modules.empty()) return false;
        const std::u16string key = HostNameKey(candidate.Text());
        for (const auto& style : model.modules.front()->styles[kind]) {
            const char* own = style->FindValue("NS");
            if (own != nullptr && HostNameKey(own) == key) return true;
        }
        return false;
    };
    CCADString candidate = session.FittedFileName(static_cast<char>('0' + kind), name, kStyleNameLimit);
    for (int32_t n = 1; taken(candidate); ++n)
        candidate = FittedName(HostName(name).c_str(), std::to_string(n), kStyleNameLimit);
    return candidate;
}

} // namespace

int32_t ToLineStyle(const CDXF_TableEntry& entry, CCIF_Paragraph& style) {
    const CDXF_GroupCode* name = FirstGroup(entry.codes, 2);
    const CDXF_GroupCode* count = FirstGroup(entry.codes, 73);
    const CDXF_GroupCode* length = FirstGroup(entry.codes, 40);
    if (name == nullptr || count == nullptr || length == nullptr) return 0;
    style.AddKey("NS", SafeRow(name->value.Text(), kStyleNameLimit).Text());
    style.AddKey("sp", "0");
    int32_t n = GroupInt(count->value.Text());
    double total = GroupReal(length->value.Text());
    // The dash lengths actually present (never more than the entry holds).
    double d[6] = {};
    int32_t present = 0;
    for (const CDXF_GroupCode* group : entry.codes) {
        if (group->code != 49 || present >= n) continue;
        if (present < 6) d[present] = GroupReal(group->value.Text());
        ++present;
    }
    int32_t ty = 1;
    double lc = 1.0;
    double t = 0.0;
    if (n == 2) {
        ty = 2, lc = total, t = total;
    } else if (n == 3 || n == 4) {
        ty = 5, lc = total, t = total;
    } else if (n >= 5) {
        t = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) + std::fabs(d[3]);
        ty = (n == 6 && d[1] == d[3] && d[3] == d[5] && d[2] == d[4]) ? 4 : 5;
        lc = t;
    }
    // A pattern without length (or a negative or missing count) is drawn continuous.
    if (ty != 1 && !(t > 0.0)) ty = 1, lc = 1.0;
    int32_t p[4] = {};
    if (ty != 1) {
        for (int i = 0; i < 4; ++i) {
            double percent = std::fabs(d[i]) * 200.0 / t;
            p[i] = percent < 200.0 ? static_cast<int32_t>(percent) : 200;
        }
    }
    style.AddKey("lc", Real12(lc).Text());
    style.AddKeyInt("TY", ty);
    switch (ty) {
    case 1:
        style.AddKey("P1", "200");
        break;
    case 2:
        style.AddKey("P1", std::to_string(p[0]).c_str());
        style.AddKey("P2", std::to_string(200 - p[0]).c_str());
        break;
    case 4: {
        int32_t o = p[2] / 2, u = p[1] / 3;
        style.AddKey("P1", std::to_string(200 - 2 * o - 3 * u).c_str());
        style.AddKey("P2", std::to_string(u).c_str());
        style.AddKey("P3", std::to_string(o).c_str());
        break;
    }
    default: {
        int32_t rest = 200 - p[0] - p[1] - p[2];
        style.AddKey("P1", std::to_string(p[0]).c_str());
        style.AddKey("P2", std::to_string(p[1]).c_str());
        style.AddKey("P3", std::to_string(p[2]).c_str());
        style.AddKey("P4", std::to_string(rest < 0 ? 0 : rest).c_str());
        break;
    }
    }
    style.AddKey("MD", "25");
    return 1;
}

int32_t ToTextStyle(const DxfImportSession& session, const CDXF_TableEntry& entry, CCIF_Paragraph& style,
                    int32_t& mode) {
    const CDXF_GroupCode* nameGroup = FirstGroup(entry.codes, 2);
    const CDXF_GroupCode* flags = FirstGroup(entry.codes, 71);
    if (nameGroup == nullptr || flags == nullptr) return 0;
    // The names of the entry, its font file and its face in the host's code page, as every name of
    // the file: a face of another script keeps its letters.
    CCADString name = nameGroup->value.IsEmpty() ? CCADString("STANDARD")
                                                 : CCADString(session.KeyOf(nameGroup->value.Text()).c_str());
    const CDXF_GroupCode* fileGroup = FirstGroup(entry.codes, 3);
    CCADString file =
        AnsiUpperText(fileGroup != nullptr ? session.KeyOf(fileGroup->value.Text()).c_str() : "");
    const char* shx = std::strstr(file.Text(), ".SHX");
    if (shx != nullptr && shx > file.Text()) {
        file = file.Left(static_cast<int32_t>(shx - file.Text()));
        if (!IsListedFont(file)) file = "simplex";
    }
    const CDXF_GroupCode* faceGroup = FirstGroup(entry.codes, 1000);
    CCADString face =
        faceGroup != nullptr ? CCADString(session.NameOf(faceGroup->value.Text()).c_str()) : CCADString();
    if (file.IsEmpty() && face.IsEmpty()) return 0;
    // A TrueType style that names its font file alone names the face of that file.
    const auto endsWith = [&file](std::string_view extension) {
        const std::string_view name(file.Text(), static_cast<size_t>(file.Length()));
        return name.size() > extension.size() && name.ends_with(extension);
    };
    if (face.IsEmpty() && (endsWith(".TTF") || endsWith(".TTC") || endsWith(".OTF")))
        face = CCADString(FaceOfFontFile(fileGroup->value.Text()).c_str());
    style.AddKey("PB", "100");
    // A face the file names and the computer lacks keeps its name: the font measures take the
    // face the system puts in its place, and an export names the file's own face again rather
    // than a stand-in of this computer.
    const char* chosen = "Times New Roman";
    if (runState.fontNames.count == 0 || face.IsEmpty()) {
    } else if (IsListedFont(face)) {
        chosen = face.Text();
    } else if (file.IsEmpty()) {
        chosen = face.Text();
    } else if (IsListedFont(file)) {
        chosen = file.Text();
    } else if (IsListedFont(name)) {
        chosen = name.Text();
    } else {
        chosen = face.Text();
    }
    style.AddKey("NS", SafeRow(name.Text(), kStyleNameLimit).Text());
    style.AddKey("NF", SafeRow(chosen, kFontNameLimit).Text());
    int32_t v = GroupInt(flags->value.Text());
    mode = 3 + ((v & 4) != 0 ? 8 : 0) + ((v & 2) != 0 ? 16 : 0);
    // One TY, the font flags: the program reads the last TY of a style and the font measures the
    // first, so a second one would measure a bold or italic text in the upright face and change
    // its height at every export and import.
    int32_t w = FirstInt(entry.codes, 1071, 0);
    style.AddKey("TY", std::to_string(((w >> 25) & 1) + ((w >> 24) & 1) * 2).c_str());
    style.AddKey("MD", std::to_string(mode).c_str());
    return 1;
}

int32_t ImportTableStyles(const DxfImportSession& session, const CDXF_TABLE& table, int32_t kind) {
    int32_t all = 1;
    int32_t made = 0;
    bool continuous = false;
    for (const CDXF_TableEntry* entry : table.entries) {
        auto style = std::make_unique<CCIF_Style>(kind);
        int32_t done = 0;
        if (kind == kStyleLine) {
            done = ToLineStyle(*entry, *style);
        } else {
            done = ToTextStyle(session, *entry, *style, style->mode);
        }
        if (done == 0) {
            // A bad entry is skipped alone: the entries after it still arrive.
            all = 0;
            continue;
        }
        // The entry's name, as entities ask for it, and the name the host takes: fitted to what it
        // holds of a style name and unique as it compares names among the styles of the kind, a
        // number added where two long names share their first characters or two names differ
        // only by blanks at either end.
        const CDXF_GroupCode* given = FirstGroup(entry->codes, 2);
        const char* raw = given != nullptr ? given->value.Text() : "";
        if (kind == kStyleText && raw[0] == '\0') raw = "STANDARD";
        const std::string name = session.NameOf(raw);
        style->source = NameKey(name.c_str());
        style->SetKey("NS", UniqueStyleName(session, kind, name).Text());
        if (kind == kStyleLine && style->source == NameKey("CONTINUOUS")) continuous = true;
        ++made;
        ShareStyle(session.model, std::move(style));
    }
    // CONTINUOUS is every DXF's built-in line type, also when the table leaves it out; without a
    // style of its name, lines of that type would take the table's first style (a dashed one,
    // say) in place of a plain line.
    if (kind == kStyleLine && made > 0 && !continuous) {
        auto style = ContinuousStyle();
        style->source = NameKey("CONTINUOUS");
        // A table entry whose name differs from it only by blanks at either end has its name.
        style->SetKey("NS", UniqueStyleName(session, kind, "CONTINUOUS").Text());
        ShareStyle(session.model, std::move(style));
    }
    return all;
}

void ImportPointStyle(CCIF_ExportClass& model, const CDXF_HEADER_SECTION& header, double referenceSize) {
    CCADString value;
    int32_t mode = header.GetValue(value, "$PDMODE", 70) != 0 ? GroupInt(value.Text()) : 0;
    double size = header.GetValue(value, "$PDSIZE", 40) != 0 ? GroupReal(value.Text()) : 0.0;
    static constexpr int32_t kTypes[4][5] = {
        {1, 1, 2, 3, 2}, {7, 7, 10, 13, 10}, {8, 8, 11, 14, 11}, {9, 9, 12, 15, 12}};
    int32_t row = (mode & 96) / 32;
    int32_t column = (mode & 7) < 4 ? (mode & 7) : 4;
    auto style = std::make_unique<CCIF_Style>(kStylePoint);
    style->AddKey("NS", "P");
    style->AddKeyInt("TY", kTypes[row][column]);
    double dm = size == 0.0
                    ? referenceSize * 0.05
                    : (size < 0.0 ? std::fabs(size) * referenceSize / 100.0 : size * runState.unitScale);
    style->AddKey("dm", Real12(dm).Text());
    style->AddKey("F1", "100");
    style->AddKey("F2", "100");
    style->AddKey("MD", "1");
    ShareStyle(model, std::move(style));
}

void ImportFirstLineStyle(CCIF_ExportClass& model) {
    if (!model.modules.empty() && model.modules.front()->styles[kStyleLine].empty())
        ShareStyle(model, ContinuousStyle());
}

void ImportFirstTextStyle(CCIF_ExportClass& model) {
    if (model.modules.empty() || !model.modules.front()->styles[kStyleText].empty()) return;
    // What the STYLE entry STANDARD of a drawing in the DXF's own font gives.
    auto style =
        StyleOfRows(kStyleText, {"TY 4", "PB 100", "NS STANDARD", "NF Times New Roman", "TY 0", "MD 3"});
    style->mode = 3;
    ShareStyle(model, std::move(style));
}
