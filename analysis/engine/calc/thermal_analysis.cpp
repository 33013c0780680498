/*
 * Drives the transient heating of the meshed section: it sets the starting temperatures, picks one
 * time step and marches to the exposure time. Mesh and void records are worked on in place inside
 * their packets. Each pass reads the fire curve, stores the gas temperatures in the project record
 * and hands them to a ThermalStepper, which may keep the field in its own arrays, so its Flush
 * must run before the mesh is read again. The helpers supply centroids, table extremes and the
 * text of a convergence message.
 */
#include "analysis/engine/calc/thermal_analysis.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/engine/calc/fire_curves.h"
#include "analysis/engine/calc/progress_bar.h"
#include "analysis/engine/calc/thermal_solver.h"
#include "analysis/engine/calc/thermal_stepper.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/polygon.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kMessageError = 1;
constexpr int32_t kTableValues = 13;

// Falls back to the first vertex when the polygon's area is not positive, and to the origin when
// it has no vertices, so the division by area never meets zero.
void SectionCentroid(const SezGeoRecord& record, double& xg, double& yg) {
    const int32_t n = std::clamp(record.element.vertexCount, 0, 162);
    double vertices[162][2];
    std::memcpy(vertices, record.element.vertices, sizeof vertices);
    double area = 0, sx = 0, sy = 0, ixx = 0, ixy = 0, iyy = 0;
    CaratteristichePoligono(area, sx, sy, ixx, ixy, iyy, &vertices[0][0], n);
    if (area > 0) {
        xg = sx / area;
        yg = sy / area;
    } else {
        xg = n > 0 ? vertices[0][0] : 0.0;
        yg = n > 0 ? vertices[0][1] : 0.0;
    }
}

double TableExtreme(const TemperatureTable& table, bool greatest) {
    double values[kTableValues];
    std::memcpy(values, table.value, sizeof values);
    double least = 0, most = 0;
    MinMaxReal8(values, least, most, kTableValues, 8);
    return greatest ? most : least;
}

} // namespace

double ThermalTimeStep(const SezGeoRecord* sections, double dx, double dy) {
    // Starting at 60 caps the result at 15 s, which is also what a project without a section of
    // kind 1 to 4 gets.
    double step = 60.0;
    const double size2 = std::min(dx * dx, dy * dy);
    for (int32_t s = 0; s < kGeometricSections; ++s) {
        const SezGeoRecord& record = sections[s];
        if (record.materialKind < 1 || record.materialKind > 4) continue;
        // The highest conductivity with the lowest specific heat and density gives the shortest
        // limit the tables allow, whatever the temperature. With density 2300, specific heat 900,
        // conductivity 2 and elements of 0.01: 0.8 · 2300 · 900 · 0.0001 / 8 = 20.7 s, of which a
        // quarter, 5.175 s, is returned.
        const double lambdaMax = TableExtreme(record.tables[0], true);
        const double cMin = TableExtreme(record.tables[1], false);
        const double rhoMin = TableExtreme(record.tables[2], false);
        step = std::min(step, 0.8 * rhoMin * cMin * size2 / (4.0 * lambdaMax));
    }
    return 0.25 * step;
}

namespace {

constexpr int32_t kFirstThermalMask = 10170; // "PARAMETRI TERMICI MATERIALE SEZIONE [1-10]"
constexpr int32_t kRowPrefix = 18453;        // "Riga [§I]:"
constexpr int32_t kWholeText = 18201;        // "[§V]"
constexpr int32_t kBoundaryMask = 10020;     // "PARAMETRI TERMICI FRONTIERA"
constexpr int32_t kFirstSection = 10000;     // "SEZIONE GEOMETRICA [1-10]"

std::u16string Text(int32_t id, int32_t value) {
    char16_t text[257] = {};
    GetUCString(id, text, 257);
    return std::u16string(text, static_cast<size_t>(InsertValuesToUCString(text, 257, &value, 1)));
}

// The surface temperature that did not settle, named by what its balance read: the face's row of
// PARAMETRI TERMICI FRONTIERA ("Fronte caldo:", ...) or the void section it faces, then the
// thermal table of the element's section and the row its temperature had reached (the first row
// at or above it, the last beyond the table).
void TellNotConverged(const SezGeoRecord* sections, const ElementoMesh* elements, int32_t n,
                      const ThermalStepper& stepper) {
    std::u16string text;
    const StepFailure failure = stepper.Failure();
    static constexpr int32_t kFaceNames[][2] = {{kFaceHot, 14267}, {kFaceHot2, 14277}, {kFaceCold, 14287}};
    for (const auto& [face, name] : kFaceNames)
        if (failure.face == face) text = Text(kBoundaryMask, 0) + u", " + Text(name, 0) + u' ';
    if (failure.face >= 1 && failure.face <= kGeometricSections)
        text = Text(kFirstSection + failure.face, 0) + u": ";
    const int32_t e = failure.element;
    const int32_t s = e >= 0 && e < n ? elements[e].sezione : 0;
    if (s >= 1 && s <= kGeometricSections) {
        const TemperatureTable table = sections[s - 1].tables[0];
        const double t = stepper.FailedTemperature();
        // A temperature between temperature[3] and temperature[4] stops at k = 4 and names row 5.
        int32_t row = 13;
        for (int32_t k = 0; k < 13; ++k)
            if (t <= table.temperature[k]) {
                row = k + 1;
                break;
            }
        text += Text(kFirstThermalMask + s, 0) + u", " + Text(kRowPrefix, row) + u' ';
    }
    text += Text(kMessageStepNotConverged, 0);
    MessageBoxUCString(kWholeText, kMessageError, text.c_str(), static_cast<int32_t>(text.size() + 1));
}

} // namespace

