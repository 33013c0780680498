// "Seleziona per stile" and "Riassegna stili" opened offscreen and driven as a user does: kinds
// picked from the lists, entries chosen through the "..." buttons, "OK" and "Annulla"; then the
// results the view and the restyle command read. The chooser stands in for the style tables so
// that each button's kind can be seen; the tables' own choosing mode has its tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "cad/app/tests/views/style_table_test_support.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/input_record_layout.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/views/point_style_table.h"
#include "cad/views/restyle_dialog.h"
#include "cad/views/style_select_dialogs.h"
#include "cad/views/tests/view_fixture.h"
#include "testsupport/dialog_test_support.h"

namespace style_select_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;

// The chooser's answers by kind, and the kinds it was asked for.
std::map<int32_t, int32_t> g_chosen;
// Holds each kind in the order asked, including requests the chooser then refuses, because the
// kind is pushed before the lookup. It grows until a test clears it.
std::vector<int32_t> g_asked;

// Stands in for the style tables. A kind found in g_chosen gives its code and a name made from it,
// so code 3 reads "Stile 3". A kind that is absent returns false with code and name untouched,
// which is how a test plays a cancelled choice.
bool FakeChooser(RecordModulo&, int32_t kind, int32_t& code, QString& name, QWidget*) {
    g_asked.push_back(kind);
    const auto found = g_chosen.find(kind);
    if (found == g_chosen.end()) return false;
    code = found->second;
    name = QStringLiteral("Stile %1").arg(code);
    return true;
}

// A control that is missing or is not a combo box yields an empty list, so the comparison in the
// test fails instead of crashing.
QStringList Items(CDialog& dialog, int id) {
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id)))
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    return items;
}

// A pick in a drop-down list, as the user makes it.
void Pick(CDialog& dialog, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    // Qt sends activated only for a user's pick, not for setCurrentIndex, so it is emitted by hand
    // to let the dialog react.
    emit combo->activated(index);
}

QString Text(CDialog& dialog, int id) {
    return GetWindowText(dialog.GetDlgItem(id));
}

// False also when the control does not exist, so an expected false does not prove that the control
// is there.
bool Enabled(CDialog& dialog, int id) {
    return dialog.GetDlgItem(id) && dialog.GetDlgItem(id)->isEnabled();
}

// The caption the restyle dialog shows for an empty entry. "Seleziona per stile" shows an empty
// text instead once a kind change has dropped its entry.
const QString kNotChosen = QStringLiteral("Stile non selezionato");

using styletest::OnModal;

class StyleSelectDialogs : public ::testing::Test {
  protected:
    // The strings and templates are registered before a test creates a dialog. The remembered
    // choices outlive the dialogs, so they are reset here and again in TearDown to keep one test's
    // kinds out of the next.
    void SetUp() override {
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
        ResetStyleDialogChoices();
        // The real chooser is saved before it is replaced; one test puts it back to open the real
        // table.
        previous_ = StyleChooserHook();
        StyleChooserHook() = &FakeChooser;
        // Each kind has a code of its own, so an entry taken from the wrong kind shows up as a
        // wrong number.
        g_chosen = {{kStileColore, 5}, {kStileLinea, 3}, {kStileTesto, 2}, {kStileQuota, 4}, {kStileCampitura, 6},
                    {kStilePunto, 7}};
        g_asked.clear();
    }
    void TearDown() override {
        StyleChooserHook() = previous_;
        ResetStyleDialogChoices();
    }
    // Waits for the window to be active because Qt reports hasFocus only inside the active window,
    // and several tests check which button got the focus.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Placements the choosers remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    // A zeroed module is enough here, since the fake chooser ignores the module it is given.
    RecordModulo module{};
    MessageRecorder messages;
    StyleChooser previous_ = nullptr;
};

// ---- Riassegna stili -------------------------------------------------------------------------------

