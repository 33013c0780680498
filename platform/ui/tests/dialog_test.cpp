/*
 * Builds dialogs from the templates below and checks them as a user meets them: where controls
 * stand, what keys and clicks do, and which values come out. The fixture registers the templates
 * once, and the tests then name them by id. Layout tests compute most expected pixels from the
 * font metrics the dialog measured rather than from fixed figures. Interaction tests use
 * EditDialog, whose data lies outside the dialog, so that a typed value can be told from a stored
 * one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "platform/ui/dialog_cad.h"
#include "testsupport/dialog_fit.h"

namespace dialog_test {

namespace {

// Item 2010 spells out its style without WS_VISIBLE, and the first layout test relies on that to
// find it hidden.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

// A dialog with two edits, a push button, two radio groups, and the OK and Annulla buttons.
const DialogItemTemplate kEditItems[] = {
    {kChild | WS_TABSTOP | WS_BORDER, 1000, 10, 10, 60, 12, kClassEdit, nullptr, "x"},
    {kChild | WS_TABSTOP | WS_BORDER, 1001, 10, 26, 60, 12, kClassEdit, nullptr, nullptr},
    {kChild | WS_TABSTOP | BS_PUSHBUTTON, 1002, 80, 10, 40, 14, kClassButton, nullptr, "&Prova"},
    {kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 1010, 10, 44, 40, 10, kClassButton, nullptr, "&a"},
    {kChild | BS_AUTORADIOBUTTON, 1011, 10, 54, 40, 10, kClassButton, nullptr, "&b"},
    {kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 1020, 60, 44, 40, 10, kClassButton, nullptr, "&c"},
    {kChild | BS_AUTORADIOBUTTON, 1021, 60, 54, 40, 10, kClassButton, nullptr, "&d"},
    {kChild | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, IDC_CAD_OK, 10, 70, 40, 14, kClassButton, nullptr, "OK"},
    {kChild | WS_TABSTOP | BS_PUSHBUTTON, IDC_CAD_CANCEL, 60, 70, 40, 14, kClassButton, nullptr, "Annulla"},
};

// Every kind of control, in a template with its own font.
const DialogItemTemplate kKindItems[] = {
    {kChild | BS_PUSHBUTTON, 2000, 4, 4, 50, 14, kClassButton, nullptr, "Bottone"},
    {kChild | BS_AUTOCHECKBOX, 2001, 4, 20, 50, 10, kClassButton, nullptr, "Casella"},
    {kChild | BS_GROUPBOX, 2002, 60, 4, 80, 40, kClassButton, nullptr, "Gruppo"},
    {kChild | WS_BORDER, 2003, 4, 34, 50, 12, kClassEdit, nullptr, "mai mostrato"},
    {kChild | SS_LEFT, 2004, 4, 50, 56, 8, kClassStatic, nullptr, "&Testo && altro"},
    {kChild | WS_VSCROLL, 2005, 4, 60, 50, 30, kClassListBox, nullptr, nullptr},
    {kChild | SBS_VERT, 2006, 150, 4, 10, 50, kClassScrollBar, nullptr, nullptr},
    {kChild | CBS_DROPDOWNLIST, 2007, 60, 50, 80, 60, kClassComboBox, nullptr, nullptr},
    {kChild, 2008, 60, 70, 40, 20, 0, "msctls_progress32", "barra"},
    {kChild, 2009, 60, 94, 40, 10, 0x86, nullptr, nullptr}, // no such standard class: nothing made
    {WS_CHILD | WS_DISABLED, 2010, 4, 94, 40, 10, kClassEdit, nullptr, nullptr},
};

// Texts that the template's own font set within their controls but the desktop's font does not.
const DialogItemTemplate kNarrowItems[] = {
    {kChild | SS_LEFT, 3000, 4, 4, 40, 8, kClassStatic, nullptr, "Etichetta lunga"},
    {kChild | BS_AUTOCHECKBOX, 3001, 4, 16, 50, 10, kClassButton, nullptr, "&Casella lunga"},
    {kChild | BS_PUSHBUTTON, 3002, 4, 30, 40, 14, kClassButton, nullptr, "Annulla tutto"},
    {kChild | WS_BORDER, 3003, 80, 4, 40, 12, kClassEdit, nullptr, nullptr},
};
// A text far too long for its control: the dialog widens only so far.
const DialogItemTemplate kHopelessItems[] = {
    {kChild | SS_LEFT, 3100, 4, 4, 4, 8, kClassStatic, nullptr, "Un testo che non ci starebbe mai"},
};

// 9002 and 9003 share an item table, but 9003 counts one item, so it holds just the push button
// 2000; it has neither DS_SETFONT nor a face, which leads to the default font. 9004 needs a
// widening that stays within the limit, 9005 more than the limit allows.
const DialogTemplate kTemplates[] = {
    {9001, DS_SETFONT, 130, 90, "Prova", 8, "DejaVu Sans", kEditItems, std::size(kEditItems)},
    {9002, DS_SETFONT, 170, 110, "Tipi", 9, "DejaVu Sans Mono", kKindItems, std::size(kKindItems)},
    {9003, 0, 170, 110, "Senza carattere", 0, nullptr, kKindItems, 1},
    {9004, DS_SETFONT, 130, 50, "Stretta", 8, "DejaVu Sans", kNarrowItems, std::size(kNarrowItems)},
    {9005, DS_SETFONT, 130, 50, "Senza speranza", 8, "DejaVu Sans", kHopelessItems,
     std::size(kHopelessItems)},
};

class TemplatesRegistered : public ::testing::Test {
  protected:
    // Runs once before the suite's first test. kTemplates has static storage, so the registered
    // table stays valid for the whole run.
    static void SetUpTestSuite() { RegisterDialogTemplates(kTemplates); }
};

// A dialog editing one text and two choices that it stores into "data" outside.
class EditDialog : public CCADDialog {
  public:
    // The radio values are positions in their group, counted from 0: first = 1 checks 1011, and
    // second = 0 checks 1020.
    struct Data {
        QString text = QStringLiteral("iniziale");
        int32_t first = 1, second = 0;
    };
    // Keeps a reference, so the data must outlive the dialog; the tests declare it first.
    explicit EditDialog(Data& data) : CCADDialog(9001), data_(data) {}
    // Counts StoreData calls, which shows that a refused value was not stored and that Enter
    // stores again each time.
    int stores = 0;
    std::vector<int> commands;

  protected:
    void LoadData() override {
        text_ = data_.text;
        first_ = data_.first;
        second_ = data_.second;
    }
    void StoreData() override {
        ++stores;
        data_.text = text_;
        data_.first = first_;
        data_.second = second_;
    }
    // The same calls fill the controls and read them back, as m_bSaveAndValidate says. The text
    // comes last, so edit 1000 is the latest control exchanged when Fail is called, and a test
    // expects it to get the focus.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Radio(pDX, 1010, first_);
        DDX_Radio(pDX, 1020, second_);
        DDX_Text(pDX, 1000, text_);
        if (pDX->m_bSaveAndValidate && text_ == QStringLiteral("male")) pDX->Fail();
    }
    BOOL OnCommand(int id, UINT code) override {
        // Recorded before the base class acts, so a command that closes the dialog is kept too.
        if (code == BN_CLICKED) commands.push_back(id);
        return CCADDialog::OnCommand(id, code);
    }

  private:
    Data& data_;
    QString text_;
    int32_t first_ = -1, second_ = -1;
};

QLineEdit* Edit(CDialog& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

TEST_F(TemplatesRegistered, ControlsStandWhereTheirDialogUnitsPutThemInTheTemplatesFont) {
    CDialog dialog(9002);
    ASSERT_TRUE(dialog.Create());
    const CDlgTemplate& font = dialog.Template();
    // 9 points at 96 dpi: a 12-pixel font; a fixed-pitch font's base unit is its average width.
    EXPECT_EQ(font.Font().pixelSize(), 12);
    EXPECT_EQ(font.m_nCharWidth, QFontMetrics(font.Font()).averageCharWidth());
    EXPECT_EQ(font.m_nCharHeight, QFontMetrics(font.Font()).height());
    // Four horizontal units make one character width and eight vertical units one character
    // height, rounded down: with a character of 7 by 14, the 170 by 110 units become 297 by 192
    // pixels.
    EXPECT_EQ(dialog.size(), QSize(170 * font.m_nCharWidth / 4, 110 * font.m_nCharHeight / 8));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tipi"));

    struct Case {
        int id;
        const char* kind;
        QString text;
    };
    // Edit 2003 must start empty although its item has a text, and label 2004 loses its mnemonic
    // mark and shows the doubled one as a single "&".
    const Case cases[] = {
        {2000, "QPushButton", QStringLiteral("Bottone")},
        {2001, "QCheckBox", QStringLiteral("Casella")},
        {2002, "QGroupBox", QStringLiteral("Gruppo")},
        {2003, "QLineEdit", QString()},
        {2004, "QLabel", QStringLiteral("Testo & altro")},
        {2005, "QListWidget", QString()},
        {2006, "QScrollBar", QString()},
        {2007, "QComboBox", QString()},
        {2008, "CWnd", QStringLiteral("barra")},
    };
    for (const Case& c : cases) {
        QWidget* control = dialog.GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_TRUE(control->inherits(c.kind) ||
                    (std::string(c.kind) == "CWnd" && dynamic_cast<CWnd*>(control)))
            << c.id << " is " << control->metaObject()->className();
        EXPECT_EQ(GetWindowText(control), c.text) << c.id;
        const DialogItemTemplate& item =
            *std::find_if(std::begin(kKindItems), std::end(kKindItems),
                          [&](const DialogItemTemplate& i) { return i.id == c.id; });
        // The width is the mapped right edge less the mapped left one, which can differ from
        // mapping the width alone: with a character 7 wide, the scroll bar from 150 to 160 runs
        // from 262 to 280, 18 pixels, where 10 units alone give 17.
        const QRect expected(item.x * font.m_nCharWidth / 4, item.y * font.m_nCharHeight / 8,
                             (item.x + item.cx) * font.m_nCharWidth / 4 - item.x * font.m_nCharWidth / 4,
                             (item.y + item.cy) * font.m_nCharHeight / 8 - item.y * font.m_nCharHeight / 8);
        EXPECT_EQ(control->geometry().topLeft(), expected.topLeft()) << c.id;
        EXPECT_EQ(control->width(), expected.width()) << c.id;
        // The combo box gives its item's height to the dropped list, so its own height is checked
        // in a separate test.
        if (c.id != 2007) EXPECT_EQ(control->height(), expected.height()) << c.id;
        EXPECT_EQ(control->font(), dialog.font()) << c.id;
    }
    EXPECT_EQ(dialog.GetDlgItem(2009), nullptr);
    EXPECT_FALSE(dialog.GetDlgItem(2010)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(2010)->isEnabled());
}

TEST_F(TemplatesRegistered, ADialogWhoseTextsDoNotFitWidensEveryXUnitAlikeAndCutsNoText) {
    CDialog dialog(9004);
    ASSERT_TRUE(dialog.Create());
    const CDlgTemplate& font = dialog.Template();
    // Counts 64ths of a pixel per dialog unit. Unwidened it is the character width times 16, since
    // a quarter of a character is 16/64: a character 6 wide gives 96. The limit of 1.6 times that
    // is 153.6, and the 1 added below leaves room for rounding up.
    const int unit = font.UnitWidth64();
    EXPECT_GT(unit, font.m_nCharWidth * 16);
    EXPECT_LE(unit, font.m_nCharWidth * 16 * 1.6 + 1);
    EXPECT_TRUE(testsupport::CutTexts(dialog).isEmpty())
        << testsupport::CutTexts(dialog).join('\n').toStdString();
    // The layout keeps its shape: positions and widths widen by the same unit, heights stay.
    EXPECT_EQ(dialog.size(), QSize(130 * unit / 64, 50 * font.m_nCharHeight / 8));
    QWidget* edit = dialog.GetDlgItem(3003);
    EXPECT_EQ(edit->geometry(),
              QRect(80 * unit / 64, 4 * font.m_nCharHeight / 8, 120 * unit / 64 - 80 * unit / 64,
                    16 * font.m_nCharHeight / 8 - 4 * font.m_nCharHeight / 8));
    EXPECT_EQ(dialog.GetDlgItem(3000)->height(), 12 * font.m_nCharHeight / 8 - 4 * font.m_nCharHeight / 8);

    CDlgTemplate hopeless(9005);
    // No permitted widening makes this text fit, so the unit stops exactly at the limit: 96 x 1.6
    // rounded up is 154.
    EXPECT_EQ(hopeless.UnitWidth64(), static_cast<int>(std::ceil(hopeless.m_nCharWidth * 16 * 1.6)));
}

TEST_F(TemplatesRegistered, AComboBoxShowsOneLineAndDropsAListAsHighAsItsItem) {
    CDialog dialog(9002);
    ASSERT_TRUE(dialog.Create());
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(2007));
    ASSERT_NE(combo, nullptr);
    // The item's height covers the closed box and the open list together. With a character 14
    // high, 60 units are 105 pixels; a box 25 high with lines of 14 then leaves room for (105 -
    // 25) / 14 = 5 rows.
    const int listHeight = 60 * dialog.Template().m_nCharHeight / 8;
    EXPECT_EQ(combo->property("suiteListHeight").toInt(), listHeight);
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_EQ(combo->maxVisibleItems(), (listHeight - combo->height()) / combo->fontMetrics().height());
    EXPECT_FALSE(combo->isEditable());
}

TEST_F(TemplatesRegistered, ATemplateWithoutItsOwnFontIsMeasuredInSystemAtTenPoints) {
    CDlgTemplate source(9003);
    ASSERT_TRUE(source.IsOpen());
    EXPECT_EQ(source.GetFaceName(), QStringLiteral("System"));
    EXPECT_EQ(source.Font().pixelSize(), 13); // (10 x 96 + 36) / 72
    EXPECT_FALSE(CDlgTemplate(424242).IsOpen());
}

TEST_F(TemplatesRegistered, ChildControlsOfAnotherTemplateAreMovedByTheOffsets) {
    EditDialog::Data data;
    EditDialog dialog(data);
    ASSERT_TRUE(dialog.Create());
    // Ten of the eleven items are made, because 2009 has no known class. The two templates share
    // no ids, so GetDlgItem finds the added controls without confusion.
    ASSERT_EQ(dialog.CreateChildControls(9002, 0, 10, 20), 10);
    CDlgTemplate source(9002);
    QWidget* first = dialog.GetDlgItem(2000);
    ASSERT_NE(first, nullptr);
    // The offsets are pixels added after the conversion from dialog units, not units themselves.
    EXPECT_EQ(first->pos(), QPoint(4 * source.m_nCharWidth / 4 + 10, 4 * source.m_nCharHeight / 8 + 20));
    // Measured in their own template's font, shown in the dialog's.
    EXPECT_EQ(first->font(), dialog.font());
    EXPECT_EQ(dialog.CreateChildControls(424242, 0, 0, 0), 0);
}

TEST_F(TemplatesRegistered, EnterStoresTheValuesAndMovesOnWhileTheDialogStaysOpen) {
    EditDialog::Data data;
    EditDialog dialog(data);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.m_bInitialized, 1);
    QLineEdit* edit = Edit(dialog, 1000);
    EXPECT_EQ(edit->text(), QStringLiteral("iniziale"));
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dialog.GetDlgItem(1011))->isChecked());

    edit->setFocus();
    // With the old text selected, typing replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("nuovo"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.stores, 1);
    EXPECT_EQ(data.text, QStringLiteral("nuovo"));
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1001));
    // Enter arrives as IDOK and not as the OK button's IDC_CAD_OK, so the dialog can tell the key
    // that stores and stays from the button that closes.
    EXPECT_EQ(dialog.commands, std::vector<int>{IDOK});

    // The keypad's Enter is the same key.
    QTest::keyClick(dialog.GetDlgItem(1001), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.stores, 2);
}

TEST_F(TemplatesRegistered, TheButtonsCloseTheDialogAndOnlyOkKeepsWhatWasTyped) {
    struct Case {
        const char* how;
        int result;
        QString text;
    };
    const Case cases[] = {
        {"ok", IDOK, QStringLiteral("scritto")},
        {"cancel", IDCANCEL, QStringLiteral("iniziale")},
        {"escape", IDCANCEL, QStringLiteral("iniziale")},
        {"close", IDCANCEL, QStringLiteral("iniziale")},
    };
    for (const Case& c : cases) {
        EditDialog::Data data;
        EditDialog dialog(data);
        ASSERT_TRUE(dialog.Create());
        Edit(dialog, 1000)->setText(QStringLiteral("scritto"));
        // A std::string, because == on two char pointers would compare addresses and not the
        // words.
        const std::string how = c.how;
        if (how == "ok")
            QTest::mouseClick(dialog.GetDlgItem(IDC_CAD_OK), Qt::LeftButton);
        else if (how == "cancel")
            QTest::mouseClick(dialog.GetDlgItem(IDC_CAD_CANCEL), Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(Edit(dialog, 1000), Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible()) << c.how;
        EXPECT_EQ(dialog.result(), c.result) << c.how;
        EXPECT_EQ(data.text, c.text) << c.how;
    }
}

TEST_F(TemplatesRegistered, AValueThatCannotBeReadKeepsTheDialogOpenAndTheDataUnchanged) {
    // IDOK stands for Enter in an edit, IDC_CAD_OK for a click on the button; both have to refuse
    // the text "male", for which DoDataExchange calls Fail.
    for (int button : {IDOK, IDC_CAD_OK}) {
        EditDialog::Data data;
        EditDialog dialog(data);
        ASSERT_TRUE(dialog.Create());
        QLineEdit* edit = Edit(dialog, 1000);
        edit->setText(QStringLiteral("male"));
        // The focus starts elsewhere, so finding it on the edit afterwards proves that the failure
        // moved it.
        dialog.GetDlgItem(1001)->setFocus();
        if (button == IDOK)
            QTest::keyClick(dialog.GetDlgItem(1001), Qt::Key_Return);
        else
            QTest::mouseClick(dialog.GetDlgItem(IDC_CAD_OK), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << button;
        EXPECT_EQ(dialog.stores, 0) << button;
        EXPECT_EQ(data.text, QStringLiteral("iniziale")) << button;
        EXPECT_EQ(dialog.focusWidget(), edit) << "the focus goes to the control that failed";
        EXPECT_EQ(edit->selectedText(), QStringLiteral("male"));
    }
}

TEST_F(TemplatesRegistered, EnterOnAFocusedPushButtonPressesThatButton) {
    EditDialog::Data data;
    EditDialog dialog(data);
    ASSERT_TRUE(dialog.Create());
    QWidget* button = dialog.GetDlgItem(1002);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // A focused push button takes Enter for itself: its own id is reported, no IDOK follows and
    // nothing is stored.
    EXPECT_EQ(dialog.commands, std::vector<int>{1002});
    EXPECT_EQ(dialog.stores, 0);

    // On the OK button Enter therefore closes the dialog, unlike Enter in an edit.
    dialog.GetDlgItem(IDC_CAD_OK)->setFocus();
    QTest::keyClick(dialog.GetDlgItem(IDC_CAD_OK), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(TemplatesRegistered, EachRadioGroupKeepsItsOwnChoice) {
    EditDialog::Data data;
    // The opposite of the defaults, so 1010 and 1021 start checked.
    data.first = 0;
    data.second = 1;
    EditDialog dialog(data);
    ASSERT_TRUE(dialog.Create());
    auto radio = [&](int id) { return qobject_cast<QRadioButton*>(dialog.GetDlgItem(id)); };
    EXPECT_TRUE(radio(1010)->isChecked());
    EXPECT_TRUE(radio(1021)->isChecked());
    // The click goes near the left end, where the round mark is, because a radio button does not
    // react to clicks beside its mark and label.
    QTest::mouseClick(radio(1011), Qt::LeftButton, {}, QPoint(6, radio(1011)->height() / 2));
    EXPECT_FALSE(radio(1010)->isChecked());
    EXPECT_TRUE(radio(1021)->isChecked()) << "a click in one group leaves the other alone";
    QTest::mouseClick(dialog.GetDlgItem(IDC_CAD_OK), Qt::LeftButton);
    EXPECT_EQ(data.first, 1);
    EXPECT_EQ(data.second, 1);
}

} // namespace

} // namespace dialog_test
