// Edita > Incolla of what a copy brings besides plain objects, in the running program: a drawing's
// line and block instance pasted into another drawing, into the same drawing, into a drawing of a
// new document and into blocks (refused only where the block would come to contain itself); and a
// clipboard document that names no copied module, which is refused with a message and leaves the
// drawing as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWizard>
#include <string>
#include <vector>

#include "cad/app/drawing_clipboard.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/shell/temp_folder.h"
#include "cad/views/cad_view.h"
#include "platform/core/message_box.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/fatal_recorder.h"

namespace edit_paste_modules_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdCopy = 57634;  // Edita > Copia
constexpr UINT kCmdPaste = 57637; // Edita > Incolla

// Records every message box; a question whether to save the changes is answered No, any other
// box with its OK.
class Messages {
  public:
    Messages() { previous_ = platform::SetMessageBoxHandler(&Record); }
    ~Messages() {
        platform::SetMessageBoxHandler(previous_);
        Texts().clear();
    }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }

  private:
    static int32_t Record(const platform::MessageBoxRequest& request) {
        Texts().emplace_back(request.text);
        return request.buttons == platform::MessageButtons::YesNoCancel ? platform::kMessageNo
                                                                        : platform::kMessageOk;
    }
    platform::MessageBoxHandler previous_ = nullptr;
};

// Finishes the names' wizard of a paste as it comes, whenever one shows while alive.
class WizardFinisher {
  public:
    WizardFinisher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* wizard = dynamic_cast<QWizard*>(QApplication::activeModalWidget());
            if (!wizard || !wizard->isVisible()) return;
            // Through its pages with "Avanti" to the last one, then "Fine".
            QAbstractButton* finish = wizard->button(QWizard::FinishButton);
            if (!finish->isVisible()) {
                QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
                return;
            }
            QTest::mouseClick(finish, Qt::LeftButton);
        });
        timer_.start(20);
    }

  private:
    QTimer timer_;
};

// A module window of the running program shown at scale 1, the origin at its lower-left pixel.
struct Window {
    CCADFrame* frame = nullptr;
    CCADView* view = nullptr;
    RecordModulo& module() const { return *frame->m_pModule; }
    QPoint PixelOf(double x, double y) const {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(module().grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
};

// The module that the object at position places, as (kind, code).
std::pair<int32_t, int32_t> Placed(const RecordModulo& module, int32_t position) {
    int32_t kind = 0, code = 0;
    GetModuloOggetto(module, position, kind, code);
    return {kind, code};
}

// The name of the module of a kind and code in document; empty when the document has none.
std::u16string NameOf(RecordDocumento& document, int32_t kind, int32_t code) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    const int32_t at = table ? BoxElementFind(*table, code) : 0;
    if (at == 0) return {};
    return reinterpret_cast<const ElementModulo*>(BoxElementAt(*table, at))->modulo->nome;
}

int32_t Count(RecordDocumento& document, int32_t kind) {
    Box* table = nullptr;
    GetPointerBoxModuli(document, kind, table);
    return table ? table->count : -1;
}

// The running program with its message boxes recorded, driven as the user drives it.
class Session {
  public:
    bool started() { return run_.started(); }
    RecordDocumento& Document() { return *run_.app().EngineDocument(); }

    // Opens (or makes) a module of the document in its window, as the module dialog does.
    Window Open(const char16_t* name, int32_t kind = kModuloDisegno) {
        Window w;
        w.frame = run_.OpenModule(QString::fromUtf16(name), kind);
        if (!w.frame) return w;
        w.frame->resize(400, 300);
        run_.Idle();
        w.view = w.frame->GetDrawingView();
        ValoriPRO().aperturaPick = 0.002;
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(w.module().grc, origin, 11);
        return w;
    }
    void Store(RecordModulo& module, accesstest::Oggetto& object) {
        accesstest::SetStyle(object.o, kIndiceLinea, 1);
        accesstest::SetStyle(object.o, kIndiceColore, 1);
        AccessMDOgg(Document(), module, object.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    // A line from (x, y) along (dx, 0), in metres.
    void AddLine(RecordModulo& module, double x, double y, double dx) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x, y, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, dx);
        Store(module, line);
    }
    void AddInstance(RecordModulo& module, const RecordModulo& shown, double x, double y) {
        accesstest::Oggetto instance(kTipoModulo);
        accesstest::SetFrame(instance.o, x, y, 0);
        accesstest::SetInstance(instance.o, shown.tipo, shown.codice);
        Store(module, instance);
    }