TEST_F(StyleSelectDialogs, RestyleOffersReplacementsByTheKindToFind) {
    // In this dialog 1688 lists the kinds to find and 1689 the kinds to put. Buttons 1478 and 1479
    // choose the two entries, whose names appear in 1690 and 1691.
    CRiassegnaStiliDlg dialog(nullptr, module);
    Open(dialog);
    const QStringList all = {"Stile Colore", "Stile Linea", "Stile Testo", "Stile Quota", "Stile Tratteggio",
                             "Stile Punto"};
    EXPECT_EQ(Items(dialog, 1688), all);
    EXPECT_EQ(Items(dialog, 1689), all) << "a colour style may be replaced by any kind";
    EXPECT_EQ(Text(dialog, 1690), kNotChosen);
    EXPECT_EQ(Text(dialog, 1691), kNotChosen);
    // The replacement list is rebuilt for each kind to find: the kind itself comes first, then
    // colour where it is allowed.
    Pick(dialog, 1688, 1);
    EXPECT_EQ(Items(dialog, 1689), QStringList({"Stile Linea", "Stile Colore"}));
    Pick(dialog, 1688, 3);
    EXPECT_EQ(Items(dialog, 1689), QStringList({"Stile Quota"})) << "a dimension takes no colour style";
}

// The result packs both kinds in two decimal digits, each the kind's position in the full list
// plus one, with the kind to find in the tens. Line is at 1 and colour at 0, so line found and
// colour put gives 21; colour found and point put gives 16.
TEST_F(StyleSelectDialogs, RestyleResultNamesTheKindPairAndTheTwoEntries) {
    struct Case {
        const char* name;
        // replaceEntry is a position in the list already narrowed by the kind to find. For a fill
        // that list is fill, colour, so entry 1 means colour.
        int findKind, replaceEntry;
        int32_t askedFind, askedReplace; // the kinds of the two choosers
        int32_t result, find, put;
    };
    const Case cases[] = {
        {"line style found, colour style put", 1, 1, kStileLinea, kStileColore, 21, 3, 5},
        {"colour style found, point style put", 0, 5, kStileColore, kStilePunto, 16, 5, 7},
        {"colour for colour", 0, 0, kStileColore, kStileColore, 11, 5, 5},
        {"text for text", 2, 0, kStileTesto, kStileTesto, 33, 2, 2},
        {"dimension for dimension", 3, 0, kStileQuota, kStileQuota, 44, 4, 4},
        {"fill found, colour put", 4, 1, kStileCampitura, kStileColore, 51, 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not per case, so the kinds asked in the previous
        // case are dropped here.
        g_asked.clear();
        CRiassegnaStiliDlg dialog(nullptr, module);
        Open(dialog);
        // The kind to find is picked first, because picking it refills the replacement list and
        // returns it to its first entry; in the other order the replacement pick would be lost.
        Pick(dialog, 1688, c.findKind);
        Pick(dialog, 1689, c.replaceEntry);
        ClickControl(dialog, 1478);
        ClickControl(dialog, 1479);
        EXPECT_EQ(g_asked, std::vector<int32_t>({c.askedFind, c.askedReplace}));
        EXPECT_EQ(Text(dialog, 1690), QStringLiteral("Stile %1").arg(c.find));
        EXPECT_EQ(Text(dialog, 1691), QStringLiteral("Stile %1").arg(c.put));
        ClickControl(dialog, IDOK);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.m_nResult, c.result);
        EXPECT_EQ(dialog.m_nFindElement, c.find);
        EXPECT_EQ(dialog.m_nReplaceElement, c.put);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// OK checks the entry to find before the replacement. Each refusal gives the message, moves the
// focus to the button that fills the gap, and leaves the dialog open with m_nResult still 0.
TEST_F(StyleSelectDialogs, RestyleOkWithoutAnEntrySaysSoAndPointsAtItsButton) {
    CRiassegnaStiliDlg dialog(nullptr, module);
    Open(dialog);
    Pick(dialog, 1688, 1);
    ClickControl(dialog, IDOK);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts().back(), "Stile non selezionato");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.GetDlgItem(1478)->hasFocus()) << "the find entry is missing first";

    ClickControl(dialog, 1478);
    ClickControl(dialog, IDOK);
    // The recorder keeps the first message, so the second refusal brings the count to 2.
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.GetDlgItem(1479)->hasFocus());
    EXPECT_EQ(dialog.m_nResult, 0);
}

