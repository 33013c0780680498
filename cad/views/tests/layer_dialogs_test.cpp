// The layer dialogs on a module built through the engine: what the list and the boxes show, and
// what the layer table holds after the user's clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_lists.h"
#include "cad/views/layer_dialogs.h"
#include "cad/views/tests/modal_guard.h"
#include "testsupport/dialog_test_support.h"

namespace layer_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;
using modalguard::WhenModal;

// The two boxes relate to their flags in opposite ways: this one is checked when kLayerHidden is
// clear, kOwnColour when kLayerOwnColour is set.
constexpr int kVisible = 1724;
constexpr int kOwnColour = 1728;

// Holds a module built in memory, a direct pointer to its layer table and a recorder for the
// messages the dialogs show. Tests prepare layers through the table, act on the dialog's controls,
// then read the same table to see what was written. Each test gets a new fixture, so layers
// defined in one don't reach the next.
class LayerDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallCADResourceStrings();
        table = LayerTable(*d.drawing);
    }
    // Layer numbers can be negative while the table starts at 0, so kLayerMin maps to slot 0. The
    // number isn't checked against the range.
    VoceLayer& Entry(int32_t layer) { return table[layer - kLayerMin]; }
    // Replaces all flags of the entry and leaves its colour alone. The name is copied without a
    // terminator, so use it on an entry that has no name yet, with a text that fits nome.
    void Define(int32_t layer, int32_t flags, const char16_t* name = u"") {
        Entry(layer).flags = flags | kLayerDefined;
        std::u16string text(name);
        std::copy(text.begin(), text.end(), Entry(layer).nome);
    }
    // Gives the layer an object, which raises its count in the list and keeps it from being
    // deleted. The layer is set before Insert, as that is what stores the record.
    void AddLineOn(int32_t layer) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, 0, 0, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, 1.0);
        line.o.layer = layer;
        d.Insert(*d.drawing, line.o);
    }
    // Creates the dialog without running it modally, so the test keeps control and closes it with
    // EndDialog. The wait for activation matters to tests that type or look at the focus. A failed
    // ASSERT here leaves only this helper, not the test.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Selects the listed layers given, as a user does with Ctrl held.
    void Select(CImpostaLayer& dialog, std::initializer_list<int32_t> layers) {
        // Clearing first makes the selection exactly the given layers; an empty list leaves
        // nothing selected.
        dialog.List()->clearSelection();
        for (int32_t layer : layers) {
            const auto& listed = dialog.Listed();
            const auto row = std::find(listed.begin(), listed.end(), layer) - listed.begin();
            // A layer that isn't listed gives a row equal to the list's size, and the check stops
            // before topLevelItem is asked for it.
            ASSERT_LT(row, static_cast<long>(listed.size())) << layer;
            dialog.List()->topLevelItem(static_cast<int>(row))->setSelected(true);
        }
    }
    QCheckBox* Box(CDialog& dialog, int id) { return qobject_cast<QCheckBox*>(dialog.GetDlgItem(id)); }
    bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }

    accesstest::Documento d;
    VoceLayer* table = nullptr;
    MessageRecorder messages;
};

