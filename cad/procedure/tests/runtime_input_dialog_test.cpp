// The run-time input dialog: one row per item of an assign-variables block, labels from the
// items or the variables, values checked against the variables' rules, answers kept in the
// items' slots.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/procedure/runtime_input_dialog.h"
#include "cad/procedure/tests/io_dialog_fixture.h"

namespace runtime_input_dialog_test {

namespace {

using dialogtest::MessageRecorder;

// Opens the input dialog over items built in memory and works it through typed text and clicks on
// button 101, which confirms. Row i, counted from 0, has its label at 1000 + i, its right-hand
// text at 1100 + i and its edit field at 1200 + i. The helpers add variables to the module, wrap
// their codes into items and hand the dialog pointers to those items. Confirmed values are read
// back from slot 0 of each item.
class RuntimeInput : public iotest::IODialogs {
  protected:
    // An integer variable with the rule "x > bound".
    int32_t PositiveVariable(const std::u16string& name, int32_t value) {
        VoceVariabile entry = treetest::VariableEntry(kVariabileIntera);
        // The rule sits in check 0 and takes limit 1 as its bound: with a bound of 0, the value 3
        // passes and -1 fails. The bound is the same for each variable made here; only the start
        // value varies.
        entry.controllo[0] = kCheckMaggiore;
        SetLimiteIntero(entry.limite1, 0);
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return Variable(entry, name, bytes);
    }
    std::vector<CCADPDlgItem> Items(std::vector<int32_t> codes) {
        std::vector<CCADPDlgItem> items(codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            items[i].varCode = codes[i];
        return items;
    }
    // Opens the dialog without blocking on the items.
    void Open(CProcDlgInput& dialog, std::vector<CCADPDlgItem>& items) {
        dialog.m_pModule = module;
        dialog.m_strCaption = QStringLiteral("Dati del pilastro");
        // The dialog keeps the addresses of the vector's elements, so the vector must outlive the
        // dialog and must not grow while it is open. The tests declare the items first, which
        // destroys them after the dialog.
        for (CCADPDlgItem& item : items)
            dialog.m_aItems.push_back(&item);
        ASSERT_TRUE(dialog.Create());
    }
    static int32_t SlotInt(CCADPDlgItem& item, RecordModulo& module, int32_t slot) {
        int32_t v = 0;
        // The slot is raw bytes, so the value is copied out instead of read through a cast
        // pointer.
        std::memcpy(&v, item.GetStoredSlot(module, slot), 4);
        return v;
    }
};

TEST_F(RuntimeInput, EveryItemGetsARowAndTheButtonsMoveBelowTheLast) {
    std::vector<CCADPDlgItem> one = Items({IntVariable(u"A")});
    std::vector<CCADPDlgItem> five = Items({IntVariable(u"B"), IntVariable(u"C"), IntVariable(u"D"),
                                            IntVariable(u"E"), IntVariable(u"F")});
    CProcDlgInput small, large;
    Open(small, one);
    Open(large, five);
    // The row pitch is measured from the first two edit fields, so the test does not depend on
    // font or template sizes.
    const int dy = large.GetDlgItem(1201)->y() - large.GetDlgItem(1200)->y();
    ASSERT_GT(dy, 0);
    EXPECT_EQ(large.windowTitle(), "Dati del pilastro");
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(Visible(large, 1200 + row)) << row;
        EXPECT_EQ(Label(large, 1000 + row), QString(QChar('B' + row)));
    }
    // Five rows are four more than one, so the buttons and the dialog's height must move by
    // exactly four pitches.
    EXPECT_EQ(large.GetDlgItem(101)->y(), small.GetDlgItem(101)->y() + 4 * dy);
    EXPECT_EQ(large.GetDlgItem(1564)->y(), small.GetDlgItem(1564)->y() + 4 * dy);
    EXPECT_GT(large.GetDlgItem(101)->y(), large.GetDlgItem(1204)->y());
    EXPECT_EQ(large.height(), small.height() + 4 * dy);
    // With one row the button lies one pitch below the edit field, which means that it takes the
    // place of a second row.
    EXPECT_EQ(dy, small.GetDlgItem(101)->y() - small.GetDlgItem(1200)->y());
}

TEST_F(RuntimeInput, LabelsComeFromTheItemOrFromTheVariable) {
    const int32_t lato = PositiveVariable(u"Lato", 3);
    const int32_t n = IntVariable(u"N", 4);
    std::vector<CCADPDlgItem> items = Items({lato, n});
    items[1].prefix = "Numero barre";
    items[1].suffix = "pz";
    // Two alignments are packed in one number: the low two bits are for the prefix, the next bits
    // for the suffix. Here 2 sets the prefix right and 1 sets the suffix to the centre.
    items[1].alignBits = 2 | (1 << 2);
    CProcDlgInput dialog;
    Open(dialog, items);
    EXPECT_EQ(Label(dialog, 1000), "Lato");
    EXPECT_EQ(Label(dialog, 1100), "x > 0");
    EXPECT_EQ(Label(dialog, 1001), "Numero barre");
    EXPECT_EQ(Label(dialog, 1101), "pz");
    EXPECT_TRUE(qobject_cast<QLabel*>(dialog.GetDlgItem(1001))->alignment() & Qt::AlignRight);
    EXPECT_TRUE(qobject_cast<QLabel*>(dialog.GetDlgItem(1101))->alignment() & Qt::AlignHCenter);
    // A variable without rule has an empty short rule text.
    EXPECT_EQ(Edit(dialog, 1201)->text(), "4");
    // Item 1 above has its own suffix, which takes the place of the rule text, so the empty rule
    // text needs a fresh item without one.
    std::vector<CCADPDlgItem> plain = Items({n});
    CProcDlgInput other;
    Open(other, plain);
    EXPECT_EQ(Label(other, 1100), "");
}

TEST_F(RuntimeInput, ATextFieldTakesOneCharacterLessThanTheTextLength) {
    // The length of 10 includes the terminating zero, so of the twelve characters typed below nine
    // stay.
    const int32_t t = Variable(treetest::VariableEntry(kVariabileTesto, 0, 0, 0, 0, 0, 10), u"T");
    std::vector<CCADPDlgItem> items = Items({t});
    CProcDlgInput dialog;
    Open(dialog, items);
    dialogtest::TypeInto(dialog, 1200, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(Edit(dialog, 1200)->text(), "abcdefghi");
    Click(dialog, 101);
    EXPECT_EQ(dialog.result(), IDOK);
    const auto* slot = reinterpret_cast<const char16_t*>(items[0].GetStoredSlot(*module, 0));
    EXPECT_EQ(std::u16string(slot), u"abcdefghi");
}

TEST_F(RuntimeInput, AValueAgainstTheRuleKeepsTheDialogOpenOnThatRowAndWritesNoSlot) {
    std::vector<CCADPDlgItem> items = Items({IntVariable(u"A", 1), IntVariable(u"B", 2), PositiveVariable(u"C", 3)});
    MessageRecorder messages;
    CProcDlgInput dialog;
    Open(dialog, items);
    dialogtest::TypeInto(dialog, 1200, QStringLiteral("10"));
    dialogtest::TypeInto(dialog, 1202, QStringLiteral("-1"));
    // The focus is put on the first row beforehand, so that finding it on row 2 later proves that
    // the dialog moved it.
    Edit(dialog, 1200)->setFocus();
    Click(dialog, 101);
    ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
    EXPECT_NE(MessageRecorder::Texts()[0].find("Validazione di C fallita"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1202));
    // The 10 typed for A breaks no rule, yet its slot still holds 1: a failure in a later row must
    // hold back the earlier rows too.
    EXPECT_EQ(SlotInt(items[0], *module, 0), 1);
    EXPECT_EQ(SlotInt(items[2], *module, 0), 3);

    dialogtest::TypeInto(dialog, 1202, QStringLiteral("7"));
    Click(dialog, 101);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(SlotInt(items[0], *module, 0), 10);
    EXPECT_EQ(SlotInt(items[2], *module, 0), 7);
    // The dialog writes only the slots; the variables are the block's to change.
    EXPECT_EQ(Int(items[0].varCode), 1);
}

} // namespace

} // namespace runtime_input_dialog_test
