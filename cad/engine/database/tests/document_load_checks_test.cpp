// A document read from a file goes through the load checks: wrong use counters are repaired with
// a notice, broken ties make the read fail with the broken-ties message, and an object the program
// cannot use is left out of its module with one notice that counts the objects left out by module,
// while the rest of the document reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/database/document_file.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/ties.h"
#include "document_file_test_support.h"
#include "object_access_test_support.h"
#include "testsupport/fatal_recorder.h"

namespace document_load_checks_test {

using namespace accesstest;

namespace {

// Saves the document as the shell does and reads it into a fresh one; returns ReadDocumento's result.
int32_t SaveAndRead(RecordDocumento& source, RecordDocumento& target) {
    filetest::TempFile file;
    CodiciFile1 header;
    GetCodiciFile1(header, kFileDocumento);
    WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
    WriteDocumento(file.handle(), source);
    CloseCodiciFile1(file.handle());
    int32_t result = -1;
    ControlCodiciFile1(file.handle(), kFileDocumento, kControlloApertura, result);
    EXPECT_EQ(result, 0);
    ReadDocumento(file.handle(), target, result);
    return result;
}

// The bytes of a saved document without the frame of the module of that kind and code, with the
// count of its kind lowered: the file a damaged copy or a hand edit may leave.
std::vector<uint8_t> WithoutModule(std::vector<uint8_t> bytes, int32_t kind, int32_t code) {
    auto word = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    CodiciFile1 header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const size_t counts = static_cast<size_t>(header.testa.posMotore - 1) + 4;
    size_t at = counts + 4 * kNumTipiModulo;
    for (int32_t block = 0; block < 4; ++block) // the header words, code lists, two data blocks
        at += 4 + static_cast<size_t>(word(at));
    for (int32_t k = 0; k < kNumTipiModulo; ++k) {
        for (int32_t i = 0; i < word(counts + 4 * k); ++i) {
            const size_t slot = at + kSizeCodiciFile2;
            const size_t end = slot + 16 + static_cast<size_t>(word(slot + 4));
            if (k == IndiceTipoModulo(kind) - 1 && word(slot + 8) == code) {
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
                const int32_t lowered = word(counts + 4 * k) - 1;
                std::memcpy(bytes.data() + counts + 4 * k, &lowered, 4);
                return bytes;
            }
            at = end;
        }
    }
    ADD_FAILURE() << "no module " << code << " of kind " << kind;
    return bytes;
}

// The objects of the module of that kind and name in a document read: their types in table order.
std::vector<int32_t> Types(RecordDocumento& document, int32_t kind, const std::u16string& name) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    for (int32_t i = 1; table && i <= table->count; ++i) {
        const RecordModulo* m = reinterpret_cast<ElementModulo*>(BoxElementAt(*table, i))->modulo;
        if (!m || std::u16string(m->nome) != name) continue;
        std::vector<int32_t> types;
        for (int32_t pos = 1; pos <= m->oggetti.count; ++pos)
            types.push_back(Descriptor(*m, pos).tipo);
        return types;
    }
    ADD_FAILURE() << "no such module";
    return {};
}

// The notice of a read that left objects out, as the user reads it.
std::string LeftOutNotice(int32_t count, const std::string& modules) {
    return "Il documento contiene oggetti danneggiati o non leggibili, che sono stati tralasciati.\n"
           "Oggetti tralasciati: " +
           std::to_string(count) + "\nModuli: " + modules;
}

struct DocumentLoadChecks : ::testing::Test {
    DocumentLoadChecks() { CreateDocumento(read); }
    ~DocumentLoadChecks() override { TerminateDocumento(read); }
    Documento d;
    RecordDocumento read{};
};

// Adds a sound point behind what the drawing holds, saves the document and reads it into a new one:
// a damaged object is left out with the one notice that counts it, and the drawing keeps the point;
// a sound document reads whole without a message. Neither meets the fatal path.
void ExpectLeftOutWhenDamaged(Documento& document, int32_t kind, bool damaged) {
    Oggetto point(kTipoPunto);
    document.Insert(*document.drawing, point.o);
    RecordDocumento target{};
    CreateDocumento(target);
    testsupport::FatalErrorRecorder fatal;
    MessageRecorder messages;
    EXPECT_EQ(SaveAndRead(document.doc, target), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    const std::vector<std::string> notices =
        damaged ? std::vector<std::string>{LeftOutNotice(1, "Disegno (1)")} : std::vector<std::string>{};
    EXPECT_EQ(messages.texts(), notices);
    const std::vector<int32_t> kept =
        damaged ? std::vector<int32_t>{kTipoPunto} : std::vector<int32_t>{kind, kTipoPunto};
    EXPECT_EQ(Types(target, kModuloDisegno, u"Disegno"), kept);
    TerminateDocumento(target);
}

TEST_F(DocumentLoadChecks, OneSidedTieFailsTheReadWithTheBrokenTiesMessage) {
    RecordModulo& m = *d.drawing;
    Oggetto a(kTipoPunto);
    Oggetto b(kTipoPunto);
    const int32_t codeA = d.Insert(m, a.o);
    d.Insert(m, b.o);
    SetTies(m, codeA, {b.o.codice});
    MessageRecorder messages;
    EXPECT_EQ(SaveAndRead(d.doc, read), 1);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("Tie"), std::string::npos);
}

TEST_F(DocumentLoadChecks, WrongModuleCounterIsRepairedWithANotice) {
    ModuleElement(d.doc, *d.block).counter = 5; // nothing places the block
    MessageRecorder messages;
    EXPECT_EQ(SaveAndRead(d.doc, read), 0);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("contatore del modulo"), std::string::npos);
    EXPECT_NE(messages.texts()[0].find("Blocco"), std::string::npos);
    Box* blocks = nullptr;
    GetPointerBoxModuli(read, kModuloBlocco, blocks);
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(reinterpret_cast<ElementModulo*>(blocks->elements)[0].counter, 0);
}

