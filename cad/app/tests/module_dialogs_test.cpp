// The module dialogs as a user drives them: picking a module by name, opening one from the main
// window, and renaming, duplicating and deleting modules in the management dialog, with the
// windows and lists following.
#include "cad/app/module_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabBar>
#include <QTest>
#include <filesystem>

#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/use_counters.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/views/cad_view.h"
#include "testsupport/dialog_test_support.h"

namespace module_dialogs_test {

using apptest::RunningApp;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;
using moduletest::OnModal;
namespace fs = std::filesystem;

namespace {

// Runs the application for one test and gives the tests two views to compare: Names() asks the
// engine's document directly, while Rows() and Selected() read what a dialog's list shows. A
// change made through a dialog is usually checked on both sides, so a list that is not refreshed
// and a store that is not updated fail separately.
struct ModuleDialogs : ::testing::Test {
    // The pointer is borrowed from the application, so a test that makes or opens another document
    // has to fetch it again before using the helpers.
    ModuleDialogs() { document = run.app().EngineDocument(); }
    // LastModuleKind is a global that outlives the test. Putting drawings (10101) back keeps a
    // kind chosen in one test from deciding the first tab in the next.
    ~ModuleDialogs() override { LastModuleKind = 10101; }

    // A module of the document that no window shows.
    int32_t Add(int32_t kind, const QString& name) {
        // Stays null if the insertion yields no module, and the caller then gets 0, which the
        // dialogs also use as the code for no module.
        RecordModulo* module = nullptr;
        // The converted name needs a variable of its own, so that the pointer from c_str() stays
        // valid during the call.
        const std::u16string wide = name.toStdU16String();
        InsertNewModulo(*document, module, kind, wide.c_str());
        return module ? module->codice : 0;
    }
    // Gives the names in the order the document stores them, not sorted: a renamed module keeps
    // its place, and a new one comes last in the tests that compare several names.
    std::vector<QString> Names(int32_t kind) {
        std::vector<QString> names;
        int32_t count = 0;
        GetNumModuli(*document, count, kind);
        // Positions in the engine run from 1 to count inclusive, unlike the rows of the Qt lists,
        // which start at 0.
        for (int32_t position = 1; position <= count; ++position) {
            DOC_ValueMD summary{};
            ReadValueModulo(*document, summary, position, kind);
            names.push_back(ModuleNameOf(summary));
        }
        return names;
    }
    static std::vector<QString> Rows(const CCADModuleListCtrl& list) {
        std::vector<QString> rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            rows.push_back(list.topLevelItem(i)->text(0));
        return rows;
    }
    // Without a selection the result is a null QString, which compares equal to an empty one, so
    // tests can check for "nothing selected" with QString().
    static QString Selected(const CCADModuleListCtrl& list) {
        const QList<QTreeWidgetItem*> items = list.selectedItems();
        return items.isEmpty() ? QString() : items.first()->text(0);
    }
    // The assertion needs a void function and leaves this helper alone: when the name is missing
    // the failure is recorded, but the calling test goes on without the click.
    static void ClickRow(CCADModuleListCtrl& list, const QString& name) {
        const int row = list.FindByName(name);
        ASSERT_GE(row, 0) << name.toStdString();
        QTreeWidgetItem* item = list.topLevelItem(row);
        // visualItemRect() is in viewport coordinates, so a row scrolled out of view would put the
        // click outside the visible area. The scrolling must come before the rectangle is read.
        list.scrollToItem(item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
    }
    static void Click(CDialog& dialog, int id) { QTest::mouseClick(dialog.GetDlgItem(id), Qt::LeftButton); }
    static bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }

