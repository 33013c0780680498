// The drawing export driver: the path of a drawing file, its creation, and the dispatcher that the
// file writer calls in both of its passes.
#include "analysis/engine/output/drawing_export.h"

#include <cstring>
#include <string>

#include "analysis/engine/output/drawing_fire_curves.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_section.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"

namespace {

constexpr int32_t kFolderCadFiles = 17;
constexpr char kExtension[] = ".TXT";

// ContenutoSezione sets of the section drawings.
constexpr int32_t kSetSection = 542;     // axes, outlines, bars, tendons, dimensions
constexpr int32_t kSetMesh = 58;         // axes, bars, tendons, mesh
constexpr int32_t kSetColourMap = 66;    // axes, colour map and scale
constexpr int32_t kSetReinforcement = 24; // bars, tendons
constexpr int32_t kSetNumbers = 186;     // axes, bars, tendons, mesh, element temperatures
constexpr int32_t kSetShear = 284;       // outlines, bars, tendons, stirrup legs

bool Unfit(unsigned char c) {
    return c < 32 || c == 127 || std::strchr("\"*/:<>?\\|", c) != nullptr;
}

} // namespace

void SanitizeFileName(char* text, const int32_t& length) {
    for (int32_t i = 0; i < length; ++i)
        if (Unfit(static_cast<unsigned char>(text[i]))) text[i] = '-';
}

void CadFileDrawing(const int32_t& code, const char* name, const int32_t& length, int32_t& status) {
    status = kDrawingNotWritten;
    const char* base = GV().cadBase;
    const size_t baseLength = strnlen(base, kPathBytes);
    std::string exchangeName(name, static_cast<size_t>(length > 0 ? length : 0));
    // Folder, "/CadFiles", "/", the name and ".TXT" must fit the path with its NUL; a drawing whose
    // path does not fit is refused rather than written under a cut name that no request names.
    if (baseLength == 0 || exchangeName.empty() ||
        baseLength + std::strlen("/CadFiles/") + exchangeName.size() + std::strlen(kExtension) >= kPathBytes)
        return;
    SanitizeFileName(exchangeName.data(), static_cast<int32_t>(exchangeName.size()));
    char path[kPathBytes] = {};
    BuildFileName(path, base, kFolderCadFiles);
    std::string full = std::string(path) + "/" + exchangeName + kExtension;

    EngineFile file = 0;
    OpenFile(file, full.c_str(), kCreateAlways, kAccessWrite);
    if (file == 0) return;
    const bool written =
        CadFileWriteGIF(file, code, exchangeName.data(), static_cast<int32_t>(exchangeName.size()));
    // A cut file is removed: the CAD program must never load half a drawing.
    CloseFile(file, full.c_str(), written ? 0 : 1);
    if (written) status = kDrawingWritten;
}

void CadFileDrawObj(const int32_t& code) {
    CadDrawAttributes& d = CadDrawState();
    d.Colore = d.StileLinea = d.StileTesto = d.StileQuota = d.StileFill = d.StilePunto = 1;
    d.ScalaSimboli = 1.0;
    switch (code) {
    case kDrawingFrame: break;
    case kDrawingSection: DisegnoSezione(kSetSection); break;
    case kDrawingMesh: DisegnoSezione(kSetMesh); break;
    case kDrawingTemperatureColours:
        DisegnoSezione(kSetColourMap);
        DisegnoSezione(kSetReinforcement);
        break;
    case kDrawingTemperatureNumbers: DisegnoSezione(kSetNumbers); break;
    case kDrawingDomains2D:
    case kDrawingDomainNMx:
    case kDrawingDomainNMy: DisegnoDominio2D(); break;
    case kDrawingDomain3D: DisegnoDominio3D(); break;
    case kDrawingShear:
        DisegnoSezione(kSetColourMap);
        DisegnoSezione(kSetShear);
        break;
    case kDrawingFireCurves: DisegnoCurveFuoco(); break;
    default: DOCFatalError("CadFileDrawObj", 14); break;
    }
}