TEST_F(LayerDialogs, ListsTheDefinedLayersAndSelectsTheCurrentOne) {
    Define(-3, kLayerHidden | kLayerOwnColour, u"Muri");
    Define(5, 0, u"Testi");
    AddLineOn(5);
    AddLineOn(5);
    int32_t current = 5;
    // Value 40 holds the current layer; it is stored before the dialog is built, which then opens
    // with that layer selected.
    StoreValueMD(*d.drawing, &current, 40);
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    // Layer 0 is listed although the test never defined it, and the order is by number, negatives
    // first.
    EXPECT_EQ(dialog.Listed(), (std::vector<int32_t>{-3, 0, 5}));
    EXPECT_EQ(dialog.Selected(), (std::vector<int32_t>{5}));
    const QTreeWidgetItem* muri = dialog.List()->topLevelItem(0);
    QStringList shown;
    for (int column = 0; column < 10; ++column)
        shown << muri->text(column);
    // Column 2 shows visibility, so the hidden flag reads OFF there, while own colour in column 6
    // reads ON. The last column counts the layer's objects.
    EXPECT_EQ(shown.join(','), "-3,Muri,OFF,ON,ON,ON,ON,OFF,OFF,0");
    EXPECT_EQ(dialog.List()->topLevelItem(2)->text(9), "2");
    EXPECT_EQ(dialog.List()->headerItem()->text(2), "Visibilità");
    // No column title is cut: each section is as wide as its title needs.
    const QHeaderView* header = dialog.List()->header();
    for (int column = 0; column < 10; ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << dialog.List()->headerItem()->text(column).toStdString();
    EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1723)), "Testi");
    EXPECT_FALSE(Enabled(dialog, 1722)) << "a layer with objects cannot be deleted";
    EXPECT_FALSE(Enabled(dialog, 1478)) << "nothing to apply before the name is edited";
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, MixedSelectionShowsIndeterminateAndAClickMakesAllAgree) {
    Define(1, kLayerHidden);
    Define(2, 0);
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    Select(dialog, {1, 2});
    EXPECT_EQ(Box(dialog, kVisible)->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(Box(dialog, kVisible)->isTristate());
    EXPECT_FALSE(Enabled(dialog, 1723)) << "the name edits one layer only";
    // From the partial state a click goes to checked, which here means visible, so the hidden flag
    // is cleared on both layers.
    ClickControl(dialog, kVisible);
    EXPECT_EQ(Entry(1).flags & kLayerHidden, 0);
    EXPECT_EQ(Entry(2).flags & kLayerHidden, 0);
    EXPECT_EQ(Box(dialog, kVisible)->checkState(), Qt::Checked);
    // With the layers in agreement the third state is switched off, so further clicks only
    // alternate between checked and unchecked.
    EXPECT_FALSE(Box(dialog, kVisible)->isTristate());
    // A box shown set by its flag: checking it sets the flag of every selected layer.
    ClickControl(dialog, kOwnColour);
    EXPECT_NE(Entry(1).flags & kLayerOwnColour, 0);
    EXPECT_NE(Entry(2).flags & kLayerOwnColour, 0);
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(6), "ON");
    EXPECT_TRUE(dialog.m_bChanged);
    Select(dialog, {});
    EXPECT_FALSE(Enabled(dialog, kVisible));
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, OnlyEmptyLayersOtherThanZeroAreDeletedAndLoseNameAndColour) {
    Define(4, 0, u"Vuoto");
    Entry(4).colore = 0x123456;
    Define(6, 0);
    AddLineOn(6);
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    Select(dialog, {0});
    EXPECT_FALSE(Enabled(dialog, 1722));
    // Layer 4 alone could be deleted, but layer 6 holds a line and one such layer blocks the whole
    // selection.
    Select(dialog, {4, 6});
    EXPECT_FALSE(Enabled(dialog, 1722));
    Select(dialog, {4});
    ASSERT_TRUE(Enabled(dialog, 1722));
    ClickControl(dialog, 1722);
    // Comparing the whole entry with a zeroed one covers flags, name and colour together.
    const VoceLayer zero{};
    EXPECT_EQ(0, std::memcmp(&Entry(4), &zero, sizeof zero));
    EXPECT_EQ(dialog.Listed(), (std::vector<int32_t>{0, 6}));
    EXPECT_TRUE(dialog.Selected().empty());
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, CreateOffersTheFreeLayerNearestZeroNegativeFirst) {
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    std::vector<int32_t> offered;
    QString preselected;
    // Must be set up before the click on 1720: that click runs the creation dialog modally and
    // returns only after it closes, and the handler runs from a timer inside that loop. It copies
    // what it needs into locals for the checks afterwards.
    WhenModal<CCreaLayer>([&](CCreaLayer& create) {
        auto* combo = qobject_cast<QComboBox*>(create.GetDlgItem(1731));
        offered = create.m_aFree;
        preselected = combo->currentText();
        ClickControl(create, IDOK);
    });
    ClickControl(dialog, 1720);
    // There are 255 layers and only layer 0 is in use.
    EXPECT_EQ(offered.size(), 254u);
    EXPECT_EQ(preselected, "-1");
    EXPECT_NE(Entry(-1).flags & kLayerDefined, 0);
    EXPECT_EQ(dialog.Selected(), (std::vector<int32_t>{-1}));
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1723));
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, CreateIsOffWhenAllLayersAreDefined) {
    // Layer 0 is skipped because the list includes it anyway; with the 254 defined here that makes
    // 255.
    for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer)
        if (layer != 0) Define(layer, 0);
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    EXPECT_EQ(dialog.Listed().size(), 255u);
    EXPECT_FALSE(Enabled(dialog, 1720));
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, NamesAreTrimmedCutAndWarnedWhenDuplicateOrEmpty) {
    Define(1, 0, u"Muri");
    Define(2, 0);
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    Select(dialog, {2});
    TypeInto(dialog, 1723, "   ");
    ASSERT_TRUE(Enabled(dialog, 1478));
    ClickControl(dialog, 1478);
    EXPECT_EQ(messages.Texts().back(), "Il nome inserito è vuoto o contiene solo caratteri spazio.");
    EXPECT_EQ(LayerName(Entry(2)), "");
    TypeInto(dialog, 1723, "  MURI ");
    // The blanks are trimmed, and "MURI" counts as a duplicate of layer 1's "Muri" because case is
    // ignored.
    ClickControl(dialog, 1478);
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Nome layer duplicato.");
    EXPECT_EQ(LayerName(Entry(2)), "MURI") << "a duplicate name is stored all the same";
    EXPECT_FALSE(Enabled(dialog, 1478));
    // A name keeps the 63 characters the file keeps of it; what is typed past them is said so.
    const QString eighty(80, QLatin1Char('x'));
    TypeInto(dialog, 1723, eighty);
    // The limit is reported during typing, before the apply button is clicked.
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Il campo accetta al massimo 63 caratteri.");
    ClickControl(dialog, 1478);
    EXPECT_EQ(LayerName(Entry(2)), eighty.left(63));
    EXPECT_EQ(dialog.List()->topLevelItem(2)->text(1), eighty.left(63));
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, ColourOfTheSelectedLayerComesFromTheColourEditor) {
    Define(3, 0);
    // Stands in for the colour dialog: it receives the layer's present colour, 0 here, and
    // returning true accepts the new one.
    CImpostaLayer::SetColourEditor([](QWidget*, uint32_t& colour) {
        EXPECT_EQ(colour, 0u);
        colour = 0x00FF8040;
        return true;
    });
    CImpostaLayer dialog(*d.drawing, 0xFFFFFF);
    Open(dialog);
    Select(dialog, {3});
    ClickControl(dialog, 1732);
    // The editor is set on the class, not on this dialog, so it would stay in place for later
    // tests if it weren't reset.
    CImpostaLayer::SetColourEditor(nullptr);
    EXPECT_EQ(Entry(3).colore, 0x00FF8040);
    EXPECT_TRUE(dialog.m_bChanged);
    dialog.EndDialog(IDCANCEL);
}

TEST_F(LayerDialogs, SelectByLayerGivesTheChosenLayerNumber) {
    Define(-7, 0, u"Quote");
    int32_t current = -7;
    StoreValueMD(*d.drawing, &current, 40);
    CSelezionaPerLayer dialog(*d.drawing);
    Open(dialog);
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(1555));
    EXPECT_EQ(combo->count(), 2);
    // The layer number travels as the item's data, so the result depends on neither the row nor
    // the displayed text.
    EXPECT_EQ(combo->currentData().toInt(), -7);
    ClickControl(dialog, IDOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nLayer, -7);
}

} // namespace

} // namespace layer_dialogs_test
