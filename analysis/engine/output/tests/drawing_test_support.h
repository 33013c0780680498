// Shared by the drawing tests: rows captured from the writer without a file, a small project built
// in code (sections, boundary, bars, tendons, mesh) in a fresh engine with its CAD exchange folder,
// and the CAD program's own exchange import reading a drawing file back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/output/drawing_export.h"
#include "analysis/engine/output/drawing_primitives.h"
#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace drawtest {

// The bytes the writer produces while fn runs, in the buffered mode, without a file. The style
// bookkeeping starts empty with the bases of a file.
inline std::string Capture(const std::function<void()>& fn) {
    std::vector<uint8_t> bytes(kGifBufferBytes);
    GifOutputBuffer& b = GifBuffer();
    const GifOutputBuffer saved = b;
    b = GifOutputBuffer{bytes.data(), kGifBufferBytes, 0, kGifBuffered, false};
    CadModuleSetup(101);
    fn();
    std::string out(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(b.Usati));
    b = saved;
    return out;
}

// The rows of a text, split at CR LF (an empty row between two CR LF is kept).
inline std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        rows.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    if (start < text.size()) rows.push_back(text.substr(start));
    return rows;
}

// The keyword rows of the object blocks of a file (the row after every "<>" that names no framing,
// module, layer or style block), with their counts.
inline std::map<std::string, int> ObjectKeywords(const std::string& file) {
    std::map<std::string, int> counts;
    const std::vector<std::string> rows = Rows(file);
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i] != "<>") continue;
        const std::string& keyword = rows[i + 1];
        if (keyword == "Torvelimax" || keyword == "MODULE" || keyword == "LAYER" || keyword == "STYLE")
            continue;
        ++counts[keyword];
    }
    return counts;
}

// The blocks of a text: the rows after each "<>" up to the next one.
inline std::vector<std::vector<std::string>> Blocks(const std::string& text) {
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& row : Rows(text)) {
        if (row == "<>")
            blocks.emplace_back();
        else if (!blocks.empty() && !row.empty())
            blocks.back().push_back(row);
    }
    return blocks;
}

// The value of the first row of a block with key, or "" when it has none.
inline std::string Value(const std::vector<std::string>& block, const std::string& key) {
    for (const std::string& row : block)
        if (row.size() > key.size() && row.compare(0, key.size() + 1, key + " ") == 0)
            return row.substr(key.size() + 1);
    return "";
}

// The comma-separated reals of a row value (an empty field is 0).
inline std::vector<double> Reals(const std::string& value) {
    std::vector<double> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        const std::string field =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out.push_back(field.empty() ? 0.0 : std::stod(field));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// The absolute points of a POLYLINE block: its origin, then each segment added in turn.
inline std::vector<std::pair<double, double>> PolylinePoints(const std::vector<std::string>& block) {
    const std::vector<double> origin = Reals(Value(block, "sr"));
    std::vector<std::pair<double, double>> points = {
        {origin.size() > 1 ? origin[0] : 0.0, origin.size() > 1 ? origin[1] : 0.0}};
    for (size_t i = 0; i + 1 < block.size(); ++i) {
        if (block[i] != "RE") continue;
        const std::vector<double> d = Reals(block[i + 1]);
        points.emplace_back(points.back().first + d[0], points.back().second + d[1]);
    }
    return points;
}

inline int CountRows(const std::string& file, const std::string& row) {
    int n = 0;
    for (const std::string& r : Rows(file))
        n += r == row;
    return n;
}

// What the CAD program's import made of a drawing file, as its reader tool reports it.
struct Imported {
    int32_t result = -1; // 0 imported
    std::string message; // the import's message box text, when it showed one
    std::string name;    // the module's name (UTF-8)
    int32_t objects = 0; // objects in the module
    int32_t layers = 0;  // layers defined besides layer 0
    int32_t styles = 0;  // entries of the module's style tables
};

// Runs the CAD program's exchange import on path in its own process (the two engines are not
// linked together) and parses its report.
inline Imported ImportIntoCad(const std::filesystem::path& path) {
    Imported out;
    const std::string command = std::string(DRAWING_IMPORT_CHECK) + " '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe) return out;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "result")
            out.result = std::stoi(value);
        else if (key == "message")
            out.message = value;
        else if (key == "name")
            out.name = value;
        else if (key == "objects")
            out.objects = std::stoi(value);
        else if (key == "layers")
            out.layers = std::stoi(value);
        else if (key == "styles")
            out.styles = std::stoi(value);
    }
    return out;
}

inline int TotalObjects(const std::map<std::string, int>& keywords) {
    int n = 0;
    for (const auto& [keyword, count] : keywords)
        n += count;
    return n;
}