    RunningApp run;
    RecordDocumento* document = nullptr;
};

TEST_F(ModuleDialogs, TypingAnExistingNameSelectsItAndANewNameOffersTheCopyOptions) {
    Add(10101, "Pianta");
    Add(10101, "Prospetto");
    const int32_t source = Add(10401, "Calcolo");
    CBlockNameSelectDlg dialog(10101, kPickOpen);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Apri modulo"));
    EXPECT_EQ(Rows(*dialog.List()), (std::vector<QString>{"Pianta", "Prospetto"}));
    auto* sources = qobject_cast<QComboBox*>(dialog.GetDlgItem(1584));
    // Two drawings and one procedure: the copy sources are not limited to the kind the dialog was
    // opened for.
    ASSERT_EQ(sources->count(), 3);
    EXPECT_EQ(sources->itemText(0), QStringLiteral("Modulo Procedura - Calcolo"));

    // The name is matched without regard to case. Once it names an existing module there is
    // nothing to create, so the controls for choosing a copy source are off.
    TypeInto(dialog, 1270, "PIANTA");
    EXPECT_EQ(Selected(*dialog.List()), QStringLiteral("Pianta"));
    EXPECT_FALSE(Enabled(dialog, 1584));
    EXPECT_FALSE(Enabled(dialog, 1583));

    // An unknown name clears the selection and enables the source list, but 1582 stays off until a
    // source has really been picked.
    TypeInto(dialog, 1270, "Sezione");
    EXPECT_EQ(Selected(*dialog.List()), QString());
    EXPECT_TRUE(Enabled(dialog, 1584));
    EXPECT_FALSE(Enabled(dialog, 1582));
    sources->setCurrentIndex(0);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user, so the test emits it to stand for that choice.
    emit sources->activated(0);
    EXPECT_TRUE(Enabled(dialog, 1582));
    EXPECT_TRUE(Enabled(dialog, 1583));
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("Sezione"));
    // A code of 0 with a name filled in means a module still to be created. The source code and
    // kind tell which module to copy, here a procedure for a new drawing.
    EXPECT_EQ(dialog.m_nCode, 0);
    EXPECT_EQ(dialog.m_nSourceCode, source);
    EXPECT_EQ(dialog.m_nSourceKind, 10401);
}

TEST_F(ModuleDialogs, ClickingAModuleNamesItAndANewNameWithoutSourceCopiesNothing) {
    const int32_t code = Add(10101, "Pianta");
    CBlockNameSelectDlg dialog(10101, kPickOpen);
    ASSERT_TRUE(dialog.Create());
    ClickRow(*dialog.List(), "Pianta");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.GetDlgItem(1270))->text(), QStringLiteral("Pianta"));
    // The click filled in the name field, so OK resolves to the existing module's code without any
    // typing.
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_nCode, code);

    CBlockNameSelectDlg fresh(10101, kPickOpen);
    ASSERT_TRUE(fresh.Create());
    // The spaces around the name are dropped when it is accepted. With no source picked, source
    // code and kind both stay 0, and the new module starts empty.
    TypeInto(fresh, 1270, "  Nuovo  ");
    Click(fresh, IDOK);
    EXPECT_EQ(fresh.m_strName, QStringLiteral("Nuovo"));
    EXPECT_EQ(fresh.m_nCode, 0);
    EXPECT_EQ(fresh.m_nSourceCode, 0);
    EXPECT_EQ(fresh.m_nSourceKind, 0);
}

TEST_F(ModuleDialogs, WrongNamesKeepThePickerOpenWithTheirMessage) {
    Add(10201, "Telaio");
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"   ", "Il nome inserito è vuoto o contiene solo caratteri spazio."},
        {"Trave", "ATTENZIONE! Il blocco di nome \"Trave\" non esiste."},
    };
    for (const Case& c : cases) {
        // Picking to insert needs a module that exists. The same unknown name would be accepted
        // under kPickOpen, where it stands for a new module.
        CBlockNameSelectDlg dialog(10201, kPickInsert);
        ASSERT_TRUE(dialog.Create());
        // The recorder lives for one case, and exactly one message is expected from it. A second
        // message for the same wrong name would fail the size check.
        MessageRecorder messages;
        TypeInto(dialog, 1270, QString::fromUtf8(c.typed));
        Click(dialog, IDOK);
        EXPECT_TRUE(dialog.isVisible()) << c.typed;
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u) << c.typed;
        EXPECT_EQ(MessageRecorder::Texts()[0], c.message);
    }
}

TEST_F(ModuleDialogs, InsertingAKindWithoutModulesSaysSoAndCloses) {
    MessageRecorder messages;
    CBlockNameSelectDlg dialog(10301, kPickInsert);
    // No handler is set up to answer the dialog: DoModal() has to come back by itself, with the
    // message as the explanation for the cancel.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
    EXPECT_EQ(MessageRecorder::Texts()[0], "ATTENZIONE! Non esiste alcun processo da inserire.");
}

TEST_F(ModuleDialogs, InsertingWhereNoModuleCanBeChosenClosesAtOnce) {
    moduletest::FatalRecorder fatal;
    CSelectModuloDlg dialog(10101);
    // The document is empty, so neither drawings nor blocks can be offered. The dialog has to
    // cancel by itself, and asking for a list with no kinds must not end in a fatal error.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(fatal.Routines().empty());
}

