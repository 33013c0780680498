// Edita > Incolla of what a copy brings besides plain objects, in the running program: a drawing's
// line and block instance pasted into another drawing, into the same drawing, into a drawing of a
// new document and into blocks (refused only where the block would come to contain itself); and a
// clipboard document that names no copied module, which is refused with a message and leaves the
// drawing as it was. The use counters the module management dialog shows follow every paste,
// Annulla and Ripristina, and are those the saved document gives back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWizard>
#include <map>
#include <string>
#include <vector>

#include "cad/app/drawing_clipboard.h"
#include "cad/app/module_dialogs.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "cad/views/cad_view.h"
#include "cad/views/module_list_ctrl.h"
#include "platform/core/message_box.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/fatal_recorder.h"

namespace edit_paste_modules_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdCopy = 57634;           // Edita > Copia
constexpr UINT kCmdPaste = 57637;          // Edita > Incolla
constexpr UINT kCmdImportDocument = 32886; // File > Importa > Documento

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

    // A fill of the block as its pattern, over a circle of radius 0.005 about (x, y).
    void AddModuleFill(RecordModulo& module, const RecordModulo& pattern, double x, double y) {
        accesstest::Oggetto fill(kTipoRiempimento);
        accesstest::SetModuleFill(fill.o, pattern.tipo, pattern.codice);
        accesstest::PutReal(fill.o.fissa + kOffRiempimentoScala, 1.0);
        uint8_t circle[112] = {};
        const double centre[2] = {x, y}, radius = 0.005;
        std::memcpy(circle, centre, sizeof centre);
        for (int32_t i = 0; i < 9; ++i)
            accesstest::PutReal(circle + kOffMatrice + 8 * i, i % 4 == 0 ? 1.0 : 0.0);
        std::memcpy(circle + 96, &radius, 8);
        int32_t header[2] = {kTipoCerchio, 112};
        int32_t position = 0;
        AccessElemFI(fill.o, position, header, circle, 12);
        Store(module, fill);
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

    // A block "Porta" of one line, a block "Facciata" that places it at its origin (and as the
    // pattern of `fills` module fills), and a drawing "Pianta" of a line from (0.01, 0.01) to
    // (0.04, 0.01) and an instance of "Facciata" at (0.02, 0.05); the drawing's window is active.
    void DrawingWithBlocks(int fills = 0) {
        porta = Open(u"Porta", kModuloBlocco);
        ASSERT_NE(porta.frame, nullptr);
        AddLine(porta.module(), 0, 0, 0.01);
        facciata = Open(u"Facciata", kModuloBlocco);
        ASSERT_NE(facciata.frame, nullptr);
        AddInstance(facciata.module(), porta.module(), 0, 0);
        for (int i = 0; i < fills; ++i)
            AddModuleFill(facciata.module(), porta.module(), 0.01 * i, 0.02);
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

    // The "Usato" column of the module management dialog, by module name. A counter of a module
    // used before and no longer shows as -1, which the file keeps as 0: it is given as 0.
    std::map<std::u16string, int> Used() {
        std::map<std::u16string, int> used;
        CModBaseDlg dialog;
        if (!dialog.Create()) return used;
        const CCADModuleListCtrl& list = *dialog.List();
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const int shown = list.topLevelItem(i)->text(kModuleColumnUsed).toInt();
            used[list.topLevelItem(i)->text(0).toStdU16String()] = shown == -1 ? 0 : shown;
        }
        dialog.EndDialog(IDCANCEL);
        return used;
    }
    // The counters a fresh read of the document would count, by module name.
    std::map<std::u16string, int> Counted() {
        RecordDocumento copy{};
        CreateDocumento(copy);
        CopyDocumento(copy, Document());
        RicontaContatori(copy);
        std::map<std::u16string, int> counted;
        for (int32_t kind : {kModuloDisegno, kModuloBlocco}) {
            Box* table = nullptr;
            GetPointerBoxModuli(copy, kind, table);
            for (int32_t pos = 1; table && pos <= table->count; ++pos) {
                const auto& e = *reinterpret_cast<const ElementModulo*>(BoxElementAt(*table, pos));
                counted[e.modulo->nome] = e.counter;
            }
        }
        TerminateDocumento(copy);
        return counted;
    }
    // Edita > Annulla (Ripristina) in the window.
    void History(const Window& w, bool undo) {
        w.frame->MDIActivate();
        run_.Idle();
        w.frame->SendMessage(WM_COMMAND, MAKEWPARAM(undo ? kCmdUndo : kCmdRedo, 0), 0);
        run_.Idle();
    }
    // File > Salva under a name in the test's folder, File > Nuovo, and the document opened again
    // from the recent files; whether it is the one saved.
    bool SaveAndReopen() {
        const QString path = Save("incolla.grc");
        if (path.isEmpty()) return false;
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run_.Idle();
        return run_.app().m_pCurrentDoc->GetPathName() == path;
    }

    // File > Salva under a name in the test's folder; the path, empty when not saved.
    QString Save(const char* name) {
        const QString path = QString::fromStdString(run_.folder()) + "/" + name;
        return run_.app().m_pCurrentDoc->DoSave(path) ? path : QString();
    }
    // File > Importa > Documento of the file, chosen in the file prompt.
    void Import(const QString& path) {
        static QString chosen;
        chosen = path;
        const FileDialogRunner previous =
            SetFileDialogRunner([](const FileDialogRequest&, FileDialogAnswer& answer) {
                answer.path = chosen;
                return true;
            });
        Choose(kCmdImportDocument);
        SetFileDialogRunner(previous);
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

// A copied instance of a block that places another block, pasted into the same drawing, another
// drawing or a drawing of a new document, then Annulla and Ripristina: the pasted instance is one
// more use of "Facciata" where "Facciata" already was; "Porta" is used by "Facciata" alone (once by
// its instance, once per module fill), whatever is pasted. The dialog shows at every step what a
// fresh count gives, and the saved document opens again with these counters and no notice.
TEST(EditPasteModules, APastedInstanceCountsTheBlockItPlacesAndNotTheBlocksInsideIt) {
    struct Case {
        Into into;
        int fills;
    };
    for (const Case c : {Case{Into::SameDrawing, 0}, Case{Into::OtherDrawing, 0}, Case{Into::NewDocument, 0},
                         Case{Into::SameDrawing, 4}, Case{Into::NewDocument, 4}}) {
        SCOPED_TRACE(testing::Message() << "into " << static_cast<int>(c.into) << ", fills " << c.fills);
        Session s;
        ASSERT_TRUE(s.started());
        s.DrawingWithBlocks(c.fills);
        const int porta = 1 + c.fills;
        using Counts = std::map<std::u16string, int>;
        ASSERT_EQ(s.Used(), (Counts{{u"Porta", porta}, {u"Facciata", 1}, {u"Pianta", 0}}));
        s.CopyBoth();
        Window target = s.drawing;
        if (c.into == Into::OtherDrawing) target = s.Open(u"Tavola");
        if (c.into == Into::NewDocument) {
            s.Choose(ID_FILE_NEW);
            target = s.Open(u"Tavola");
        }
        ASSERT_NE(target.frame, nullptr);
        const Counts before = s.Used();
        ASSERT_TRUE(s.PasteInto(target));
        Counts pasted = before;
        pasted[u"Porta"] = porta;
        pasted[u"Facciata"] = c.into == Into::NewDocument ? 1 : 2;
        EXPECT_EQ(s.Used(), pasted) << "pasted";
        EXPECT_EQ(s.Counted(), pasted) << "pasted";
        Counts undone = pasted;
        undone[u"Facciata"] -= 1;
        s.History(target, true);
        EXPECT_EQ(s.Used(), undone) << "Annulla";
        EXPECT_EQ(s.Counted(), undone) << "Annulla";
        s.History(target, false);
        EXPECT_EQ(s.Used(), pasted) << "Ripristina";
        EXPECT_EQ(s.Counted(), pasted) << "Ripristina";
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{});

        ASSERT_TRUE(s.SaveAndReopen());
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{}) << "no counter was corrected on opening";
        EXPECT_EQ(s.Used(), pasted) << "opened again";
    }
}

