// Exchange files for the export tests, written as the CAD program writes them for the DXF
// plug-in (DXF-reduced kind): one drawing module marked for export with one layer and a few
// styles, and the objects a test adds. Also runs an export into a DXF document or file and
// checks a written file with ezdxf, the independent DXF reader (testsupport/ezdxf_check.h).
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "plugins/dxf/dxf_document.h"
#include "plugins/dxf/exchange_model.h"
#include "plugins/dxf/run_state.h"
#include "testsupport/dxf_test_files.h"
#include "testsupport/ezdxf_check.h"

namespace dxftest {

// Style numbers of the standard module.
inline constexpr int kRed = 1;        // COLOR, C1 255 (ACI 1)
inline constexpr int kThinLine = 2;   // LINE, width 0.00035 m
inline constexpr int kPlainLine = 3;  // LINE, no width
inline constexpr int kText = 4;       // TEXT, Liberation Sans, height 2.5
inline constexpr int kHatchStyle = 5; // FILL, one family: 3 lines, dash 10 gap 5
inline constexpr int kWideLine = 6;   // LINE, width 0.01 m

// One block of an exchange file: a block marker, then the rows.
inline std::string Block(std::initializer_list<std::string> rows) {
    std::string text = "\r\n<>\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

// The rows of a sub-block.
inline std::string Sub(const std::string& kind, std::initializer_list<std::string> rows) {
    std::string text = "<<\r\n" + kind + "\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text + ">>";
}

// A module block with its number and name; the drawing (kind DISEGNO) is marked for export.
inline std::string Module(int number, const std::string& name, bool drawing) {
    return Block({"MODULE", drawing ? "DISEGNO" : "BLOCK", "NM " + name, "HM " + std::to_string(number),
                  drawing ? "LM 1" : "LM 0"});
}

// The layer and styles of module number (every module carries its own).
inline std::string StandardStyles(int module) {
    const std::string hm = "HM " + std::to_string(module);
    return Block({"LAYER", hm, "HL 2", "LF 0", "LC 255", "LN Walls"}) +
           Block({"STYLE", "COLOR", hm, "HS 1", "NS Red", "C1 255", "C2 255"}) +
           Block({"STYLE", "LINE", hm, "HS 2", "NS Thin", "TY 1", "sp 0.00035"}) +
           Block({"STYLE", "LINE", hm, "HS 3", "NS Plain", "TY 1"}) +
           Block({"STYLE", "LINE", hm, "HS 6", "NS Wide", "TY 1", "sp 0.01"}) +
           Block({"STYLE", "TEXT", hm, "HS 4", "NS Notes", "TY 0", "MD 0", "NF Liberation Sans", "hc 2.5",
                  "BC 100", "DC 0"}) +
           Block({"STYLE", "FILL", hm, "HS 5", "NS Lines", "dm 1",
                  Sub("LF", {"HK 1", "NI 3", "NL 3", "NC 2", "c1 10", "c2 -5"})});
}

// A whole exchange file: the drawing module 1 with the standard styles, its objects, then any
// further modules (each given whole, styles included).
inline std::string ExchangeFile(const std::vector<std::string>& objects,
                                const std::vector<std::string>& otherModules = {}) {
    std::string text = Block({"Torvelimax", "START_GRAPHIC_INTERMEDIATE_FILE"}) +
                       Block({"DATAFILE", "NP test"}) + Module(1, "Drawing", true) + StandardStyles(1);
    for (const std::string& object : objects)
        text += object;
    for (const std::string& module : otherModules)
        text += module;
    return text + Block({"Torvelimax", "END_GRAPHIC_INTERMEDIATE_FILE"});
}

// An object block of module 1 (or the given module) with its number, layer 2 and the red colour.
inline std::string Object(const std::string& kind, int number, std::initializer_list<std::string> rows,
                          int module = 1) {
    std::string text = "\r\n<>\r\n" + kind + "\r\nHM " + std::to_string(module) + "\r\nHO " +
                       std::to_string(number) + "\r\nLY 2\r\nHC 1\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

// A real as an exchange value, every digit kept.
inline std::string Real(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A Line sub-block.
inline std::string Side(double x1, double y1, double x2, double y2) {
    return Sub("Line", {"x1 " + Real(x1), "y1 " + Real(y1), "x2 " + Real(x2), "y2 " + Real(y2)});
}

// A block module numbered number named name, with the standard styles and the given objects.
inline std::string BlockModule(int number, const std::string& name, const std::vector<std::string>& objects) {
    std::string text = Module(number, name, false) + StandardStyles(number);
    for (const std::string& object : objects)
        text += object;
    return text;
}

// An OBJ_MODULE placing module placed on a layer, in module 1 or the given one.
inline std::string Place(int number, int placed, int layer, std::initializer_list<std::string> rows,
                         int module = 1) {
    std::string text = "\r\n<>\r\nOBJ_MODULE\r\nHM " + std::to_string(module) + "\r\nHO " +
                       std::to_string(number) + "\r\nLY " + std::to_string(layer) + "\r\nHH " +
                       std::to_string(placed) + "\r\n";
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

// Reads an exchange text into a model; the model is empty when the text does not read.
inline std::unique_ptr<CCIF_ExportClass> ReadModel(const std::string& exchange) {
    TempFolder folder;
    const std::string path = folder.File("export.cif");
    WriteBytes(path, exchange);
    auto model = std::make_unique<CCIF_ExportClass>();
    if (model->Read(path.c_str()) != 0) model = std::make_unique<CCIF_ExportClass>();
    return model;
}

// An export run up to the document: template, conversion, handle assignment.
struct ExportRun {
    std::unique_ptr<CCIF_ExportClass> model;
    std::unique_ptr<CDXFFile> document;

    explicit ExportRun(const std::string& exchange) : model(ReadModel(exchange)) {
        runState.numberFormat = CCADString("%16.8g");
        ClearUnsupported();
        document = std::make_unique<CDXFFile>();
        document->CreateTemplate();
        document->FromExchange(*model);
        document->AssignHandles();
    }
};

// The value of a group with leading blanks removed (reals are right-aligned).
inline std::string Trimmed(const CCADString& value) {
    std::string text = value.Text();
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The values of the n-th group with a code (from 0); "<none>" when missing.
inline std::string Value(const CDXF_ENTITY& record, int code, int n = 0) {
    const CDXF_GroupCode* item = FindGroupCode(record.groups, code, n, 0);
    return item != nullptr ? Trimmed(item->value) : std::string("<none>");
}

// The n-th group with a code as a number.
inline double Number(const CDXF_ENTITY& record, int code, int n = 0) {
    return std::stod(Value(record, code, n));
}

// Every group of a record as "code=value|...", the handle groups 5 and 330 shown as "h".
inline std::string Groups(const CDXF_ENTITY& record) {
    std::string text;
    for (const CDXF_GroupCode* item : record.groups) {
        if (!text.empty()) text += '|';
        text += std::to_string(item->code) + "=";
        text += item->code == 5 ? std::string("h") : Trimmed(item->value);
    }
    return text;
}

// Whether two "code=value|..." texts hold the same codes and values, numbers equal within 1e-9.
inline bool SameGroups(const std::string& actual, const std::string& expected) {
    auto split = [](const std::string& text) {
        std::vector<std::string> items;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('|', start);
            if (end == std::string::npos) end = text.size();
            items.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return items;
    };
    auto number = [](const std::string& text, double& value) {
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return !text.empty() && end != nullptr && *end == '\0';
    };
    const std::vector<std::string> a = split(actual), b = split(expected);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const size_t ea = a[i].find('='), eb = b[i].find('=');
        if (a[i].substr(0, ea) != b[i].substr(0, eb)) return false;
        const std::string va = a[i].substr(ea + 1), vb = b[i].substr(eb + 1);
        double x = 0, y = 0;
        if (number(va, x) && number(vb, y) ? std::fabs(x - y) > 1e-9 : va != vb) return false;
    }
    return true;
}

// Reads a DXF file with ezdxf and checks it: no error and no repair, and every expectation (a
// Python expression over doc, msp, close(a, b) for numbers or points equal within 1e-6,
// kinds(layout) for the entity types in order, block(insert) for the block an INSERT names)
// true. Returns "" when all holds, else what the reader printed.
inline std::string CheckWithEzdxf(const std::string& dxfPath, const std::vector<std::string>& expectations) {
    std::string script =
        "import math\n"
        "msp = doc.modelspace()\n"
        "def close(a, b):\n"
        "    try:\n"
        "        a, b = list(a), list(b)\n"
        "    except TypeError:\n"
        "        a, b = [a], [b]\n"
        "    return len(a) == len(b) and all(abs(float(x) - float(y)) <= 1e-6 for x, y in zip(a, b))\n"
        "def kinds(layout):\n"
        "    return [e.dxftype() for e in layout]\n"
        "def block(insert):\n"
        "    return doc.blocks.get(insert.dxf.name)\n"
        "def expect(text):\n"
        "    try:\n"
        "        holds = eval(text)\n"
        "    except Exception as error:\n"
        "        print('FAIL', text, type(error).__name__, error)\n"
        "        return\n"
        "    if not holds:\n"
        "        print('FAIL', text)\n";
    for (const std::string& line : expectations) {
        script += "expect(\"";
        for (char c : line) {
            if (c == '\\' || c == '"') script += '\\';
            script += c;
        }
        script += "\")\n";
    }
    const IndependentReading reading = ReadWithEzdxf(dxfPath, script);
    if (reading.ran && reading.summary == "AC1015 0 0" && reading.output.find("FAIL ") == std::string::npos)
        return std::string();
    return reading.output.empty() ? std::string("ezdxf did not run") : reading.output;
}

} // namespace dxftest