TEST_F(ModuleDialogs, TheTabsOfferTheKindsThatCanBeChosen) {
    Add(10101, "Pianta");
    Add(10201, "Telaio");
    const auto tabs = [](CSelectModuloDlg& dialog) {
        std::vector<QString> texts;
        for (int i = 0; i < dialog.Tabs()->count(); ++i)
            texts.push_back(dialog.Tabs()->tabText(i));
        return texts;
    };
    CSelectModuloDlg open;
    ASSERT_TRUE(open.Create());
    // Opening offers all four kinds, even procedures and processes, of which this document has
    // none, because a new name can create one.
    EXPECT_EQ(tabs(open), (std::vector<QString>{"Procedura", "Processo", "Disegno", "Blocco"}));
    EXPECT_EQ(open.Tabs()->tabText(open.Tabs()->currentIndex()), QStringLiteral("Disegno"));
    // The list follows the current tab: the block "Telaio" is not among the drawings.
    EXPECT_EQ(Rows(*open.List()), std::vector<QString>{"Pianta"});

    CSelectModuloDlg intoBlock(10201);
    ASSERT_TRUE(intoBlock.Create());
    EXPECT_EQ(intoBlock.windowTitle(), QStringLiteral("Inserisci modulo"));
    // A block accepts blocks alone, while a drawing accepts both drawings and blocks. The kind
    // passed to the constructor is that of the module inserted into.
    EXPECT_EQ(tabs(intoBlock), std::vector<QString>{"Blocco"});
    CSelectModuloDlg intoDrawing(10101);
    ASSERT_TRUE(intoDrawing.Create());
    EXPECT_EQ(tabs(intoDrawing), (std::vector<QString>{"Disegno", "Blocco"}));
    // The kind chosen last (drawings at first) comes first, before the default kind (blocks).
    EXPECT_EQ(intoDrawing.Tabs()->tabText(intoDrawing.Tabs()->currentIndex()), QStringLiteral("Disegno"));
    // Processes are not among the tabs for a drawing, so the remembered kind cannot be used and
    // the default, blocks, is chosen instead. The fixture's destructor undoes this setting.
    LastModuleKind = 10301;
    CSelectModuloDlg again(10101);
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(again.Tabs()->tabText(again.Tabs()->currentIndex()), QStringLiteral("Blocco"));
}

TEST_F(ModuleDialogs, OpenModuleMakesAWindowForANewNameAndFindsTheOpenOneByName) {
    const auto open = [&](const QString& typed) {
        // The handler has to be in place before the command is sent, because the command runs the
        // dialog modally and does not return until it is closed.
        OnModal<CSelectModuloDlg>([typed](CSelectModuloDlg& dialog) {
            TypeInto(dialog, 1270, typed);
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(32897, 0), 0);
        run.Idle();
    };
    open("Nuovo");
    ASSERT_EQ(run.frame().GetModuleFrames().size(), 1u);
    CCADFrame* frame = run.frame().ActiveModuleFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), QStringLiteral("Modulo Disegno: Nuovo"));
    // The window title alone would not prove that the module exists, so the document is asked as
    // well: a new name creates the module and marks the document as modified.
    EXPECT_EQ(Names(10101), std::vector<QString>{"Nuovo"});
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());

    // Other letter case, same module: no second window and no second module, and the existing
    // frame stays the active one.
    open("nuovo");
    EXPECT_EQ(run.frame().GetModuleFrames().size(), 1u);
    EXPECT_EQ(run.frame().ActiveModuleFrame(), frame);
    EXPECT_EQ(run.frame().FindFrameByName("Nuovo", 10101), frame);
}

TEST_F(ModuleDialogs, ANewModuleWindowOpensMaximisedAloneAndAtAUsableSizeBesideOthers) {
    const auto open = [&](const QString& typed) {
        OnModal<CSelectModuloDlg>([typed](CSelectModuloDlg& dialog) {
            TypeInto(dialog, 1270, typed);
            QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(32897, 0), 0);
        run.Idle();
        return run.frame().ActiveModuleFrame();
    };
    CCADFrame* first = open("Pianta");
    ASSERT_NE(first, nullptr);
    // The area as a module window leaves it (its bars shown).
    const QSize room = run.frame().MDIClient()->viewport()->size();
    // The proportions below need a reasonable area to mean anything. At the least allowed, 400 by
    // 300, the view must be 360 wide and a restored window measures 300 by 225.
    ASSERT_GE(room.width(), 400);
    ASSERT_GE(room.height(), 300);
    EXPECT_TRUE(first->isMaximized());
    EXPECT_GE(first->GetDrawingView()->width(), room.width() * 9 / 10);
    // Restored, it keeps a usable size rather than the next to nothing its view asks for.
    first->showNormal();
    // The multiplication comes first on purpose: in integer arithmetic 3 / 4 alone would be 0.
    const QSize usable(room.width() * 3 / 4, room.height() * 3 / 4);
    EXPECT_EQ(first->size(), usable);

    // The first window is restored by now, so the second opens restored too, at the same size but
    // offset downwards.
    CCADFrame* second = open("Sezione");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_FALSE(second->isMaximized());
    EXPECT_FALSE(second->isMinimized());
    EXPECT_EQ(second->size(), usable);
    EXPECT_GT(second->pos().y(), first->pos().y())
        << "one title bar lower, the first one's title stays in sight";

    // Beside a maximised window the new one is maximised too.
    second->showMaximized();
    CCADFrame* third = open("Prospetto");
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->isMaximized());
    // Opening maximised must not lose the normal size: once restored, the third window measures
    // the same as the others.
    third->showNormal();
    EXPECT_EQ(third->size(), usable);
}