// A new replacement kind clears only the replacement entry, while a new kind to find clears both
// and puts the replacement list back on its first item. A cleared entry has code 0.
TEST_F(StyleSelectDialogs, RestyleKindChangesClearTheEntriesTheyNoLongerFit) {
    CRiassegnaStiliDlg dialog(nullptr, module);
    Open(dialog);
    Pick(dialog, 1688, 1);
    ClickControl(dialog, 1478);
    ClickControl(dialog, 1479);
    // With line to find, item 1 is colour, so the line style chosen a moment ago no longer fits.
    Pick(dialog, 1689, 1);
    EXPECT_EQ(Text(dialog, 1690), QStringLiteral("Stile 3")) << "the find entry stays";
    EXPECT_EQ(Text(dialog, 1691), kNotChosen);
    EXPECT_EQ(dialog.m_nReplaceElement, 0);

    // The replacement is filled again so that the next kind change has two entries to clear.
    ClickControl(dialog, 1479);
    Pick(dialog, 1688, 2);
    EXPECT_EQ(Text(dialog, 1690), kNotChosen);
    EXPECT_EQ(Text(dialog, 1691), kNotChosen);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.GetDlgItem(1689))->currentIndex(), 0);
    EXPECT_EQ(dialog.m_nFindElement, 0);
    EXPECT_EQ(dialog.m_nReplaceElement, 0);
}

// The kinds are remembered outside the dialog, and only by OK. The inner blocks destroy each
// dialog before the next one opens, so what reappears cannot come from the earlier object.
TEST_F(StyleSelectDialogs, RestyleReopensWithTheKindsChosenLastAndNoEntries) {
    {
        CRiassegnaStiliDlg dialog(nullptr, module);
        Open(dialog);
        Pick(dialog, 1688, 4);
        Pick(dialog, 1689, 1);
        ClickControl(dialog, 1478);
        ClickControl(dialog, 1479);
        ClickControl(dialog, IDOK);
        ASSERT_EQ(dialog.result(), IDOK);
    }
    {
        CRiassegnaStiliDlg dialog(nullptr, module);
        Open(dialog);
        EXPECT_EQ(qobject_cast<QComboBox*>(dialog.GetDlgItem(1688))->currentText(), "Stile Tratteggio");
        EXPECT_EQ(qobject_cast<QComboBox*>(dialog.GetDlgItem(1689))->currentText(), "Stile Colore");
        EXPECT_EQ(Text(dialog, 1690), kNotChosen);
        EXPECT_EQ(Text(dialog, 1691), kNotChosen);
        // "Annulla" remembers nothing.
        Pick(dialog, 1688, 2);
        ClickControl(dialog, IDCANCEL);
        EXPECT_EQ(dialog.result(), IDCANCEL);
    }
    // The third opening still shows the fill kind: the text kind picked before "Annulla" was
    // dropped.
    CRiassegnaStiliDlg dialog(nullptr, module);
    Open(dialog);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.GetDlgItem(1688))->currentText(), "Stile Tratteggio");
}

TEST_F(StyleSelectDialogs, RestyleChooserCancelledKeepsTheEntryShown) {
    CRiassegnaStiliDlg dialog(nullptr, module);
    Open(dialog);
    ClickControl(dialog, 1478);
    // With no answers left the fake chooser returns false, as if the user had cancelled the second
    // choice.
    g_chosen.clear();
    ClickControl(dialog, 1478);
    EXPECT_EQ(Text(dialog, 1690), QStringLiteral("Stile 5"));
    EXPECT_EQ(dialog.m_nFindElement, 5);
}