// File > Importa > Documento of a saved document whose block "Facciata" places "Porta" (by an
// instance and module fills) into a new document that has a "Porta" of its own, placed once: the
// incoming "Porta" comes in renamed, counting the uses of the incoming "Facciata", and the
// document's own keeps its count. The saved document opens again with these counters, no notice.
TEST(EditPasteModules, AnImportedDocumentCountsWhatItsModulesPlace) {
    for (const int fills : {0, 3}) {
        SCOPED_TRACE(fills);
        Session s;
        ASSERT_TRUE(s.started());
        s.DrawingWithBlocks(fills);
        const QString imported = s.Save("importato.grc");
        ASSERT_FALSE(imported.isEmpty());
        s.Choose(ID_FILE_NEW);
        Window own = s.Open(u"Porta", kModuloBlocco);
        Window tavola = s.Open(u"Tavola");
        ASSERT_NE(own.frame, nullptr);
        ASSERT_NE(tavola.frame, nullptr);
        s.AddInstance(tavola.module(), own.module(), 0.01, 0.01);
        s.Import(imported);
        using Counts = std::map<std::u16string, int>;
        const Counts expected{
            {u"Porta", 1}, {u"Tavola", 0}, {u"Porta_1", 1 + fills}, {u"Facciata", 1}, {u"Pianta", 0}};
        EXPECT_EQ(s.Used(), expected);
        EXPECT_EQ(s.Counted(), expected);
        ASSERT_TRUE(s.SaveAndReopen());
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{}) << "no counter was corrected on opening";
        EXPECT_EQ(s.Used(), expected) << "opened again";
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

// Ripristina of a paste into a block "Finestra" that placed "Facciata", after "Porta" (which
// "Facciata" places) has come to place "Finestra" by an instance or a module fill: the step would
// make "Finestra" contain itself, so it is refused with the insertion's message and stays to be
// redone; nothing changes, the counters are those a fresh count gives, and the saved document
// opens again without a notice. Once "Porta" no longer places "Finestra", Ripristina brings the
// paste back.
TEST(EditPasteModules, RipristinaThatWouldMakeABlockContainItselfIsRefusedAndKept) {
    struct Case {
        const char* name;
        bool fill;
    };
    for (const Case c : {Case{"instance", false}, Case{"module fill", true}}) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.started());
        s.DrawingWithBlocks();
        s.CopyBoth();
        const Window finestra = s.Open(u"Finestra", kModuloBlocco);
        ASSERT_NE(finestra.frame, nullptr);
        ASSERT_TRUE(s.PasteInto(finestra));
        s.History(finestra, true);
        ASSERT_EQ(finestra.module().oggetti.count, 0) << "Annulla";
        RecordModulo& porta = s.porta.module();
        if (c.fill)
            s.AddModuleFill(porta, finestra.module(), 0.02, 0.02);
        else
            s.AddInstance(porta, finestra.module(), 0.02, 0.02);
        const std::map<std::u16string, int> before = s.Used();
        ASSERT_EQ(before, s.Counted());

        testsupport::FatalErrorRecorder fatal;
        s.History(finestra, false);
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{"L'oggetto introduce ricorsività"});
        Messages::Texts().clear();
        EXPECT_EQ(finestra.module().oggetti.count, 0) << "nothing came back";
        EXPECT_EQ(s.Used(), before);
        EXPECT_EQ(s.Counted(), before);
        CCmdUI redo(kCmdRedo);
        finestra.frame->OnCmdMsg(kCmdRedo, &redo);
        EXPECT_TRUE(redo.m_bEnabled) << "the step is still there to be redone";

        // "Porta" gives up what places "Finestra": the paste comes back.
        accesstest::Oggetto unused(kTipoRetta);
        AccessMDOgg(s.Document(), porta, unused.o, porta.oggetti.count, kAccessoElimina, 0, 0);
        ASSERT_EQ(s.Used(), s.Counted());
        s.History(finestra, false);
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{});
        EXPECT_EQ(finestra.module().oggetti.count, 2) << "Ripristina once the cycle is gone";
        EXPECT_EQ(s.Used(), s.Counted());
        EXPECT_EQ(fatal.names(), std::vector<std::string>{});

        const std::map<std::u16string, int> saved = s.Used();
        ASSERT_TRUE(s.SaveAndReopen());
        EXPECT_EQ(Messages::Texts(), std::vector<std::string>{}) << "no counter was corrected on opening";
        EXPECT_EQ(s.Used(), saved) << "opened again";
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