TEST_F(ModuleDialogs, TheModuleMenuOpensTheManagerOnceTheDocumentHasModules) {
    const QStringList path{"&Modulo", "&Gestione Moduli..."};
    EXPECT_EQ(apptest::MenuPath(run.frame().GetMenu(), kCmdModuleManager), path);
    // The item is found even while disabled, so its state can be checked apart from its presence.
    QAction* item = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdModuleManager);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled()) << "a document without modules has nothing to manage";

    run.OpenModule("Pianta");
    Add(10401, "Calcolo");
    EXPECT_EQ(apptest::MenuPath(run.frame().GetMenu(), kCmdModuleManager), path)
        << "the module windows' menu";
    // The item is fetched again because a module window brings its own menu, and the one found
    // earlier belongs to the menu shown without modules.
    item = apptest::OpenMenuItem(run.frame().GetMenu(), kCmdModuleManager);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    // The checks inside the handler run only if the dialog appears. Without this flag the test
    // would pass when the command opens nothing.
    bool shown = false;
    OnModal<CModBaseDlg>([&](CModBaseDlg& dialog) {
        shown = true;
        EXPECT_EQ(Rows(*dialog.List()), (std::vector<QString>{"Calcolo", "Pianta"}));
        // The handler must close the dialog, or the trigger below would not return.
        Click(dialog, IDCANCEL);
    });
    item->trigger();
    run.Idle();
    EXPECT_TRUE(shown);
}

TEST_F(ModuleDialogs, TheManagerListsEveryKindAndRenamesAModuleAndItsWindow) {
    run.OpenModule("Pianta");
    Add(10101, "Prospetto");
    Add(10501, "Costanti");
    Add(10401, "Calcolo");
    CModBaseDlg dialog;
    ASSERT_TRUE(dialog.Create());
    // The rows are sorted by name across the kinds: the procedure and the global variables come
    // before the drawings, although the drawings were added first.
    EXPECT_EQ(Rows(*dialog.List()), (std::vector<QString>{"Calcolo", "Costanti", "Pianta", "Prospetto"}));
    // Column 0 holds the name and column 2 the kind in words.
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(2), QStringLiteral("Modulo Procedura"));

    // Another module's name in other letters is refused; a new one renames module and window.
    ClickRow(*dialog.List(), "Pianta");
    OnModal<CProprietaModuloDlg>([](CProprietaModuloDlg& properties) {
        EXPECT_EQ(properties.windowTitle(), QStringLiteral("Proprietà Modulo Disegno: Pianta"));
        // Being local to the handler, the recorder covers the refused name and the accepted one,
        // and the comparison below sees just the first.
        MessageRecorder messages;
        TypeInto(properties, 1571, "PROSPETTO");
        QTest::mouseClick(properties.GetDlgItem(IDOK), Qt::LeftButton);
        EXPECT_EQ(MessageRecorder::Texts(),
                  std::vector<std::string>{"ATTENZIONE! Il nome inserito esiste già."});
        EXPECT_TRUE(properties.isVisible());
        TypeInto(properties, 1571, "Sezione");
        QTest::mouseClick(properties.GetDlgItem(IDOK), Qt::LeftButton);
    });
    Click(dialog, 1570);
    // Renaming changes the module in place. "Sezione" keeps the first position in the document,
    // though the dialog's list would sort it after "Prospetto".
    EXPECT_EQ(Names(10101), (std::vector<QString>{"Sezione", "Prospetto"}));
    EXPECT_EQ(run.frame().ActiveModuleFrame()->GetWindowText(), QStringLiteral("Modulo Disegno: Sezione"));
    // The list is sorted by name, so the renamed row moves. The selection has to follow the
    // module, not the row number.
    EXPECT_EQ(Selected(*dialog.List()), QStringLiteral("Sezione"));

    // Keeping its own name (in other letters) is accepted.
    ClickRow(*dialog.List(), "Prospetto");
    OnModal<CProprietaModuloDlg>([](CProprietaModuloDlg& properties) {
        // The check for an existing name must leave out the module being renamed, otherwise
        // changing the case of its own name would be refused.
        TypeInto(properties, 1571, "prospetto");
        QTest::mouseClick(properties.GetDlgItem(IDOK), Qt::LeftButton);
        EXPECT_FALSE(properties.isVisible());
    });
    Click(dialog, 1570);
    EXPECT_EQ(Names(10101), (std::vector<QString>{"Sezione", "prospetto"}));
}

TEST_F(ModuleDialogs, DuplicatingProposesTheFirstFreeNumberedName) {
    Add(10201, "Telaio");
    Add(10201, "Telaio_1");
    CModBaseDlg dialog;
    ASSERT_TRUE(dialog.Create());
    ClickRow(*dialog.List(), "Telaio");
    OnModal<CDuplicaDestName>([](CDuplicaDestName& duplicate) {
        EXPECT_EQ(duplicate.windowTitle(), QStringLiteral("Duplica Telaio"));
        // "Telaio_1" is taken, so the numbering goes on to 2. The proposal is accepted unchanged
        // here to show that it is usable as it stands.
        EXPECT_EQ(qobject_cast<QLineEdit*>(duplicate.GetDlgItem(1571))->text(), QStringLiteral("Telaio_2"));
        QTest::mouseClick(duplicate.GetDlgItem(IDOK), Qt::LeftButton);
    });
    Click(dialog, 1569);
    EXPECT_EQ(Names(10201), (std::vector<QString>{"Telaio", "Telaio_1", "Telaio_2"}));
    EXPECT_EQ(Rows(*dialog.List()), (std::vector<QString>{"Telaio", "Telaio_1", "Telaio_2"}));
    EXPECT_TRUE(run.app().m_pCurrentDoc->IsModified());
}

