// Writes the sample documents kept under testdata/ (the seeds of the document fuzzers and the
// document entries of the program) with the program's own writer: the program is started as it
// starts (its procedure language included, which stores the procedure trees), each document is
// built in the engine and written by the routine that saves, copies to the clipboard and saves a
// template, with the file kind of its use.
//
//   make_sample_documents <testdata folder>
//
// scripts/make-sample-documents builds and runs it. A sample that the program would not open
// whole is a fault of this generator or of the program, which the sample documents' test shows.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/app/document_file.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/templates.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "cad/engine/render/dimension_extents.h"
#include "platform/core/file.h"

namespace {

using gif_test::Make;
using gif_test::Origin;
using gif_test::Put;
using gif_test::PutI;

// An engine document of its own, released with it.
class Document {
  public:
    Document() : record_(std::make_unique<RecordDocumento>()) { CreateDocumento(*record_); }
    ~Document() { TerminateDocumento(*record_); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    RecordDocumento& operator*() { return *record_; }

    RecordModulo& Module(int32_t kind, const std::u16string& name) {
        RecordModulo* module = nullptr;
        InsertNewModulo(*record_, module, kind, name.c_str());
        if (!module) throw std::runtime_error("no module");
        return *module;
    }
    // Stores the object at the end of the module and releases its working record.
    void Add(RecordModulo& module, OggettoEspanso& o) {
        if (!AccessMDOgg(*record_, module, o, module.oggetti.count + 1, kAccessoInserisci, 0, 0))
            throw std::runtime_error("object refused");
        TerminateOggetto(o);
    }
    // Puts the object, packed, at the end of the module's list as a damaged copy holds it: the
    // object list would refuse it.
    void AddDamaged(RecordModulo& module, OggettoEspanso& o) {
        accesstest::InsertDamaged(module, o);
        TerminateOggetto(o);
    }

  private:
    std::unique_ptr<RecordDocumento> record_;
};

OggettoEspanso Line(double x, double y, double length) {
    OggettoEspanso o = Make(kTipoRetta);
    Origin(o, x, y, 0);
    Put(o, 96, length);
    return o;
}

OggettoEspanso Instance(const RecordModulo& shown, double x, double y, double scale, bool mirrored = false,
                        double angle = 0) {
    OggettoEspanso o = Make(kTipoModulo);
    gif_test::Frame(o, gif_test::Rotation(0, 0, angle));
    Origin(o, x, y, 0);
    for (int32_t axis = 0; axis < 3; ++axis)
        Put(o, kOffModuloScala + 8 * axis, scale);
    PutI(o, kOffModuloTipo, shown.tipo);
    PutI(o, kOffModuloCodice, shown.codice);
    if (mirrored) o.fissa[128] = kModoSpecchiato;
    return o;
}

// A block "Porta" of a few objects, and a drawing "Pianta" that places it.
struct Pair {
    RecordModulo* drawing;
    RecordModulo* block;
};
Pair DrawingWithBlock(Document& document) {
    RecordModulo& block = document.Module(kModuloBlocco, u"Porta");
    for (double x : {0.0, 1.0}) {
        OggettoEspanso line = Line(x, 0, 2);
        document.Add(block, line);
    }
    RecordModulo& drawing = document.Module(kModuloDisegno, u"Pianta");
    OggettoEspanso line = Line(0, 0, 5);
    document.Add(drawing, line);
    OggettoEspanso instance = Instance(block, 3, 1, 1);
    document.Add(drawing, instance);
    return {&drawing, &block};
}

// A module of every kind, named as the entry fuzzer's target names its own ("Modulo"), a line in
// the drawing and the block and an instance of the block.
void ModulesAndInstance(Document& document) {
    RecordModulo& block = document.Module(kModuloBlocco, u"Modulo");
    OggettoEspanso blockLine = Line(0, 0, 1);
    document.Add(block, blockLine);
    RecordModulo& drawing = document.Module(kModuloDisegno, u"Modulo");
    OggettoEspanso line = Line(1, 2, 3);
    document.Add(drawing, line);
    OggettoEspanso instance = Instance(block, 2, 2, 1.5);
    document.Add(drawing, instance);
    document.Module(kModuloProcesso, u"Modulo");
    document.Module(kModuloProcedura, u"Modulo");
}

// One object of every storable type in a drawing, its module instance placing a block.
void EveryKind(Document& document) {
    const Pair pair = DrawingWithBlock(document);
    for (OggettoEspanso& o : gif_test::EveryKind()) {
        if (o.tipo == kTipoModulo) {
            PutI(o, kOffModuloTipo, pair.block->tipo);
            PutI(o, kOffModuloCodice, pair.block->codice);
        }
        document.Add(*pair.drawing, o);
    }
}

// Lines, arcs, circles and polylines with own line styles: continuous and each dashed form, thin
// (no width) and thick.
void LineStyles(Document& document) {
    RecordModulo& drawing = document.Module(kModuloDisegno, u"Linee");
    const double widths[] = {0, 0.05, 0.5};
    int32_t row = 0;
    for (uint8_t form = 1; form <= 5; ++form)
        for (const double width : widths) {
            RecordStileLinea style{};
            style.TY = form;
            style.sp = width;
            style.lc = 1;
            style.P[0] = 100, style.P[1] = 40, style.P[2] = 30, style.P[3] = 30;
            int32_t column = 0;
            for (const int32_t type : {kTipoRetta, kTipoArcoCerchio, kTipoCerchio, kTipoPolilinea}) {
                OggettoEspanso o = Make(type);
                Origin(o, 4.0 * column++, 3.0 * row, 0);
                std::memcpy(o.fissa + LayoutTipoOggetto(type)->slot[kIndiceLinea], &style, sizeof style);
                if (type == kTipoPolilinea) {
                    gif_test::AddElement(o, kElementoSegmento, {1, 0, 0});
                    gif_test::AddElement(o, kElementoArco, {1.5, 0.5, 0, 1, 1, 0});
                    o.numReali = 4;
                    std::fill(o.reali, o.reali + 4, width);
                } else {
                    Put(o, 96, 1.5);
                    if (type == kTipoArcoCerchio) {
                        Put(o, 104, 0.3);
                        Put(o, 112, 2.5);
                    }
                }
                document.Add(drawing, o);
            }
            ++row;
        }
}

// Fills bounded by their own circle and square: solid, hatched, one region of two boundaries,
// and filled with a block.
void Fills(Document& document) {
    const Pair pair = DrawingWithBlock(document);
    const auto fill = [&](uint8_t mode, double x, const std::function<void(OggettoEspanso&)>& more) {
        OggettoEspanso o = Make(kTipoRiempimento);
        Put(o, kOffRiempimentoScala, 1.0);
        o.fissa[kOffRiempimentoModo] = mode;
        uint8_t circle[112] = {};
        const MatriceRotazione identity = gif_test::Rotation(0, 0, 0);
        std::memcpy(circle + kOffMatrice, identity.m, 72);
        const double radius = 1.5;
        std::memcpy(circle, &x, 8);
        std::memcpy(circle + 96, &radius, 8);
        int32_t header[2] = {kTipoCerchio, 112};
        int32_t position = 0;
        AccessElemFI(o, position, header, circle, 12);
        uint8_t square[112] = {};
        std::memcpy(square + kOffMatrice, identity.m, 72);
        const double corner[2] = {x - 0.5, -0.5}, side[2] = {1, 1};
        std::memcpy(square, corner, 16);
        std::memcpy(square + 96, side, 16);
        header[0] = kTipoRettangolo;
        AccessElemFI(o, position, header, square, 12);
        more(o);
        document.Add(*pair.drawing, o);
    };
    fill(1, 0, [](OggettoEspanso&) {});
    fill(2, 4, [](OggettoEspanso& o) {
        RecordStileTratteggio style;
        InitStileTratteggio(style);
        style.dm = 0.5;
        style.maschera = 3;
        for (int family = 0; family < 2; ++family) {
            FamigliaTratteggio& lines = style.LF[family];
            lines.TY = static_cast<uint8_t>(1 + family);
            lines.NI = 1;
            lines.NL = 1;
            lines.fc = 1;
            lines.py = 0.2 * (family + 1);
            lines.xy = family;
        }
        std::memcpy(o.fissa + LayoutTipoOggetto(kTipoRiempimento)->slot[kIndiceRiempimento], &style,
                    sizeof style);
    });
    fill(1, 8, [](OggettoEspanso& o) { o.fissa[kOffRiempimentoBordo] |= kRiempimentoUnaRegione; });
    fill(3, 12, [&](OggettoEspanso& o) {
        PutI(o, kOffRiempimentoModulo, pair.block->tipo);
        PutI(o, kOffRiempimentoModulo + 4, pair.block->codice);
    });
}

// Blocks placed inside blocks, scaled, turned and mirrored.
void BlockInstances(Document& document) {
    const Pair pair = DrawingWithBlock(document);
    RecordModulo& outer = document.Module(kModuloBlocco, u"Facciata");
    for (int i = 0; i < 3; ++i) {
        OggettoEspanso inner = Instance(*pair.block, 3.0 * i, 0, 0.5 + 0.5 * i, i == 1, 0.4 * i);
        document.Add(outer, inner);
    }
    for (int i = 0; i < 4; ++i) {
        OggettoEspanso o = Instance(outer, 0, 5.0 * i, 1 + i, i % 2 == 1, 0.3 * i);
        document.Add(*pair.drawing, o);
    }
}

// Documents a damaged copy may leave, written whole by the program's writer (the header's length
// and check code right), so that the program reads them up to the damaged object, which it must
// refuse with the file. A drawing with a block, as the others, and one damaged object in it.
//
// A thin arc sweeping without end: its first point is a number, the others are not.
void DamagedArcSweep(Document& document) {
    const Pair pair = DrawingWithBlock(document);
    OggettoEspanso o = Make(kTipoArcoCerchio);
    RecordStileLinea thin{};
    thin.TY = 1;
    thin.lc = 1;
    std::memcpy(o.fissa + LayoutTipoOggetto(kTipoArcoCerchio)->slot[kIndiceLinea], &thin, sizeof thin);
    Origin(o, 2, 2, 0);
    Put(o, 96, 1.5);
    Put(o, 104, 0.3);
    Put(o, 112, std::numeric_limits<double>::infinity());
    document.AddDamaged(*pair.drawing, o);
}

// A linear dimension of three points, as Inserisci > Quota makes one, with a dimension style of
// its own: text and numbers as a user sets them.
void LinearDimension(Document& document) {
    const Pair pair = DrawingWithBlock(document);
    OggettoEspanso o = Make(kTipoQuota);
    Origin(o, 1, 1, 0);
    Put(o, kOffQuotaDistanza, 4);
    Put(o, kOffQuotaScalaStile, 1);
    o.fissa[kOffQuotaTipo] = kQuotaLineare;
    RecordStileQuota style;
    InitStileQuota(style);
    style.dm = 1;
    InitStileTesto(style.ST);
    style.ST.hc = 0.25;
    const std::u16string font = u"Liberation Sans";
    std::memset(style.ST.NF, 0, sizeof style.ST.NF);
    std::memcpy(style.ST.NF, font.data(), 2 * font.size());
    style.ST.NN = static_cast<int8_t>(font.size());
    style.UL.ms = 1, style.UL.FM = 1, style.UL.ND = 2;
    style.UA.ms = 1, style.UA.CU = 1, style.UA.ND = 4;
    std::memcpy(o.fissa + LayoutTipoOggetto(kTipoQuota)->slot[kIndiceQuota], &style, sizeof style);
    for (const double x : {0.0, 1.5, 4.0}) {
        uint8_t head[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        const double y = -1;
        std::memcpy(body, &x, 8);
        std::memcpy(body + 8, &y, 8);
        int32_t position = 0;
        AccessElemQU(o, position, head, body, kAccessoAggiungi);
    }
    document.Add(*pair.drawing, o);
}

// The packed data of the first object of the kind in the document's drawings, as saved.
uint8_t* StoredObjectOfKind(Document& document, int32_t kind) {
    Box* drawings = nullptr;
    GetPointerBoxModuli(*document, kModuloDisegno, drawings);
    for (int32_t m = 1; drawings && m <= drawings->count; ++m) {
        ElementModulo element{};
        std::memcpy(&element, BoxElementAt(*drawings, m), sizeof element);
        const Box& objects = element.modulo->oggetti;
        for (int32_t p = 1; p <= objects.count; ++p) {
            DescrittoreOggetto d{};
            std::memcpy(&d, BoxElementAt(objects, p), sizeof d);
            if (d.tipo == kind) return BoxElementData(objects, p);
        }
    }
    throw std::runtime_error("no object of the kind to damage");
}

// The kind byte of the first dimension of the document's drawings made 11, a kind no dimension
// has, as one damaged byte of a saved document leaves it.
void DimensionKindEleven(Document& document) {
    StoredObjectOfKind(document, kTipoQuota)[kDimTestaOggetto + kOffQuotaTipo] = kQuotaLineare + 1;
}

// A parametric polyline of two elements, whose count CountsThreeElements makes three: its count
// and its stored elements then disagree, and its parameters are taken element by element when it
// is drawn. The drawing's real variable "L" gives the first element's first parameter.
void ParametricPolyline(Document& document) {
    const Pair pair = DrawingWithBlock(document);
    VoceVariabile variable{};
    variable.tipo = kVariabileReale;
    variable.lunghezza = 8;
    const double value = 1;
    ElementoNomeVariabile name{0, 2};
    AccessEditVar(*document, *pair.drawing, variable, &value, name, u"L", kAccessoAggiungi);
    // The drawing's current values, which copying its parametric objects reads, as a window has them.
    RicostruisciValoriCorrenti(*pair.drawing);
    OggettoEspanso o = Make(kTipoPolilinea);
    Origin(o, 1, 1, 0);
    gif_test::AddElement(o, kElementoSegmento, {1, 0, 0});
    gif_test::AddElement(o, kElementoArco, {1.5, 0.5, 0, 1, 1, 0});
    // The placement's six entries, the segment's three and the arc's six.
    const int32_t entries = 6 + 3 + 6;
    Reallocate(o.parametri, entries * kDimParametro);
    o.dimParametri = entries * kDimParametro;
    std::fill(o.parametri, o.parametri + 3 * entries, 0);
    o.parametri[3 * 6] = variable.codice;
    o.numParametri = entries;
    document.Add(*pair.drawing, o);
}

// The stored count of the first polyline of the document's drawings made three, as a damaged
// copy may leave it: the packed data keeps the fixed part's count where the object stores it.
void CountsThreeElements(Document& document) {
    const int32_t three = 3;
    std::memcpy(StoredObjectOfKind(document, kTipoPolilinea) + kDimTestaOggetto + kOffPolilineaNumElementi,
                &three, 4);
}

struct Sample {
    const char* path; // under testdata/
    int32_t kind;     // the file kind its use reads
    void (*build)(Document&);
    void (*damage)(Document&) = nullptr; // of the document written, once it is made
};

const Sample kSamples[] = {
    {"database/files/fuzz/seed_modules_and_instance.grc", kFileDocumento, &ModulesAndInstance},
    {"database/files/fuzz/seed_all_kinds.grc", kFileDocumento, &EveryKind},
    {"app/document-entries/import.grc", kFileDocumento, &ModulesAndInstance},
    {"app/document-entries/clipboard.grc", kFileAppunti, &EveryKind},
    {"app/document-entries/template.grc", kFileTemplateDocumento, &ModulesAndInstance},
    {"render/fuzz-repaint/seed_every_kind.grc", kFileDocumento, &EveryKind},
    {"render/fuzz-repaint/seed_line_styles.grc", kFileDocumento, &LineStyles},
    {"render/fuzz-repaint/seed_fills.grc", kFileDocumento, &Fills},
    {"render/fuzz-repaint/seed_block_instances.grc", kFileDocumento, &BlockInstances},
    {"render/fuzz-repaint/damaged_arc_sweep_without_end.grc", kFileDocumento, &DamagedArcSweep},
    {"render/fuzz-repaint/damaged_polyline_count_and_elements.grc", kFileDocumento, &ParametricPolyline,
     &CountsThreeElements},
    {"app/document-entries/damaged_clipboard_polyline_count.grc", kFileAppunti, &ParametricPolyline,
     &CountsThreeElements},
    {"render/fuzz-repaint/seed_dimension.grc", kFileDocumento, &LinearDimension},
    {"render/fuzz-repaint/damaged_dimension_kind.grc", kFileDocumento, &LinearDimension,
     &DimensionKindEleven},
};

// Copies every object of the document's first drawing, about the origin, into the clipboard
// document as Edita > Copia does.
void CopyFirstDrawing(Document& document, Document& clipboard) {
    Box* drawings = nullptr;
    GetPointerBoxModuli(*document, kModuloDisegno, drawings);
    if (!drawings || drawings->count < 1) throw std::runtime_error("no drawing to copy");
    ElementModulo element{};
    std::memcpy(&element, BoxElementAt(*drawings, 1), sizeof element);
    RecordModulo& drawing = *element.modulo;
    std::vector<int32_t> codes;
    for (int32_t position = 1; position <= drawing.oggetti.count; ++position) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(drawing, position, o);
        codes.push_back(o.codice);
        TerminateOggetto(o);
    }
    const double base[3] = {0, 0, 0};
    CreaDocumentoClipboard(*clipboard, *document, drawing, codes.data(), static_cast<int32_t>(codes.size()),
                           base);
}

// Writes the document as the program writes a file of the kind: a document and a template with
// the open document's printer and window placements (a template holds the document's model), the
// clipboard document (a copy of the first drawing's objects) without them.
bool Write(const std::string& path, int32_t kind, Document& document, const DocumentFileData* data,
           void (*damage)(Document&)) {
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(path, platform::OpenMode::Create, true, error);
    if (file == platform::kInvalidFile) return false;
    bool written = true;
    try {
        if (kind == kFileTemplateDocumento) {
            Document model;
            CreateModelloDocumento(*document, *model);
            WriteDocumentFile(file, data, *model, kind);
        } else if (kind == kFileAppunti) {
            Document clipboard;
            CopyFirstDrawing(document, clipboard);
            if (damage) damage(clipboard);
            WriteDocumentFile(file, nullptr, *clipboard, kind);
        } else {
            if (damage) damage(document);
            WriteDocumentFile(file, data, *document, kind);
        }
    } catch (const CArchiveException&) {
        written = false;
    }
    platform::CloseFile(file);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_documents <testdata folder>\n");
        return 2;
    }
    const std::string testdata = argv[1];
    int programArgc = 1;
    QApplication application(programArgc, argv);
    apptest::RunningApp run;
    if (!run.started() || !run.app().m_pCurrentDoc) return 3;
    for (const Sample& sample : kSamples) {
        const std::string path = testdata + "/" + sample.path;
        Document document;
        sample.build(document);
        if (!Write(path, sample.kind, document, run.app().m_pCurrentDoc, sample.damage)) {
            std::fprintf(stderr, "make_sample_documents: %s not written\n", path.c_str());
            return 4;
        }
        std::printf("%s\n", sample.path);
    }
    return 0;
}
