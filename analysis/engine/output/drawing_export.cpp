// The drawing export driver: a drawing file written whole under the name its caller chose, and the
// dispatcher that the file writer calls in both of its passes.
#include "analysis/engine/output/drawing_export.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/engine/output/drawing_fire_curves.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_section.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/services/engine_callbacks.h"

namespace {

constexpr int32_t kModuleNameBytes = 79;
constexpr std::string_view kExtension = ".TXT";

// ContenutoSezione sets of the section drawings.
constexpr int32_t kSetSection = 542;      // axes, outlines, bars, tendons, dimensions
constexpr int32_t kSetMesh = 58;          // axes, bars, tendons, mesh
constexpr int32_t kSetColourMap = 66;     // axes, colour map and scale
constexpr int32_t kSetReinforcement = 24; // bars, tendons
constexpr int32_t kSetNumbers = 186;      // axes, bars, tendons, mesh, element temperatures
constexpr int32_t kSetShear = 284;        // outlines, bars, tendons, stirrup legs

// The module name of a drawing file: its file name without folder and extension.
std::string ModuleName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() > kExtension.size()) {
        std::string tail(name.substr(name.size() - kExtension.size()));
        for (char& c : tail)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tail == kExtension) name.remove_suffix(kExtension.size());
    }
    return std::string(name.substr(0, kModuleNameBytes));
}

} // namespace

bool CadFileDrawing(const int32_t& code, const char* path) {
    // A path the engine's files cannot hold is refused rather than written under a cut name.
    if (path == nullptr || path[0] == '\0' || strnlen(path, kPathBytes) >= kPathBytes) return false;
    EngineFile file = 0;
    OpenFile(file, path, kCreateAlways, kAccessWrite);
    if (file == 0) return false;
    const std::string name = ModuleName(path);
    const bool written = CadFileWriteGIF(file, code, name.data(), static_cast<int32_t>(name.size()));
    // A cut file is removed: the CAD program must never load half a drawing.
    CloseFile(file, path, written ? 0 : 1);
    return written;
}

void CadFileDrawObj(const int32_t& code) {
    CadDrawAttributes& d = CadDrawState();
    d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
    d.ScalaSimboli = 1.0;
    switch (code) {
    case kDrawingFrame:
        break;
    case kDrawingSection:
        DisegnoSezione(kSetSection);
        break;
    case kDrawingMesh:
        DisegnoSezione(kSetMesh);
        break;
    case kDrawingTemperatureColours:
        DisegnoSezione(kSetColourMap);
        DisegnoSezione(kSetReinforcement);
        break;
    case kDrawingTemperatureNumbers:
        DisegnoSezione(kSetNumbers);
        break;
    case kDrawingDomains2D:
    case kDrawingDomainNMx:
    case kDrawingDomainNMy:
        DisegnoDominio2D();
        break;
    case kDrawingDomain3D:
        DisegnoDominio3D();
        break;
    case kDrawingShear:
        DisegnoSezione(kSetColourMap);
        DisegnoSezione(kSetShear);
        break;
    case kDrawingFireCurves:
        DisegnoCurveFuoco();
        break;
    default:
        DOCFatalError("CadFileDrawObj", 14);
        break;
    }
}