// Duplica of a module whose 127-unit name has a character of two units where "_1" goes: the
// proposal cut the character in half (the copy saved with half a character); it now leaves the
// character out whole, and the copy keeps its name through Salva and opening again.
TEST_F(ModuleDialogs, DuplicatingALongNameCutsItBetweenWholeCharacters) {
    // 124 letters, one character of two UTF-16 units and a final letter make 127 units. Room for
    // "_1" leaves 125, which would end after the first half of the pair, so the cut has to fall at
    // 124 and the proposal is 126 units long.
    const QString name =
        QString(124, QLatin1Char('a')) + QString::fromUtf16(u"\U0001D400") + QLatin1Char('b');
    // Ties the test to the length limit: with another limit the cut would miss the pair and the
    // test would prove nothing.
    ASSERT_EQ(name.size(), kModuleNameLength - 1);
    Add(10201, name);
    const QString proposed = QString(124, QLatin1Char('a')) + QStringLiteral("_1");
    QString shown;
    {
        CModBaseDlg dialog;
        ASSERT_TRUE(dialog.Create());
        ClickRow(*dialog.List(), name);
        OnModal<CDuplicaDestName>([&shown](CDuplicaDestName& duplicate) {
            shown = qobject_cast<QLineEdit*>(duplicate.GetDlgItem(1571))->text();
            QTest::mouseClick(duplicate.GetDlgItem(IDOK), Qt::LeftButton);
        });
        Click(dialog, 1569);
    }
    EXPECT_EQ(shown, proposed);
    EXPECT_EQ(Names(10201), (std::vector<QString>{name, proposed}));
    const QString path = QString::fromStdString(run.folder()) + "/Duplica.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
    // A new document is put in between so that the names checked below come from the file and not
    // from the document still in memory.
    run.app().OnFileNew();
    ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
    // The previous pointer belonged to the document that has been replaced.
    document = run.app().EngineDocument();
    EXPECT_EQ(Names(10201), (std::vector<QString>{name, proposed}));
}

// A block B, a drawing D1 with one instance of B, Duplica D1: the copy's instance is one more use
// of B. Cancella of the instance in D1 and then in the copy leaves B used no more, with no fatal
// error; the document saved and opened again has no counter to repair.
TEST_F(ModuleDialogs, DuplicatingADrawingCountsTheBlocksItsCopyPlaces) {
    const int32_t block = Add(10201, "B");
    CCADFrame* drawing = run.OpenModule("D1");
    ASSERT_NE(drawing, nullptr);
    accesstest::Oggetto instance(kTipoModulo);
    accesstest::SetInstance(instance.o, 10201, block);
    accesstest::SetStyle(instance.o, kIndiceLinea, 1);
    // Going through the engine's own access routine makes the placement count as a use of the
    // block, which is why the counter is expected to be 1 below.
    AccessMDOgg(*document, *drawing->m_pModule, instance.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    moduletest::ReportEdit(*drawing);
    RecordModulo* placed = nullptr;
    GetPointerModulo(*document, 10201, block, placed);
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(accesstest::ModuleElement(*document, *placed).counter, 1);

    CModBaseDlg dialog;
    ASSERT_TRUE(dialog.Create());
    ClickRow(*dialog.List(), "D1");
    OnModal<CDuplicaDestName>([](CDuplicaDestName& duplicate) {
        // The typed name replaces the proposed one, so that the copy can be found by a fixed name
        // later.
        TypeInto(duplicate, 1571, "D2");
        QTest::mouseClick(duplicate.GetDlgItem(IDOK), Qt::LeftButton);
    });
    Click(dialog, 1569);
    ASSERT_EQ(Names(10101), (std::vector<QString>{"D1", "D2"}));
    // One instance in D1 and one in D2. The pointer is still good here because the document has
    // not been replaced.
    EXPECT_EQ(accesstest::ModuleElement(*document, *placed).counter, 2);
    dialog.EndDialog(IDCANCEL);

    // Saved and opened again: the counter read is the one counted, so no notice.
    MessageRecorder messages;
    const QString path = QString::fromStdString(run.folder()) + "/duplica.grc";
    ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
    // Objects released with deleteLater() wait for the event loop, which a test does not return
    // to. Delivering these events by hand removes what the old document left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The file just saved is expected first in the list of recent files. The path check below
    // makes sure that this file, and no other, was opened.
    run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1, 0), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
    EXPECT_TRUE(MessageRecorder::Texts().empty()) << MessageRecorder::Texts().front();
    document = run.app().EngineDocument();

    // Cancella of the instance in each drawing.
    moduletest::FatalRecorder fatal;
    for (const char* name : {"D1", "D2"}) {
        SCOPED_TRACE(name);
        int32_t count = 0;
        GetNumModuli(*document, count, 10101);
        ModuleChoice choice;
        choice.name = name;
        choice.kind = 10101;
        // The window is opened by code, so the code is looked up by name in the reopened document.
        // It stays 0 if the name is not there, which the assertion below catches.
        for (int32_t position = 1; position <= count; ++position) {
            DOC_ValueMD summary{};
            ReadValueModulo(*document, summary, position, 10101);
            if (ModuleNameOf(summary) == name) choice.code = summary.codice;
        }
        ASSERT_NE(choice.code, 0);
        CCADFrame* frame = run.frame().OpenModuleFrame(choice);
        ASSERT_NE(frame, nullptr);
        run.Idle();
        ASSERT_EQ(frame->m_pModule->oggetti.count, 1);
        moduletest::RemoveFirst(*frame, *document);
        EXPECT_EQ(frame->m_pModule->oggetti.count, 0);
    }
    EXPECT_TRUE(moduletest::FatalRecorder::Routines().empty())
        << moduletest::FatalRecorder::Routines().front();
    EXPECT_TRUE(MessageRecorder::Texts().empty()) << MessageRecorder::Texts().front();
    // The earlier pointer led into the document that was closed, so the block is looked up again
    // by its code.
    placed = nullptr;
    GetPointerModulo(*document, 10201, block, placed);
    ASSERT_NE(placed, nullptr);
    // Two uses and two removals end at -1, not 0: that is how the counter marks a block that was
    // used before and is no longer.
    EXPECT_EQ(accesstest::ModuleElement(*document, *placed).counter, -1);
}