TEST_F(StyleSelectDialogs, TheChooserIsTheStyleTableOfTheKindInItsChoosingMode) {
    // Puts back the chooser that SetUp replaced, so the button opens the real style table.
    StyleChooserHook() = previous_;
    accesstest::Documento document;
    CRiassegnaStiliDlg dialog(nullptr, *document.drawing);
    Open(dialog);
    Pick(dialog, 1688, 5);
    // The handler is set up before the click on 1478, because that click opens the table and the
    // handler has to drive it and close it with its OK button.
    OnModal<CTableDlg>([](CTableDlg& table) {
        EXPECT_EQ(table.m_nMode, kTableDlgChoose);
        EXPECT_NE(dynamic_cast<CTabellaPuntoDlg*>(&table), nullptr) << "the point styles";
        EXPECT_FALSE(table.GetDlgItem(1136)->isEnabled()) << "a chooser applies nothing";
        ClickControl(table, 101);
    });
    ClickControl(dialog, 1478);
    // The handler picked no row, so code 1 is the entry the table itself proposed.
    EXPECT_EQ(dialog.m_nFindElement, 1);
    EXPECT_NE(Text(dialog, 1690), kNotChosen);
    EXPECT_FALSE(Text(dialog, 1690).isEmpty());
    ClickControl(dialog, IDCANCEL);
}

// ---- Seleziona per stile ---------------------------------------------------------------------------

TEST_F(StyleSelectDialogs, SelectByStyleAllowsAColourFilterOnlyForKindsThatHoldAColour) {
    CSelezionaPerStile dialog(nullptr, module);
    Open(dialog);
    // The order differs from the restyle dialog: dimension is last here, at index 5, but at index
    // 3 there. Indexes cannot be carried from one dialog's tests to the other's.
    EXPECT_EQ(Items(dialog, 1688), QStringList({"Stile Colore", "Stile Linea", "Stile Testo", "Stile Tratteggio",
                                                "Stile Punto", "Stile Quota"}));
    EXPECT_FALSE(Enabled(dialog, 1733)) << "colour style chosen";
    // These three controls belong to the colour filter and follow its check box, 1733.
    for (int id : {1518, 1734, 1735})
        EXPECT_FALSE(Enabled(dialog, id));
    Pick(dialog, 1688, 1);
    ASSERT_TRUE(Enabled(dialog, 1733));
    ClickControl(dialog, 1733);
    for (int id : {1518, 1734, 1735})
        EXPECT_TRUE(Enabled(dialog, id)) << id;
    // Moving to a kind without a colour must also clear the check box, or a filter the user can no
    // longer see as active would stay on.
    Pick(dialog, 1688, 5);
    EXPECT_FALSE(Enabled(dialog, 1733)) << "dimension chosen";
    EXPECT_EQ(dialog.m_bColour, 0) << "the check box was cleared";
    for (int id : {1518, 1734, 1735})
        EXPECT_FALSE(Enabled(dialog, id));
}

// The filter is the chosen colour's code when the box is checked and 0 when it is not. Here the
// chooser answers 5 for a colour, so the filtered cases expect 5.
TEST_F(StyleSelectDialogs, SelectByStyleHandsTheKindCodeEntryAndColourFilter) {
    struct Case {
        int index;
        bool colour;
        int32_t kind, element, filter;
    };
    const Case cases[] = {
        {0, false, kStileColore, 5, 0},     {1, true, kStileLinea, 3, 5},  {2, false, kStileTesto, 2, 0},
        {3, true, kStileCampitura, 6, 5},   {4, false, kStilePunto, 7, 0}, {5, false, kStileQuota, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // OK remembers the check box as well as the kind. Without this reset the text case, which
        // wants no filter, would open with the box still checked by the line case before it.
        ResetStyleDialogChoices();
        CSelezionaPerStile dialog(nullptr, module);
        Open(dialog);
        Pick(dialog, 1688, c.index);
        ClickControl(dialog, 1478);
        EXPECT_EQ(Text(dialog, 1690), QStringLiteral("Stile %1").arg(c.element));
        if (c.colour) {
            ClickControl(dialog, 1733);
            ClickControl(dialog, 1735);
            EXPECT_EQ(Text(dialog, 1734), QStringLiteral("Stile 5"));
        }
        ClickControl(dialog, IDOK);
        ASSERT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.m_nResultKind, c.kind);
        EXPECT_EQ(dialog.m_nElement, c.element);
        EXPECT_EQ(dialog.ColourFilter(), c.filter);
    }
}