TEST_F(DocumentLoadChecks, ObjectThatDoesNotExpandIsLeftOutWithoutFatalError) {
    RecordModulo& m = *d.drawing;
    // A stored object whose packed data is not an object of its type (a damaged file), ahead of a
    // sound point.
    Oggetto point(kTipoPunto);
    d.Insert(m, point.o);
    std::vector<uint8_t> data(80, 0x5A);
    std::fill(data.begin(), data.begin() + 56, 0);
    int32_t element[8] = {0, 80, point.o.codice + 1, kTipoRetta, 0, 0, 0, 0};
    BoxElementIns(m.oggetti, 1, element, data.data());
    testsupport::FatalErrorRecorder fatal;
    MessageRecorder messages;
    EXPECT_EQ(SaveAndRead(d.doc, read), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{LeftOutNotice(1, "Disegno (1)")});
    EXPECT_EQ(Types(read, kModuloDisegno, u"Disegno"), std::vector<int32_t>{kTipoPunto});
}

// A dimension saved without points whose stored point count was then damaged: the file holds no
// points for the count, so the dimension is left out with the notice, never read for drawing.
TEST_F(DocumentLoadChecks, DimensionCountingPointsItDoesNotHoldIsLeftOutWithoutFatalError) {
    for (const int32_t count : {1, 256, -1}) {
        SCOPED_TRACE(count);
        Documento doc;
        Oggetto dimension(kTipoQuota);
        dimension.o.fissa[120] = 10; // the kind byte of a linear dimension
        const int32_t code = doc.Insert(*doc.drawing, dimension.o);
        const int32_t pos = BoxElementFind(doc.drawing->oggetti, code);
        PutInt(BoxElementData(doc.drawing->oggetti, pos) + kDimTestaOggetto + kOffQuotaNumElementi, count);
        ExpectLeftOutWhenDamaged(doc, kTipoQuota, true);
    }
}