// Every counter of a document as the dialogs show them: per module (by kind and name) the "Usato"
// of the module management dialog, and "Usata %d volte" of each of its variables. A counter used
// before and no longer (-1) is given as the 0 the file keeps. With `recount`, those a fresh read of
// the document counts instead.
std::vector<std::string> ShownCounters(RecordDocumento& document, bool recount) {
    RecordDocumento copy{};
    // The copy is made even when no recount is asked for, so the release at the end applies in
    // both cases.
    CreateDocumento(copy);
    CopyDocumento(copy, document);
    RecordDocumento& from = recount ? copy : document;
    // The recount runs on the copy, so the counters under test are not corrected by the very check
    // that compares them.
    if (recount) RicontaContatori(copy);
    std::vector<std::string> rows;
    // The fixed order of kinds and positions makes the rows of two calls line up, so whole vectors
    // can be compared.
    for (int32_t kind : {10101, 10201, 10301, 10401, 10501}) {
        int32_t count = 0;
        GetNumModuli(from, count, kind);
        for (int32_t position = 1; position <= count; ++position) {
            DOC_ValueMD summary{};
            ReadValueModulo(from, summary, position, kind);
            // A row reads like "G_1 Usato 0 Usata 0 volte": the module's own counter, then one
            // part per variable. Raising -1 to 0 lets a document in memory compare equal to the
            // same one read from a file.
            std::string row = ModuleNameOf(summary).toStdString() + " Usato " +
                              std::to_string(std::max(0, summary.contatore));
            RecordModulo* module = nullptr;
            GetPointerModulo(from, kind, summary.codice, module);
            // The module pointer is tested in the loop condition, so a module that cannot be found
            // gives a row without variables. Variables count from 1, like modules.
            for (int32_t v = 1; module && v <= module->variabili.count; ++v) {
                CCADVarValue variable;
                const int32_t code =
                    reinterpret_cast<const VoceVariabile*>(BoxElementAt(module->variabili, v))->codice;
                if (LoadStoredVariable(*module, code, variable))
                    row += " Usata " + std::to_string(std::max(0, variable.entry.contatore)) + " volte";
            }
            rows.push_back(row);
        }
    }
    // Must come last: with recount set, everything read above lives in this copy.
    TerminateDocumento(copy);
    return rows;
}