// The entry is checked first, then the filter colour, and the colour only matters once its box is
// checked. Either gap keeps the dialog open with the focus on the button that fills it.
TEST_F(StyleSelectDialogs, SelectByStyleRefusesAMissingEntryOrFilterColour) {
    CSelezionaPerStile dialog(nullptr, module);
    Open(dialog);
    Pick(dialog, 1688, 1);
    ClickControl(dialog, IDOK);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts().back(), "Stile non selezionato");
    EXPECT_TRUE(dialog.GetDlgItem(1478)->hasFocus());
    ClickControl(dialog, 1478);
    ClickControl(dialog, 1733);
    ClickControl(dialog, IDOK);
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_TRUE(dialog.GetDlgItem(1735)->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
}

// Reopening restores the kind and the filter's check box but neither of the two entries, so the
// user has to choose both again before OK is accepted.
TEST_F(StyleSelectDialogs, SelectByStyleKindChangeDropsTheEntryAndReopensWithTheLastKinds) {
    {
        CSelezionaPerStile dialog(nullptr, module);
        Open(dialog);
        Pick(dialog, 1688, 2);
        ClickControl(dialog, 1478);
        Pick(dialog, 1688, 4);
        EXPECT_EQ(Text(dialog, 1690), QString()) << "a text style's entry is no point style";
        EXPECT_EQ(dialog.m_nElement, 0);
        ClickControl(dialog, 1478);
        ClickControl(dialog, 1733);
        ClickControl(dialog, 1735);
        ClickControl(dialog, IDOK);
        ASSERT_EQ(dialog.result(), IDOK);
    }
    CSelezionaPerStile dialog(nullptr, module);
    Open(dialog);
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.GetDlgItem(1688))->currentText(), "Stile Punto");
    EXPECT_EQ(dialog.m_bColour, 1);
    EXPECT_TRUE(Enabled(dialog, 1735));
    EXPECT_EQ(Text(dialog, 1690), QString());
    EXPECT_EQ(Text(dialog, 1734), QString());
}

// ---- through a view ------------------------------------------------------------------------------

class StyleSelectView : public viewtest::ViewTest {
  protected:
    // The base fixture is set up first and torn down last. g_chosen is not filled here, so a test
    // that opens a chooser sets its own answers and does not rely on those of an earlier test.
    void SetUp() override {
        ViewTest::SetUp();
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
        ResetStyleDialogChoices();
        previous_ = StyleChooserHook();
        StyleChooserHook() = &FakeChooser;
        g_asked.clear();
        ValoriPRO().aperturaPick = 0.002;
    }
    void TearDown() override {
        StyleChooserHook() = previous_;
        ResetStyleDialogChoices();
        ViewTest::TearDown();
    }
    // Takes drawing coordinates. The pointer first goes 3 pixels off and then onto the point, so
    // the view gets a real move even if the pointer was already there.
    void ClickAt(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint p = PixelOf(x, y);
        QTest::mouseMove(view, p + QPoint(3, 3));
        QTest::mouseMove(view, p);
        QTest::mouseClick(view, button, {}, p);
    }
    // Expands the stored object into a temporary one and reads the colour code at the place its
    // type's layout gives. The code is copied out before TerminateOggetto releases the temporary,
    // and CreateOggetto must be paired with it.
    int32_t Colour(int32_t code) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*d.drawing, BoxElementFind(d.drawing->oggetti, code), o);
        const int32_t colour = accesstest::GetInt(o.fissa, LayoutTipoOggetto(o.tipo)->riferimento[kIndiceColore]);
        TerminateOggetto(o);
        return colour;
    }
    // Asks the view whether a command is in progress: 1 once it has started, 0 after it has ended.
    int32_t Running() { return static_cast<int32_t>(SendMessage(view, WM_CAD_NOTIFY, 1, 0)); }

  private:
    StyleChooser previous_ = nullptr;
};