// Objects whose stored counts or values are not what the program writes: each is left out on
// reading with the one notice and the rest of its module reads, where before it read, and drawing
// or editing the object ended the program (a polyline's list through "AccessElemPL") or set pixels
// anywhere (an arc turning by an angle that is not a number). The same objects undamaged read
// without a message.
TEST_F(DocumentLoadChecks, ObjectNotHoldingWhatItsKindStoresIsLeftOutWithoutFatalError) {
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    static constexpr double inf = std::numeric_limits<double>::infinity();
    const auto polyline = [](OggettoEspanso& o) {
        for (int32_t i = 0; i < 3; ++i) {
            int32_t head[2] = {i == 1 ? kElementoArco : kElementoSegmento, 0};
            const double body[6] = {1, 2, 0, 3, 1, 0};
            int32_t pos = 0;
            AccessElemPL(o, pos, head, const_cast<double*>(body), 12);
        }
    };
    // A triangle: three vertices, one face of three vertex numbers.
    const auto surface = [](OggettoEspanso& o) {
        const double vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const int32_t faces[4] = {3, 1, 2, 3};
        const int32_t size = static_cast<int32_t>(sizeof vertices + sizeof faces);
        Reallocate(o.variabile, size);
        o.dimVariabile = size;
        std::memcpy(o.variabile, vertices, sizeof vertices);
        std::memcpy(o.variabile + sizeof vertices, faces, sizeof faces);
        PutInt(o.fissa + kOffSuperficieNumVertici, 3);
        PutInt(o.fissa + kOffSuperficieNumFacce, 1);
        PutInt(o.fissa + kOffSuperficieDimVariabile, size);
    };
    // A fill bounded by a circle and by a polyline without elements, held in the fill.
    const auto fill = [](OggettoEspanso& o) {
        uint8_t circle[112] = {}, polyline[112] = {};
        for (uint8_t* frame : {circle, polyline})
            for (int32_t i = 0; i < 9; i += 4)
                PutReal(frame + kOffMatrice + 8 * i, 1.0);
        PutReal(circle + 96, 2.0);
        int32_t position = 0;
        int32_t head[2] = {kTipoCerchio, 112};
        AccessElemFI(o, position, head, circle, 12);
        head[0] = kTipoPolilinea;
        AccessElemFI(o, position, head, polyline, 12);
    };
    // A linear dimension of two points.
    const auto dimension = [](OggettoEspanso& o) {
        o.fissa[120] = 10; // its kind byte
        for (const double x : {0.0, 3.0}) {
            uint8_t head[kDimTestaElementoQuota] = {};
            uint8_t point[kDimCorpoElementoQuota] = {};
            PutReal(point, x);
            int32_t position = 0;
            AccessElemQU(o, position, head, point, kAccessoAggiungi);
        }
    };
    const auto dimensionBody = [](OggettoEspanso& o, int32_t i) {
        return o.variabile + 2 * kDimTestaElementoQuota + kDimCorpoElementoQuota * i;
    };
    // The body of a fill's boundary i (0-based) of 112 bytes.
    const auto boundary = [](OggettoEspanso& o, int32_t i) {
        return o.variabile + 2 * kDimTestaElementoFI + 112 * i;
    };
    const auto element = [](OggettoEspanso& o, int32_t i) { return o.variabile + kDimTestaElementoPL * i; };
    const auto body = [](OggettoEspanso& o) { return o.variabile + 3 * kDimTestaElementoPL; };
    const struct Case {
        const char* name;
        int32_t kind;
        std::function<void(OggettoEspanso&)> make, damage;
    } cases[] = {
        {"polyline counting an element more than it holds", kTipoPolilinea, polyline,
         [](OggettoEspanso& o) { PutInt(o.fissa + kOffPolilineaNumElementi, 4); }},
        {"polyline counting an element less than it holds", kTipoPolilinea, polyline,
         [](OggettoEspanso& o) { PutInt(o.fissa + kOffPolilineaNumElementi, 2); }},
        {"polyline counting elements it does not hold", kTipoPolilinea, polyline,
         [](OggettoEspanso& o) { PutInt(o.fissa + kOffPolilineaNumElementi, -1); }},
        {"polyline with bytes in use that its elements do not fill", kTipoPolilinea, polyline,
         [](OggettoEspanso& o) {
             PutInt(o.fissa + kOffPolilineaDimVariabile, GetInt(o.fissa, kOffPolilineaDimVariabile) - 8);
         }},
        {"polyline element of no kind", kTipoPolilinea, polyline,
         [&](OggettoEspanso& o) { PutInt(element(o, 0), 7); }},
        {"polyline arc with the body of a segment", kTipoPolilinea, polyline,
         [&](OggettoEspanso& o) { PutInt(element(o, 0), kElementoArco); }},
        {"polyline element whose point is not a number", kTipoPolilinea, polyline,
         [&](OggettoEspanso& o) { PutReal(body(o) + 8, nan); }},
        {"arc starting at an angle that is not a number", kTipoArcoCerchio,
         [](OggettoEspanso& o) { PutReal(o.fissa + 96, 5), PutReal(o.fissa + 112, 1); },
         [](OggettoEspanso& o) { PutReal(o.fissa + 104, nan); }},
        {"arc sweeping without end", kTipoArcoCerchio,
         [](OggettoEspanso& o) { PutReal(o.fissa + 96, 5), PutReal(o.fissa + 112, 1); },
         [](OggettoEspanso& o) { PutReal(o.fissa + 112, inf); }},
        {"line placed at a point that is not a number", kTipoRetta, [](OggettoEspanso&) {},
         [](OggettoEspanso& o) { PutReal(o.fissa + kOffOrigine + 8, nan); }},
        {"circle turned by a matrix without end", kTipoCerchio,
         [](OggettoEspanso& o) { PutReal(o.fissa + 96, 5); },
         [](OggettoEspanso& o) { PutReal(o.fissa + kOffMatrice, -inf); }},
        {"surface face naming a vertex it does not hold", kTipoSuperficie, surface,
         [](OggettoEspanso& o) { PutInt(o.variabile + 72 + 12, 4); }},
        {"surface face naming no vertex", kTipoSuperficie, surface,
         [](OggettoEspanso& o) { PutInt(o.variabile + 72 + 4, 0); }},
        {"surface counting more vertices than its bytes hold", kTipoSuperficie, surface,
         [](OggettoEspanso& o) { PutInt(o.fissa + kOffSuperficieNumVertici, 4); }},
        {"surface face counting more vertex numbers than its bytes hold", kTipoSuperficie, surface,
         [](OggettoEspanso& o) { PutInt(o.variabile + 72, 4); }},
        {"surface vertex that is not a number", kTipoSuperficie, surface,
         [](OggettoEspanso& o) { PutReal(o.variabile + 8, nan); }},
        {"fill boundary of a kind that bounds no fill", kTipoRiempimento, fill,
         [](OggettoEspanso& o) { PutInt(o.variabile, kTipoRetta); }},
        {"fill boundary of no kind", kTipoRiempimento, fill,
         [](OggettoEspanso& o) { PutInt(o.variabile + 8, 7); }},
        {"fill's polyline boundary counting an element it does not hold", kTipoRiempimento, fill,
         [&](OggettoEspanso& o) { PutInt(boundary(o, 1) + kOffPolilineaNumElementi, 1); }},
        {"dimension of a kind no dimension has", kTipoQuota, dimension,
         [](OggettoEspanso& o) { o.fissa[120] = 11; }},
        {"dimension of no kind", kTipoQuota, dimension, [](OggettoEspanso& o) { o.fissa[120] = 0; }},
        {"dimension point that is not a number", kTipoQuota, dimension,
         [&](OggettoEspanso& o) { PutReal(dimensionBody(o, 1) + 8, nan); }},
        {"dimension text angle without end", kTipoQuota, dimension,
         [&](OggettoEspanso& o) { PutReal(dimensionBody(o, 0) + 32, inf); }},
        {"dimension style multiplier that is not a number", kTipoQuota, dimension,
         [](OggettoEspanso& o) { PutReal(o.fissa + 104, nan); }},
        {"fill counting a boundary its list does not hold", kTipoRiempimento, [](OggettoEspanso&) {},
         [](OggettoEspanso& o) { PutInt(o.fissa + kOffRiempimentoNumBordi, 1); }},
    };
    for (const Case& c : cases) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (damaged ? "" : ", undamaged"));
            Documento doc;
            Oggetto o(c.kind);
            SetFrame(o.o, 1, 2, 0);
            c.make(o.o);
            if (damaged) c.damage(o.o);
            damaged ? doc.InsertDamaged(*doc.drawing, o.o) : doc.Insert(*doc.drawing, o.o);
            ExpectLeftOutWhenDamaged(doc, c.kind, damaged);
        }
    }
}