    void Choose(UINT id) {
        QAction* action = apptest::OpenMenuItem(run_.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run_.Idle();
    }
    void Click(const Window& w, double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p = w.PixelOf(x, y);
        QTest::mouseMove(w.view, p + QPoint(3, 3));
        QTest::mouseMove(w.view, p);
        QTest::mouseClick(w.view, button, {}, p);
        run_.Idle();
    }
    bool Drawn(const Window& w, double x, double y) {
        w.view->InvalidateView();
        w.view->UpdateWindow();
        return (RasterDCImage(w.view->BackBufferDC())->pixel(w.PixelOf(x, y)) & 0xFFFFFF) != 0xFFFFFF;
    }

    // A block "Porta" of one line, a block "Facciata" that places it at its origin, and a drawing
    // "Pianta" of a line from (0.01, 0.01) to (0.04, 0.01) and an instance of "Facciata" at
    // (0.02, 0.05); the drawing's window is active.
    void DrawingWithBlocks() {
        porta = Open(u"Porta", kModuloBlocco);
        ASSERT_NE(porta.frame, nullptr);
        AddLine(porta.module(), 0, 0, 0.01);
        facciata = Open(u"Facciata", kModuloBlocco);
        ASSERT_NE(facciata.frame, nullptr);
        AddInstance(facciata.module(), porta.module(), 0, 0);
        drawing = Open(u"Pianta");
        ASSERT_NE(drawing.frame, nullptr);
        AddLine(drawing.module(), 0.01, 0.01, 0.03);
        AddInstance(drawing.module(), facciata.module(), 0.02, 0.05);
    }
    // Edita > Copia of the drawing's line and instance around (0.01, 0.01).
    void CopyBoth() {
        drawing.frame->MDIActivate();
        run_.Idle();
        Choose(kCmdCopy);
        ASSERT_TRUE(drawing.view->IsCommandRunning());
        drawing.view->HideCursor();
        Click(drawing, 0.025, 0.01);
        Click(drawing, 0.025, 0.05);
        Click(drawing, 0.09, 0.07, Qt::RightButton);
        EXPECT_EQ(drawing.view->editJob.GetPromptId(), 11463) << "Punto di origine";
        Click(drawing, 0.01, 0.01);
        ASSERT_FALSE(drawing.view->IsCommandRunning());
    }
    // Edita > Incolla in the window, placed with a click at (0.05, 0.03) when the paste gets so
    // far; whether it did.
    bool PasteInto(const Window& w) {
        w.frame->MDIActivate();
        run_.Idle();
        WizardFinisher wizard;
        QAction* paste = apptest::OpenMenuItem(run_.frame().GetMenu(), kCmdPaste);
        if (!paste) return false;
        paste->trigger();
        run_.Idle();
        if (!w.view->IsCommandRunning()) return false;
        w.view->HideCursor();
        Click(w, 0.05, 0.03);
        return !w.view->IsCommandRunning();
    }

    Window porta, facciata, drawing;

  private:
    RunningApp run_;
    Messages messages_;
};

// Where the copy is pasted.
enum class Into { OtherDrawing, SameDrawing, NewDocument };

TEST(EditPasteModules, ALineAndABlockInstancePasteIntoAnyDrawing) {
    for (const Into into : {Into::OtherDrawing, Into::SameDrawing, Into::NewDocument}) {
        SCOPED_TRACE(static_cast<int>(into));
        Session s;
        ASSERT_TRUE(s.started());
        s.DrawingWithBlocks();
        s.CopyBoth();
        Window target = s.drawing;
        if (into == Into::OtherDrawing) target = s.Open(u"Tavola");
        if (into == Into::NewDocument) {
            s.Choose(ID_FILE_NEW);
            ASSERT_EQ(Count(s.Document(), kModuloBlocco), 0) << "a new document";
            target = s.Open(u"Pianta");
        }
        ASSERT_NE(target.frame, nullptr);
        const int32_t before = target.module().oggetti.count;
        EXPECT_TRUE(s.PasteInto(target)) << "the paste reached its insertion point and ended";
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{});
        EXPECT_EQ(target.module().oggetti.count, before + 2);
        if (target.module().oggetti.count != before + 2) continue;
        const auto [kind, code] = Placed(target.module(), before + 2);
        EXPECT_EQ(kind, kModuloBlocco);
        EXPECT_EQ(NameOf(s.Document(), kind, code), u"Facciata")
            << "the instance places the document's Facciata";
        EXPECT_EQ(Count(s.Document(), kModuloBlocco), 2) << "the blocks matched by name or brought along";
        // The line of Porta inside Facciata shows at the new place: both blocks are in the document.
        EXPECT_TRUE(s.Drawn(target, 0.065, 0.07));
    }
}

// A block receiving the copy: refused where the pasted instance would make the block contain
// itself (the block it places, or a block that block places), pasted anywhere else.
TEST(EditPasteModules, ABlockInstanceIsPastedIntoABlockUnlessTheBlockWouldContainItself) {
    struct Case {
        const char16_t* block;
        bool pasted;
    };
    for (const Case c : {Case{u"Facciata", false}, Case{u"Porta", false}, Case{u"Finestra", true}}) {
        SCOPED_TRACE(QString::fromUtf16(c.block).toStdString());
        Session s;
        ASSERT_TRUE(s.started());
        s.DrawingWithBlocks();
        s.CopyBoth();
        const std::u16string name = c.block;
        const Window target = name == u"Facciata" ? s.facciata
                              : name == u"Porta"  ? s.porta
                                                  : s.Open(c.block, kModuloBlocco);
        ASSERT_NE(target.frame, nullptr);
        const int32_t before = target.module().oggetti.count;
        EXPECT_EQ(s.PasteInto(target), c.pasted);
        EXPECT_FALSE(target.view->IsCommandRunning());
        EXPECT_EQ(Messages::Texts(), c.pasted ? std::vector<std::string>{}
                                              : std::vector<std::string>{"L'oggetto introduce ricorsività"});
        EXPECT_EQ(target.module().oggetti.count, before + (c.pasted ? 2 : 0));
        EXPECT_EQ(Count(s.Document(), kModuloBlocco), c.pasted ? 3 : 2);
    }
}

// What lies where the clipboard document lives while the clipboard carries the program's mark.
struct Foreign {
    const char* name;
    int32_t rootKind; // the module the head names as the copied one
    int32_t rootCode;
};

TEST(EditPasteModules, AClipboardDocumentThatCopiesNoModuleIsRefusedWithoutChange) {
    const Foreign cases[] = {
        {"a plain document", 0, 0},
        {"a root the document does not hold", kModuloDisegno, 99},
        {"a variables module as the root", kModuloVariabili, 1},
        {"a root of no module kind", 4711, 1},
    };
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.started());
        s.DrawingWithBlocks();
        {
            // A document of a block, a drawing and a variables module, written
            // under the clipboard document's name.
            docfiletest::Document foreign;
            foreign.Add(kModuloBlocco, u"Porta");
            foreign.Add(kModuloDisegno, u"Pianta");
            foreign.Add(kModuloVariabili, u"Globali");
            foreign.record.testa[kTestaTipoRadice] = c.rootKind;
            foreign.record.testa[kTestaCodiceRadice] = c.rootCode;
            foreign.record.testa[kTestaTipoOrigine] = kModuloDisegno;
            ASSERT_TRUE(docfiletest::WriteDocumentAt(CadTempFolder() + "CADCLIP.GRC", foreign, kFileAppunti));
        }
        PublishDrawingClipboard();
        const int32_t blocks = Count(s.Document(), kModuloBlocco),
                      drawings = Count(s.Document(), kModuloDisegno);
        testsupport::FatalErrorRecorder fatal;
        EXPECT_FALSE(s.PasteInto(s.drawing));
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{"File incompatibile"});
        EXPECT_FALSE(s.drawing.view->IsCommandRunning());
        EXPECT_EQ(s.drawing.module().oggetti.count, 2) << "the drawing is unchanged";
        EXPECT_EQ(Count(s.Document(), kModuloBlocco), blocks);
        EXPECT_EQ(Count(s.Document(), kModuloDisegno), drawings);
    }
}

} // namespace

} // namespace edit_paste_modules_test