// The left clicks collect objects, the right click ends the selection and brings up the dialog,
// and its OK applies the change. The third line has the same colour but is not picked, which shows
// that the restyle stays within the selection.
TEST_F(StyleSelectView, RestyleCommandPutsTheChosenColourOnThePickedObjectsInOneUndoStep) {
    const int32_t a = AddLine(0.01, 0.01, 0.05, 0.01);
    const int32_t b = AddLine(0.01, 0.03, 0.05, 0.03);
    const int32_t c = AddLine(0.01, 0.05, 0.05, 0.05);
    Repaint();
    // New lines carry colour 1, so that is the style to find.
    g_chosen = {{kStileColore, 1}};
    view->OnCmdMsg(32965, nullptr);
    view->HideCursor();
    ASSERT_EQ(Running(), 1);
    ClickAt(0.03, 0.01);
    ClickAt(0.03, 0.03);
    OnModal<CRiassegnaStiliDlg>([](CRiassegnaStiliDlg& dialog) {
        ClickControl(dialog, 1478);
        // Both buttons ask for a colour and g_chosen holds one code per kind, so the answer is
        // swapped between the two clicks: find 1, put 5.
        g_chosen = {{kStileColore, 5}};
        ClickControl(dialog, 1479);
        ClickControl(dialog, IDOK);
    });
    // The point lies away from all three lines, and the dialog's handler is already waiting when
    // this click opens it.
    ClickAt(0.09, 0.07, Qt::RightButton);
    EXPECT_EQ(Running(), 0) << "the command ends after the dialog";
    EXPECT_EQ(Colour(a), 5);
    EXPECT_EQ(Colour(b), 5);
    EXPECT_EQ(Colour(c), 1) << "not picked";
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 1) << "one undo step went to the frame";
}

// Cancelling still ends the command, but the line keeps colour 1 and no undo step reaches the
// frame.
TEST_F(StyleSelectView, RestyleCancelledChangesNothing) {
    const int32_t a = AddLine(0.01, 0.01, 0.05, 0.01);
    Repaint();
    view->OnCmdMsg(32965, nullptr);
    view->HideCursor();
    ClickAt(0.03, 0.01);
    OnModal<CRiassegnaStiliDlg>([](CRiassegnaStiliDlg& dialog) { ClickControl(dialog, IDCANCEL); });
    ClickAt(0.09, 0.07, Qt::RightButton);
    EXPECT_EQ(Running(), 0);
    EXPECT_EQ(Colour(a), 1);
    EXPECT_EQ(frame->Count(WM_CAD_NOTIFY, 3), 0);
}

// The selection by style runs inside the selecting step of another command and adds to that
// command's own input record, so selCount goes from 0 to 2 without a click on either line.
TEST_F(StyleSelectView, ReselectByStyleAddsTheObjectsOfThatStyleToTheSelection) {
    AddLine(0.01, 0.01, 0.05, 0.01);
    AddLine(0.01, 0.03, 0.05, 0.03);
    Repaint();
    view->OnCmdMsg(32940, nullptr); // Modifica > Trasla: its first step selects
    view->HideCursor();
    ASSERT_EQ(Running(), 1);
    ASSERT_NE(view->editJob.inputRecord, nullptr);
    EXPECT_EQ(view->editJob.inputRecord->selCount, 0);
    g_chosen = {{kStileLinea, 1}};
    OnModal<CSelezionaPerStile>([](CSelezionaPerStile& dialog) {
        Pick(dialog, 1688, 1);
        ClickControl(dialog, 1478);
        ClickControl(dialog, IDOK);
    });
    view->OnCmdMsg(32963, nullptr);
    EXPECT_EQ(view->editJob.inputRecord->selCount, 2);
    // Only the line kind was asked for, because the colour filter was left unchecked.
    EXPECT_EQ(g_asked, std::vector<int32_t>({kStileLinea}));
}

} // namespace

} // namespace style_select_dialogs_test