// A parametric object takes its values from the variables its parameters name when it is drawn:
// one naming a variable its module does not hold is left out on reading, where before it read and
// its drawing ended the program ("ParametriOggetto_Par_1"); one naming its module's variable reads.
TEST_F(DocumentLoadChecks, ParameterNamingAVariableItsModuleDoesNotHoldIsLeftOut) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a variable the module does not hold" : "the module's variable");
        Documento doc;
        const int32_t variable = doc.AddVariable(*doc.drawing, u"L");
        Oggetto line(kTipoRetta);
        SetFrame(line.o, 1, 2, 0);
        SetParameters(line.o, {0, 0, 0, damaged ? variable + 1 : variable, 0, 0});
        damaged ? doc.InsertDamaged(*doc.drawing, line.o) : doc.Insert(*doc.drawing, line.o);
        ExpectLeftOutWhenDamaged(doc, kTipoRetta, damaged);
    }
}

// An instance or module fill whose module the file does not hold (a module frame lost) is left out;
// the drawing's other objects read.
TEST_F(DocumentLoadChecks, ObjectPlacingAModuleMissingFromTheFileIsLeftOutWithoutFatalError) {
    struct Case {
        const char* name;
        bool fill;
    };
    for (const Case& c : {Case{"instance", false}, Case{"module fill", true}}) {
        Documento doc;
        Oggetto placing(c.fill ? kTipoRiempimento : kTipoModulo);
        if (c.fill)
            SetModuleFill(placing.o, kModuloBlocco, doc.block->codice);
        else
            SetInstance(placing.o, kModuloBlocco, doc.block->codice);
        doc.Insert(*doc.drawing, placing.o);
        Oggetto point(kTipoPunto);
        doc.Insert(*doc.drawing, point.o);
        filetest::TempFile file;
        CodiciFile1 header;
        GetCodiciFile1(header, kFileDocumento);
        WriteFile(file.handle(), 1, &header, kSizeCodiciFile1);
        WriteDocumento(file.handle(), doc.doc);
        CloseCodiciFile1(file.handle());
        file.Set(WithoutModule(file.Bytes(), kModuloBlocco, doc.block->codice));

        RecordDocumento target{};
        CreateDocumento(target);
        testsupport::FatalErrorRecorder fatal;
        MessageRecorder messages;
        int32_t result = 0;
        ReadDocumento(file.handle(), target, result);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_TRUE(fatal.empty()) << c.name << " " << fatal.last();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{LeftOutNotice(1, "Disegno (1)")}) << c.name;
        EXPECT_EQ(Types(target, kModuloDisegno, u"Disegno"), std::vector<int32_t>{kTipoPunto}) << c.name;
        TerminateDocumento(target);
    }
}