// Gestione Moduli > Duplica of a module of every kind whose variables link to a global variable
// (and, for a global-variables module, to whose variable others link): the copy's links are uses
// of the globals, its placements uses of the blocks, and nothing links to a copied global yet. The
// dialogs show what a fresh read counts, and the document opens again with no notice.
TEST_F(ModuleDialogs, DuplicatingAModuleOfEveryKindCountsWhatTheCopyUses) {
    const struct Case {
        int32_t kind;
        const char* name;
        const char* copy;
    } cases[] = {
        {10501, "G", "G_1"}, {10101, "D1", "D2"}, {10201, "B", "B_1"},
        {10301, "P", "P_1"}, {10401, "Q", "Q_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Global variables G.X; B places block A; every other module has a variable linked to G.X.
        const auto module = [this](int32_t kind, const char* name) {
            RecordModulo* m = nullptr;
            GetPointerModulo(*document, kind, Add(kind, name), m);
            return m;
        };
        // The entry is taken by value, so the code assigned on insertion is handed back as the
        // result, and the caller's entry can serve again for the next module.
        const auto variable = [this](RecordModulo& m, VoceVariabile entry, const char16_t* name) {
            const double value = 2.5;
            ElementoNomeVariabile element{0, 2};
            AccessEditVar(*document, m, entry, &value, element, name, kAccessoAggiungi);
            RicostruisciValoriCorrenti(m);
            return entry.codice;
        };
        RecordModulo* globals = module(10501, "G");
        ASSERT_NE(globals, nullptr);
        VoceVariabile linked = database_test::VariableEntry(kVariabileReale);
        linked.moduloGlobale = globals->codice;
        // The global variable is created within this assignment, and its new code completes the
        // link, together with the module code set just before.
        linked.codiceGlobale = variable(*globals, database_test::VariableEntry(kVariabileReale), u"X");
        RecordModulo* b = nullptr;
        // Four modules link to G.X. Duplicating any of them adds a fifth link, while duplicating G
        // itself adds a variable X that nothing links to.
        for (const auto& [kind, name] : {std::pair{10101, "D1"}, {10201, "B"}, {10301, "P"}, {10401, "Q"}}) {
            RecordModulo* m = module(kind, name);
            ASSERT_NE(m, nullptr);
            variable(*m, linked, u"R");
            // The block is kept because it receives an instance of A below, so that duplicating B
            // has a placement to count as well as a link.
            if (kind == 10201) b = m;
        }
        RecordModulo* a = module(10201, "A");
        ASSERT_NE(a, nullptr);
        accesstest::Oggetto instance(kTipoModulo);
        accesstest::SetInstance(instance.o, 10201, a->codice);
        accesstest::SetStyle(instance.o, kIndiceLinea, 1);
        AccessMDOgg(*document, *b, instance.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        // The counters have to agree before the duplication, otherwise a later difference could
        // come from the setup.
        ASSERT_EQ(ShownCounters(*document, false), ShownCounters(*document, true));

        CModBaseDlg dialog;
        ASSERT_TRUE(dialog.Create());
        ClickRow(*dialog.List(), c.name);
        OnModal<CDuplicaDestName>([&c](CDuplicaDestName& duplicate) {
            TypeInto(duplicate, 1571, c.copy);
            QTest::mouseClick(duplicate.GetDlgItem(IDOK), Qt::LeftButton);
        });
        Click(dialog, 1569);
        ASSERT_GE(dialog.List()->FindByName(c.copy), 0);
        dialog.EndDialog(IDCANCEL);
        // Kept for the second comparison too: after saving and reopening, the same rows must come
        // back.
        const std::vector<std::string> shown = ShownCounters(*document, false);
        EXPECT_EQ(shown, ShownCounters(*document, true));
        if (c.kind == 10501) {
            // A plain copy of G would carry over the count of its variable, but the links still
            // lead to G.X, so both counters of the copy start at 0.
            EXPECT_NE(std::find(shown.begin(), shown.end(), "G_1 Usato 0 Usata 0 volte"), shown.end());
        }

        MessageRecorder messages;
        const QString path = QString::fromStdString(run.folder()) + "/duplica_" + c.name + ".grc";
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_MRU_FILE1, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{});
        // The helpers and the next comparison have to read the reopened document, not the one it
        // replaced.
        document = run.app().EngineDocument();
        EXPECT_EQ(ShownCounters(*document, false), shown);
        // The next case starts from an empty document.
        run.frame().SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 0), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        document = run.app().EngineDocument();
    }
}

TEST_F(ModuleDialogs, DeletingTheLastRowSelectsTheNewLastAndAnOpenModuleCannotBeDeleted) {
    run.OpenModule("Aperto");
    Add(10101, "Bozza");
    Add(10101, "Copia");
    CModBaseDlg dialog;
    ASSERT_TRUE(dialog.Create());
    // A module with an open window can be duplicated but not deleted.
    ClickRow(*dialog.List(), "Aperto");
    EXPECT_FALSE(Enabled(dialog, 1568));
    EXPECT_TRUE(Enabled(dialog, 1569));
    ClickRow(*dialog.List(), "Copia");
    ASSERT_TRUE(Enabled(dialog, 1568));
    Click(dialog, 1568);
    EXPECT_EQ(Rows(*dialog.List()), (std::vector<QString>{"Aperto", "Bozza"}));
    // No row moves up into the place of a deleted last row, so the selection has to step back to
    // the one before.
    EXPECT_EQ(Selected(*dialog.List()), QStringLiteral("Bozza"));
    EXPECT_EQ(Names(10101), (std::vector<QString>{"Aperto", "Bozza"}));
}