void AnalisiTermica(int32_t& errors) {
    errors = 1;
    RecordDOC& doc = DOC();
    const double* boundary = doc.boundaryThermal;
    // The solver reads other entries of this array itself, as coefficients of the hot and cold
    // faces.
    const double tHotStart = boundary[2], beta = boundary[3], tCold = boundary[6];

    int32_t size = 0, n = 0, flag = 0;
    auto* elements = reinterpret_cast<ElementoMesh*>(GetBoxPacket(size, n, kMeshPacket, flag));
    // A missing packet gives n = 0, and a count larger than the packet can hold is cut to the
    // whole records in it.
    n = elements ? std::clamp(n, 0, size / static_cast<int32_t>(sizeof(ElementoMesh))) : 0;
    auto* temps = reinterpret_cast<TempSezione*>(NewBoxPacket(
        kGeometricSections * static_cast<int32_t>(sizeof(TempSezione)), 0, kSectionTempPacket, 0));

    // The sections, present ones with their type and centroid; every void starts at the cold gas.
    auto sections = std::make_unique<SezGeoRecord[]>(kGeometricSections);
    for (int32_t s = 1; s <= kGeometricSections; ++s) {
        int32_t code = 0, present = 0;
        GetCodeGGEO(s, code);
        LoadSezGeo(sections[s - 1], code, present);
        TempSezione& record = temps[s - 1];
        record.tipoMateriale = 0;
        record.xg = record.yg = 0;
        // Set before the presence test, so absent sections get it too; the first step reads it as
        // the gas temperature of void edges.
        record.tempAria = tCold;
        if (!present) continue;
        record.tipoMateriale = sections[s - 1].materialKind;
        double xg = 0, yg = 0;
        SectionCentroid(sections[s - 1], xg, yg);
        record.xg = xg;
        record.yg = yg;
    }

    // The initial state: the whole section and its surfaces at the initial temperature.
    for (int32_t e = 0; e < n; ++e) {
        ElementoMesh& element = elements[e];
        element.temp = tHotStart;
        if (element.bordo == kElementBoundary)
            for (LatoMesh& edge : element.lati)
                edge.tempSuperficie = tHotStart;
        const bool valid = element.sezione >= 1 && element.sezione <= kGeometricSections;
        const SezGeoRecord* own = valid ? &sections[element.sezione - 1] : nullptr;
        element.acqua = own && own->materialKind == kSectionConcrete ? own->freeWater : 0.0;
    }

    // Built only after the initial state is set: its constructor copies temperatures, water and
    // surface temperatures out of the mesh.
    ThermalStepper stepper(sections.get(), elements, n);
    const double dt = ThermalTimeStep(sections.get(), doc.meshSize[0], doc.meshSize[1]);
    int32_t cancelled = 0;
    const int32_t withCancel = 1;
    ProgressBar(kProgressThermalOpen, 0, withCancel, cancelled);
    double t = 0;
    const double tEnd = doc.exposureTime;
    bool failed = false;
    while (tEnd > t) {
        // With dt = 15 and tEnd = 100, six full steps reach 90 and a last one of 10 s ends at the
        // exposure time.
        const double h = std::min(dt, tEnd - t);
        if (dt / 100.0 > h) break; // a remainder below a hundredth of a step is dropped
        t += h;
        ProgressBar(kProgressThermalStep, static_cast<int32_t>(100.0 * t / tEnd), withCancel, cancelled);
        if (cancelled) {
            failed = true;
            break;
        }
        double rise = 0;
        // t has already advanced, so the gas temperature is that of the end of the step; the curve
        // takes minutes, 30 for t = 1800.
        GetTempCurva(rise, t / 60.0, doc.fireCurve);
        doc.nominalFireTemperature = tHotStart + rise;
        // beta scales only the rise: start 293, rise 800 and beta 0.9 give 1013 here against a
        // nominal 1093.
        doc.fireTemperature = tHotStart + beta * rise;
        int32_t status = kStepDone;
        stepper.Step(temps, h, doc.fireTemperature, tCold, status);
        if (status == kStepNotConverged) {
            TellNotConverged(sections.get(), elements, n, stepper);
            failed = true;
            break;
        }
        if (status != kStepDone) {
            MessageBoxIds(kMessageStepMesh, kMessageError);
            failed = true;
            break;
        }
    }
    // Runs after a cancel or a failure as well, so the mesh receives whatever state was reached;
    // it changes nothing when the stepper worked directly on the mesh.
    stepper.Flush();
    ProgressBar(kProgressThermalClose, 0, withCancel, cancelled);
    errors = failed ? 1 : 0;
}
