/*
 * Checks the functions that fill combo boxes with a module's layers, its variables or a run of
 * string resources. The fixture creates a document with one drawing module for each test, and the
 * tests write its layer table directly and add variables through the database. A test refills the
 * same combo several times, so lines left from an earlier fill would show up as failures. The
 * string test needs no document and registers a small dialog template of its own.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <cstring>

#include "cad/engine/database/document_record.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/variables.h"
#include "cad/shell/dialog_lists.h"
#include "testsupport/dialog_test_support.h"

namespace dialog_lists_test {

namespace {

// A document with one drawing module whose layers and variables the test sets.
class ModuleLists : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(doc_);
        int32_t code = 0;
        OpenModulo(doc_, module_, kModuloDisegno, code, u"Pianta");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { TerminateDocumento(doc_); }

    void NameLayer(int32_t layer, const std::u16string& name) {
        VoceLayer& entry = module_->layer[IndiceLayer(layer)];
        // The slot is cleared first, so a shorter name leaves no tail of the old one. The name
        // must fit the slot.
        std::memset(entry.nome, 0, sizeof entry.nome);
        std::memcpy(entry.nome, name.data(), name.size() * 2);
    }
    int32_t AddVariable(const std::u16string& name, uint8_t type, uint8_t dimensions) {
        VoceVariabile entry{};
        entry.tipo = type;
        entry.dimensioni = dimensions;
        // An array here runs from 1 to 3 and so has three elements. A real scalar takes 8 bytes, a
        // real array 24 and an integer scalar 4.
        const int32_t elements = dimensions == 0 ? 1 : 3;
        if (dimensions > 0) entry.inferiore1 = 1, entry.superiore1 = 3;
        entry.lunghezza = elements * (type == kVariabileReale ? 8 : 4);
        const std::vector<uint8_t> value(static_cast<size_t>(entry.lunghezza), 0);
        // The name's length is given in bytes, two for each UTF-16 unit.
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(doc_, *module_, entry, value.data(), element, name.data(), kAccessoAggiungi);
        // The code is read back from the entry after the call that adds it; the tests look
        // variables up by it.
        return entry.codice;
    }

    RecordDocumento doc_{};
    RecordModulo* module_ = nullptr;
    QComboBox combo_;
};

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

TEST_F(ModuleLists, ALayerTableWithOnlyLayerZeroListsOneLine) {
    // Whatever the new module put in its table is wiped, so only what the test writes counts as in
    // use.
    std::memset(module_->layer, 0, sizeof module_->layer);
    NameLayer(0, u"Base");
    EXPECT_EQ(FillLayerCombo(&combo_, *module_, 0), 0);
    // Layer numbers are padded to three places, which keeps the names aligned.
    EXPECT_EQ(Items(combo_), QStringList{QStringLiteral("  0  Base")});
    EXPECT_EQ(combo_.itemData(0).toInt(), 0);
}

TEST_F(ModuleLists, LayersInUseAreListedInOrderAndTheRequestedOneSelected) {
    std::memset(module_->layer, 0, sizeof module_->layer);
    NameLayer(5, u"Quote");
    module_->layer[IndiceLayer(-12)].flags = 1; // hidden, without a name: still in use
    NameLayer(127, u"Ultimo");
    // The result is the position in the list, not the layer: -12, 0, 5 and 127 are listed, so
    // layer 5 is at 2. Layer 0 appears although the test wrote nothing to it.
    EXPECT_EQ(FillLayerCombo(&combo_, *module_, 5), 2);
    EXPECT_EQ(Items(combo_), (QStringList{QStringLiteral("-12  "), QStringLiteral("  0  "),
                                          QStringLiteral("  5  Quote"), QStringLiteral("127  Ultimo")}));
    EXPECT_EQ(combo_.currentIndex(), 2);
    // The item data carries the layer number, so a caller need not parse the text.
    EXPECT_EQ(combo_.itemData(0).toInt(), -12);
    // The drop-down list must be wide enough for its longest line.
    EXPECT_GE(combo_.view()->minimumWidth(),
              combo_.fontMetrics().horizontalAdvance(QStringLiteral("127  Ultimo")));

    EXPECT_EQ(FillLayerCombo(&combo_, *module_, 9), -1) << "layer 9 is not in use";
    EXPECT_EQ(combo_.currentIndex(), -1);
}

TEST_F(ModuleLists, VariablesAreFilteredByTypeAndDimensions) {
    const int32_t n = AddVariable(u"n", kVariabileIntera, 0);
    const int32_t x = AddVariable(u"x", kVariabileReale, 0);
    const int32_t v = AddVariable(u"v", kVariabileReale, 1);
    struct Case {
        int32_t code, type, mask;
        QStringList names;
        int32_t index;
    };
    // Type 0 lets every type through. In the mask, bit 0 admits scalars and bit 1 arrays of one
    // dimension: 0x1 leaves only x among the reals, and 0x2 only v. A requested variable that the
    // filter drops gives -1, as v does in the third case.
    const Case cases[] = {
        {x, 0, 0x7, {QStringLiteral("n"), QStringLiteral("x"), QStringLiteral("v")}, 1},
        {x, kVariabileReale, 0x7, {QStringLiteral("x"), QStringLiteral("v")}, 0},
        {v, kVariabileReale, 0x1, {QStringLiteral("x")}, -1},
        {v, 0, 0x2, {QStringLiteral("v")}, 0},
        {n, kVariabileTesto, 0x7, {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillVariableList(*module_, &combo_, c.code, c.type, c.mask), c.index)
            << c.type << "/" << c.mask;
        EXPECT_EQ(Items(combo_), c.names) << c.type << "/" << c.mask;
    }
    // The last case left the combo empty, so it is filled again with all three variables before
    // the item data is read.
    FillVariableList(*module_, &combo_, 0, 0, 0x7);
    EXPECT_EQ(combo_.itemData(2).toInt(), v);
}

TEST(FillComboFromStrings, FillsTheComboOfTheDialogWithConsecutiveTexts) {
    static const DialogItemTemplate items[] = {
        {WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 300, 5, 5, 60, 40, kClassComboBox, nullptr, nullptr},
    };
    static const DialogTemplate templates[] = {{9201, DS_SETFONT, 80, 50, "", 8, "DejaVu Sans", items, 1}};
    RegisterDialogTemplates(templates);
    CDialog dialog(9201);
    ASSERT_TRUE(dialog.Create());
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(300));
    // An old entry, to show that the fill replaces the list and does not append to it.
    combo->addItem(QStringLiteral("vecchio"));
    // Three texts with consecutive numbers, starting at 532.
    FillComboFromStrings(&dialog, 300, 532, 3);
    EXPECT_EQ(Items(*combo),
              (QStringList{QStringLiteral("No"), QStringLiteral("0 ÷ 2PI"), QStringLiteral("-PI ÷ +PI")}));
    FillComboFromStrings(&dialog, 301, 532, 3); // no such control: nothing happens
}

} // namespace

} // namespace dialog_lists_test