TEST_F(ModuleDialogs, ADeletedModulesCodeTakenByANewModuleStartsWithNothingToUndo) {
    CCADFrame* old = run.OpenModule("Vecchio");
    ASSERT_NE(old, nullptr);
    const int32_t code = old->m_nModuleCode;
    // Drawn and rubbed out again: no objects left, two steps on the undo stack.
    moduletest::AddLine(*old, *document, 1);
    moduletest::RemoveFirst(*old, *document);
    CCADUndoMD* stacks = run.app().m_undo.FindModuleUndo(code, 10101);
    ASSERT_NE(stacks, nullptr);
    ASSERT_TRUE(stacks->m_undo.CanStep());
    // Copied as a string now, because the stacks are expected to be gone by the time the file's
    // absence is checked.
    const std::string undoPath = stacks->m_undo.Path();
    // The window has to be closed first, since the dialog does not delete an open module.
    old->SendMessage(WM_CLOSE);
    run.Idle();
    // With two of three codes free the codes are sparse, and a new module takes the lowest.
    Add(10101, "Secondo");
    Add(10101, "Terzo");

    {
        CModBaseDlg dialog;
        ASSERT_TRUE(dialog.Create());
        // Deleting these two leaves just "Terzo", so the lowest free code is the one "Vecchio"
        // had.
        for (const char* name : {"Vecchio", "Secondo"}) {
            ClickRow(*dialog.List(), name);
            Click(dialog, 1568);
        }
        EXPECT_EQ(Rows(*dialog.List()), std::vector<QString>{"Terzo"});
    }
    // Deleting through the dialog drops the stacks together with the file they were kept in.
    EXPECT_EQ(run.app().m_undo.FindModuleUndo(code, 10101), nullptr);
    EXPECT_FALSE(fs::exists(undoPath));

    CCADFrame* fresh = run.OpenModule("Nuovo");
    ASSERT_NE(fresh, nullptr);
    // The condition the test rests on: with a different code there would be no old stacks to
    // inherit.
    ASSERT_EQ(fresh->m_nModuleCode, code);
    const auto before = moduletest::Stored(*fresh->m_pModule);
    const CCmdUI undo = moduletest::MenuItem(*fresh, kCmdUndo);
    EXPECT_FALSE(undo.m_bEnabled);
    EXPECT_EQ(undo.m_strText, QStringLiteral("Impossibile annullare\tCtrl+Z"));
    // The command is sent although the menu item is disabled, to show that it changes nothing even
    // when it arrives another way.
    fresh->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdUndo, 0), 0);
    EXPECT_EQ(moduletest::Stored(*fresh->m_pModule), before);
}

TEST_F(ModuleDialogs, ANewModuleNeverInheritsStacksLeftUnderItsCode) {
    // Stacks left by a module that went some other way than through the dialog.
    CCADFrame* old = run.OpenModule("Vecchio");
    const int32_t code = old->m_nModuleCode;
    moduletest::AddLine(*old, *document, 1);
    moduletest::RemoveFirst(*old, *document);
    old->SendMessage(WM_CLOSE);
    run.Idle();
    const int32_t second = Add(10101, "Secondo");
    Add(10101, "Terzo");
    // Deleting directly in the engine bypasses the dialog's clearing of the undo stacks, so the
    // new module's own opening has to see to it.
    EliminaModulo(*document, 10101, code);
    EliminaModulo(*document, 10101, second);

    CCADFrame* fresh = run.OpenModule("Nuovo");
    ASSERT_EQ(fresh->m_nModuleCode, code);
    EXPECT_FALSE(moduletest::MenuItem(*fresh, kCmdUndo).m_bEnabled);
}

TEST_F(ModuleDialogs, TheManagerLaysItselfOutWhenResizedAndKeepsItsSizeForTheNextTime) {
    QSize wanted;
    {
        CModBaseDlg dialog;
        ASSERT_TRUE(dialog.Create());
        QWidget* close = dialog.GetDlgItem(IDCANCEL);
        QWidget* list = dialog.GetDlgItem(1744);
        // Distances measured before the resize are the reference: the close button keeps its
        // distance from the bottom edge, and the list keeps equal margins left and right.
        const int fromBottom = dialog.height() - close->y();
        const int listLeft = list->x();
        wanted = dialog.size() + QSize(120, 80);
        dialog.resize(wanted);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.height() - close->y(), fromBottom);
        EXPECT_EQ(list->width(), dialog.width() - 2 * listLeft);
        // The list takes up the extra height down to a gap of 4 pixels above the button row.
        EXPECT_EQ(list->y() + list->height(), close->y() - 4);
        // The buttons stay within the window and in their order.
        EXPECT_LT(dialog.GetDlgItem(1570)->x(), dialog.GetDlgItem(1569)->x());
        EXPECT_LE(close->x() + close->width(), dialog.width());
        // It cannot be made smaller than it first was.
        EXPECT_EQ(dialog.minimumSize(), wanted - QSize(120, 80));
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // The first dialog is closed and destroyed by now, so the size can only come from what was
    // remembered when it closed.
    CModBaseDlg again;
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(again.size(), wanted);
}

} // namespace

} // namespace module_dialogs_test