// Objects tied to one that is left out lose their tie to it, as deleting it would take it, so the
// tie check passes and they read; the notice counts the objects left out in every module once,
// without the counter notices that the objects left out would otherwise cause.
TEST_F(DocumentLoadChecks, ObjectsLeftOutInSeveralModulesLeaveTheirPartnersUntiedAndOneNotice) {
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    RecordModulo& m = *d.drawing;
    Oggetto a(kTipoPunto), b(kTipoRetta), c(kTipoPunto), e(kTipoRetta), f(kTipoRetta);
    const int32_t codeA = d.Insert(m, a.o);
    const int32_t codeB = d.Insert(m, b.o);
    const int32_t codeC = d.Insert(m, c.o);
    const int32_t codeE = d.Insert(m, e.o);
    SetTies(m, codeA, {codeB, codeC});
    SetTies(m, codeB, {codeA});
    SetTies(m, codeC, {codeA});
    d.Insert(*d.block, f.o);
    // The line tied to the first point, the other line and the block's line damaged on file.
    for (const auto& [module, code] :
         {std::pair{&m, codeB}, std::pair{&m, codeE}, std::pair{d.block, f.o.codice}}) {
        const int32_t pos = BoxElementFind(module->oggetti, code);
        PutReal(BoxElementData(module->oggetti, pos) + kDimTestaOggetto + kOffOrigine, nan);
    }
    testsupport::FatalErrorRecorder fatal;
    MessageRecorder messages;
    EXPECT_EQ(SaveAndRead(d.doc, read), 0);
    EXPECT_TRUE(fatal.empty()) << fatal.last();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{LeftOutNotice(3, "Disegno (2), Blocco (1)")});
    EXPECT_EQ(Types(read, kModuloDisegno, u"Disegno"), (std::vector<int32_t>{kTipoPunto, kTipoPunto}));
    EXPECT_TRUE(Types(read, kModuloBlocco, u"Blocco").empty());
    // The first point keeps its tie to the second point only, and the second its tie back.
    RecordModulo* drawing = nullptr;
    GetPointerModulo(read, kModuloDisegno, m.codice, drawing);
    ASSERT_NE(drawing, nullptr);
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggetto(o, BoxElementData(drawing->oggetti, 1), Descriptor(*drawing, 1));
    ASSERT_EQ(o.numLegami, 1);
    EXPECT_EQ(LegameOggetto(o, 1).codice, codeC);
    EspandiOggetto(o, BoxElementData(drawing->oggetti, 2), Descriptor(*drawing, 2));
    ASSERT_EQ(o.numLegami, 1);
    EXPECT_EQ(LegameOggetto(o, 1).codice, codeA);
    TerminateOggetto(o);
}

TEST_F(DocumentLoadChecks, SoundDocumentReadsWithoutMessages) {
    RecordModulo& m = *d.drawing;
    Oggetto a(kTipoPunto);
    Oggetto b(kTipoPunto);
    const int32_t codeA = d.Insert(m, a.o);
    const int32_t codeB = d.Insert(m, b.o);
    SetTies(m, codeA, {codeB});
    SetTies(m, codeB, {codeA});
    MessageRecorder messages;
    EXPECT_EQ(SaveAndRead(d.doc, read), 0);
    EXPECT_TRUE(messages.texts().empty());
}

} // namespace

} // namespace document_load_checks_test