// A started engine and a folder for its drawing files.
class DrawingTest : public pxrtest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        folder_ = root_ / "CadFiles";
        std::filesystem::create_directories(folder_);
        ResetCadDrawExtent();
    }

    // An empty project in place of the one built so far.
    static void ClearProject() {
        BoxPacketFree(DocumentStore());
        BoxPacketCreate(DocumentStore());
    }

    std::filesystem::path DrawingPath(const std::string& name) const { return folder_ / (name + ".TXT"); }
    // Writes the drawing of code as the file of name; true when written.
    bool Write(int32_t code, const std::string& name) const {
        return CadFileDrawing(code, DrawingPath(name).c_str());
    }

    std::filesystem::path folder_;
};

// ---- the components of a project, stored as the masks store them --------------------------------

inline void PutSection(int32_t s, const std::vector<double>& polygon, int32_t kind = 1) {
    auto record = std::make_unique<SezGeoRecord>();
    record->materialKind = kind;
    record->element.shapeType = 1001;
    record->element.vertexCount = static_cast<int32_t>(polygon.size() / 2);
    std::memcpy(record->element.vertices, polygon.data(), polygon.size() * sizeof(double));
    PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(SezGeoRecord)), 0, 1000 + s, 1);
}

// Bars of group g as {x, y, area} triples.
inline void PutBars(int32_t g, const std::vector<double>& bars) {
    auto record = std::make_unique<SezArmRecord>();
    record->element.arrangementType = 2001;
    record->element.barCount = static_cast<int32_t>(bars.size() / 3);
    std::memcpy(record->element.bars, bars.data(), bars.size() * sizeof(double));
    PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(SezArmRecord)), 0, 2000 + g, 1);
}

inline void PutTendons(const std::vector<double>& tendons) {
    auto record = std::make_unique<SezCavRecord>();
    record->element.arrangementType = 3001;
    const auto n = static_cast<int32_t>(tendons.size() / 3);
    record->element.tendonCount = n;
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(record->element.tendons[i], &tendons[3 * static_cast<size_t>(i)], 3 * sizeof(double));
    PutBoxPacket(record.get(), static_cast<int32_t>(sizeof(SezCavRecord)), 0, 3001, 1);
}

inline void PutBoundary(const std::vector<int32_t>& kinds) {
    const auto n = static_cast<int32_t>(kinds.size());
    PutBoxPacket(kinds.data(), 4 * n, n, 4001, 0);
}

inline std::vector<double> Rectangle(double x0, double y0, double x1, double y1) {
    return {x0, y0, x1, y0, x1, y1, x0, y1};
}

// One mesh element of section s: the polygon in tenths of a millimetre and its edge kinds.
inline ElementoMesh Element(int32_t s, const std::vector<std::pair<int32_t, int32_t>>& vertices,
                            const std::vector<int32_t>& edges, double temperature = 293.15) {
    ElementoMesh e{};
    e.sezione = s;
    e.numNodi = static_cast<int32_t>(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        e.vertici[i][0] = vertices[i].first;
        e.vertici[i][1] = vertices[i].second;
        e.lati[i].tipo = edges[i];
    }
    e.temp = temperature;
    return e;
}

inline void PutMesh(const std::vector<ElementoMesh>& elements) {
    const auto n = static_cast<int32_t>(elements.size());
    PutBoxPacket(elements.data(), n * static_cast<int32_t>(sizeof(ElementoMesh)), n, kMeshPacket, 0);
}

// The small project of the drawing tests: a 0.3 x 0.5 concrete section with an air void, its four
// faces of every boundary kind, two bar groups, one tendon and a mesh of three elements.
inline void PutSmallProject() {
    PutSection(1, Rectangle(-0.15, 0.0, 0.15, 0.5));
    PutSection(2, Rectangle(-0.05, 0.2, 0.05, 0.3), 5);
    PutBoundary({101, 102, 103, 104});
    const double bar16 = 3.14159265358979 * 0.016 * 0.016 / 4;
    PutBars(1, {-0.1, 0.05, bar16, 0.1, 0.05, bar16});
    PutBars(2, {-0.1, 0.45, 0.5 * bar16, 0.1, 0.45, 0.5 * bar16});
    PutTendons({0.0, 0.1, 1.0e-4});
    PutMesh({Element(1, {{-1500, 0}, {0, 0}, {0, 2000}, {-1500, 2000}}, {101, 0, 0, 104}),
             Element(1, {{0, 0}, {1500, 0}, {1500, 2000}, {0, 2000}}, {101, 102, 0, 0}),
             Element(2, {{-500, 2000}, {500, 2000}, {500, 3000}}, {7, 7, 7}, 500.0)});
}

} // namespace drawtest
