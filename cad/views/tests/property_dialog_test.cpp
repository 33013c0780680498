/*
 * Checks the properties dialog against the record it edits. Usually objects are inserted in a
 * drawing, Select has the engine fill the record from them, and CInputPropertyDlg is built on that
 * record, worked through its controls and closed; the record is then read back. Some cases fill
 * the row table by hand, to get rows that no simple object gives. Values are stored in metres and
 * shown in the user's unit, and rows count from 0 in the controls but from 1 in the value
 * functions. The smaller dialogs for display control and array indices are tested here too.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "cad/engine/commands/property_edits.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/render/tests/dimension_test_object.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/unit_records.h"
#include "cad/views/line_style_table.h"
#include "cad/views/property_dialog.h"
#include "cad/views/spin_button.h"
#include "cad/views/style_select_dialogs.h"
#include "cad/views/tests/modal_guard.h"
#include "cad/views/text_input_dialogs.h"
#include "platform/ui/dialog_cad.h"
#include "testsupport/dialog_test_support.h"

namespace property_dialog_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

constexpr int kOk = 101;
constexpr int kCancel = 1564;
constexpr int kExpand = 1408;
constexpr int kLayer = 1555;
constexpr int kSpin = 1418;
constexpr int kRowsGroup = 1411;
// The three bases address rows: row k has its name at 10000 + k, its value at 11000 + k and its
// variable box at 12000 + k, with k from 0. The value field of row 6 is thus 11006.
constexpr int kName = 10000;
constexpr int kValue = 11000;
constexpr int kVariable = 12000;
// The rows of a line: six placement rows, then its end vector.
constexpr int kRowX2 = 6;

// A drawing module and the properties command's record, filled by the engine from a selection.
class PropertyDialog : public ::testing::Test {
  protected:
    // Centimetres changes the unit of the whole application, so the units are initialised again
    // before each test.
    void SetUp() override {
        InitUnitSettings();
        InstallCADResourceStrings();
    }
    // The record owns the tables, the selection list and the object being built, and none of these
    // is freed with the record itself. The last two are checked first because hand-made tables
    // come without them.
    void TearDown() override {
        LiberaTabelleProprieta(*record);
        if (record->selList) Deallocate(record->selList);
        if (record->objectBuilt.fissa) TerminateOggetto(record->objectBuilt);
    }

    // A line is stored as a start point and a vector, not as two points: from (0.01, 0.02) to
    // (0.05, 0.02) it keeps the vector (0.04, 0). The returned code is what Select takes.
    int32_t AddLine(double x1, double y1, double x2, double y2, int32_t layer = 0, int32_t lineStyle = 1) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x1, y1, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, x2 - x1);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, y2 - y1);
        accesstest::SetStyle(line.o, kIndiceLinea, lineStyle);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        line.o.layer = layer;
        return d.Insert(*d.drawing, line.o);
    }
    // Gives the object styles from the tables. A style code left at 0 means the object carries its
    // own attributes, so the tests of own colours and line styles insert their objects directly.
    int32_t Add(OggettoEspanso& o) {
        accesstest::SetStyle(o, kIndiceColore, 1);
        if (o.tipo != kTipoQuota) accesstest::SetStyle(o, kIndiceLinea, 1);
        return d.Insert(*d.drawing, o);
    }
    // The engine fills the dialog fields from the selected objects.
    void Select(const std::vector<int32_t>& codes) {
        const int32_t bytes = static_cast<int32_t>((codes.size() + 1) * sizeof(ElementoSelezione));
        Allocate(record->selList, bytes);
        record->selListBytes = bytes;
        for (int32_t code : codes) {
            // Entries are appended at selCount, which is not reset here, so Select is meant to be
            // called once in a test.
            ElementoSelezione& e = record->selList[record->selCount++];
            e.stato = kSelInsieme1;
            e.codice = code;
        }
        record->command = 110000;
        // Fills record->properties, which the dialog reads, so it has to run before the dialog is
        // built.
        ModificaOggettoProprieta(d.doc, *d.drawing, *record, 1);
    }
    // The window must be active because a widget reports focus only in an active window. A failed
    // ASSERT leaves this helper but not the calling test.
    void Open(CDialog& dialog) {
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    static QString Text(CDialog& dialog, int id) { return GetWindowText(dialog.GetDlgItem(id)); }
    // Takes the row counted from 1, so the row of control kRowX2 is read as Value(kRowX2 + 1). The
    // result is in metres whatever unit the fields show.
    double Value(int32_t row) { return ValoreRealeRiga(record->properties.object, row); }
    // One centimetre is 0.01 m and two decimals are shown, so a stored 0.04 reads "4.00 cm". Call
    // it before the dialog opens, as the fields are written then.
    static void Centimetres() {
        LinearUnit& unit = ApplicationUnits().m_unitLinear;
        unit.m_dFactor = 0.01;
        unit.m_nKind = 2;
        unit.m_nDecimals = 2;
        unit.m_nAbbrevLen = 2;
        unit.m_szAbbrev[0] = u'c';
        unit.m_szAbbrev[1] = u'm';
    }

    accesstest::Documento d;
    std::unique_ptr<RecordInput> record = std::make_unique<RecordInput>();
    MessageRecorder messages;
};

TEST_F(PropertyDialog, LineShowsItsTypeInTheCaptionAndItsRowsInTheUsersUnit) {
    Centimetres();
    Select({AddLine(0.01, 0.02, 0.05, 0.02)});
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Proprietà Retta"));
    EXPECT_EQ(Text(dialog, kName), QStringLiteral("xo"));
    EXPECT_EQ(Text(dialog, kValue), QStringLiteral("1.00 cm"));
    EXPECT_EQ(Text(dialog, kName + kRowX2), QStringLiteral("X2-X1"));
    EXPECT_EQ(Text(dialog, kValue + kRowX2), QStringLiteral("4.00 cm"));
    // Six rows of placement, two of the end vector and four more, among them the thickness at row
    // 9.
    EXPECT_EQ(dialog.RowsShown(), 12);
    EXPECT_TRUE(dialog.GetDlgItem(kSpin)->isHidden()) << "a line has no elements";
    EXPECT_EQ(Text(dialog, kRowsGroup), QStringLiteral("Retta"));
    // The bindings are out of sight until the user asks for them.
    EXPECT_EQ(Text(dialog, kExpand), QStringLiteral("&Parametri  >>"));
    // The width is taken while the bindings are hidden, to compare with the opened dialog.
    const int reduced = dialog.width();
    ClickControl(dialog, kExpand);
    EXPECT_EQ(Text(dialog, kExpand), QStringLiteral("<<  &Parametri"));
    EXPECT_GT(dialog.width(), reduced);
    auto* variables = qobject_cast<QComboBox*>(dialog.GetDlgItem(kVariable));
    ASSERT_NE(variables, nullptr);
    EXPECT_TRUE(variables->isVisible());
    EXPECT_EQ(variables->itemText(0), QStringLiteral("Parametro assente"));
    // An unbound row has nothing selected; "Parametro assente" is only the entry that removes a
    // binding.
    EXPECT_EQ(variables->currentIndex(), -1);
    EXPECT_TRUE(dialog.GetDlgItem(kVariable + 9)->isHidden()) << "the thickness rows cannot be bound";
}

TEST_F(PropertyDialog, OkWritesTheTypedLengthAndCancelLeavesTheRecord) {
    Centimetres();
    const int32_t line = AddLine(0.01, 0.02, 0.05, 0.02);
    Select({line});
    {
        CInputPropertyDlg dialog(*d.drawing, *record);
        Open(dialog);
        TypeInto(dialog, kValue + kRowX2, "7.5");
        ClickControl(dialog, kCancel);
        EXPECT_EQ(dialog.result(), IDCANCEL);
        // Read after the dialog closed: the typed 7.5 never reached the record, which still holds
        // 0.05 - 0.01.
        EXPECT_DOUBLE_EQ(Value(kRowX2 + 1), 0.04);
    }
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    TypeInto(dialog, kValue + kRowX2, "7.5");
    ClickControl(dialog, kOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
    // A number typed without a unit is taken in the user's unit, so 7.5 cm becomes 0.075 m. The
    // tolerance covers the conversion.
    EXPECT_NEAR(Value(kRowX2 + 1), 0.075, 1e-12);
    EXPECT_DOUBLE_EQ(Value(kRowX2 + 2), 0.0) << "rows the user did not touch stay";
}

TEST_F(PropertyDialog, UntouchedRealKeepsEveryDigitThoughTheFieldShowsFewer) {
    const double x = 0.0123456789012345;
    Select({AddLine(0.0, 0.0, x, 0.0)});
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    // Makes sure the case means something: the field must really show fewer digits than the value
    // has.
    EXPECT_NE(Text(dialog, kValue + kRowX2), QString::number(x, 'g', 17));
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
    // Compared exactly, because a field the user did not touch must not be read back from its
    // shortened text.
    EXPECT_EQ(Value(kRowX2 + 1), x);
}

TEST_F(PropertyDialog, FocusedRowShowsItsHelpInTheStatusBar) {
    Select({AddLine(0.01, 0.02, 0.05, 0.02)});
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    dialog.ValueField(kRowX2)->setFocus();
    // Lets the pending focus events arrive before the status text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Ordinata relativa x del punto finale"));
    EXPECT_EQ(dialog.ValueField(kRowX2)->toolTip(), dialog.StatusText());
    // Enter moves on to the next value field, and with it the help.
    QTest::keyClick(dialog.ValueField(kRowX2), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.ValueField(kRowX2 + 1)->hasFocus());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Ordinata relativa y del punto finale"));
}

TEST_F(PropertyDialog, ElementSpinStepsThroughThePolylineSegments) {
    Centimetres();
    // Two segments, 1 cm to the right and then 2 cm up, so the second starts at (1 cm, 0).
    geotest::Polilinea polyline(
        {{kElementoSegmento, {0.01, 0.0, 0.0}}, {kElementoSegmento, {0.0, 0.02, 0.0}}});
    Select({Add(polyline.o)});
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    QWidget* spin = dialog.GetDlgItem(kSpin);
    ASSERT_FALSE(spin->isHidden());
    EXPECT_EQ(Text(dialog, kRowsGroup), QStringLiteral("Polilinea"));
    // At index 0 the rows describe the whole polyline; the spin then goes through its elements
    // from 1.
    EXPECT_EQ(dialog.RowsShown(), 10);

    ASSERT_TRUE(PressSpinArrow(spin, true));
    EXPECT_EQ(dialog.ElementIndex(), 1);
    EXPECT_EQ(Text(dialog, kRowsGroup), QStringLiteral("Retta"));
    EXPECT_EQ(dialog.RowsShown(), 8);
    EXPECT_EQ(Text(dialog, kName), QStringLiteral("x1"));
    // The start point takes rows 0 to 2 in an element, so the vector begins at row 3 and not at
    // row 6 as in a line.
    EXPECT_EQ(Text(dialog, kName + 3), QStringLiteral("X2-X1"));
    EXPECT_EQ(Text(dialog, kValue + 3), QStringLiteral("1.00 cm"));
    EXPECT_TRUE(dialog.ValueField(0)->isReadOnly()) << "the start point follows the elements before";
    EXPECT_TRUE(dialog.ValueField(3)->hasFocus()) << "the first editable row has the focus";

    PressSpinArrow(spin, true);
    EXPECT_EQ(dialog.ElementIndex(), 2);
    EXPECT_EQ(Text(dialog, kValue), QStringLiteral("1.00 cm")) << "segment 2 starts where segment 1 ends";
    EXPECT_EQ(Text(dialog, kValue + 4), QStringLiteral("2.00 cm"));
    TypeInto(dialog, kValue + 4, "3");
    // Pressed with 3 typed in the last element: the index stays at 2 and the typed text must
    // survive until the element is really left.
    PressSpinArrow(spin, true);
    EXPECT_EQ(dialog.ElementIndex(), 2) << "there is no element after the last";

    PressSpinArrow(spin, false);
    EXPECT_EQ(dialog.ElementIndex(), 1);
    Vettore3 start{};
    TestaElementoPL head{};
    double body[kMaxRealiElemento] = {};
    // Read from the object itself, since the dialog's rows now describe element 1. The typed 3 cm
    // must appear as 0.03 in the y part of element 2.
    PolilineaGetElemKE(record->objectBuilt, 2, start, head, body);
    EXPECT_NEAR(body[1], 0.03, 1e-12) << "leaving an element writes it into the object being built";
    PressSpinArrow(spin, false);
    EXPECT_EQ(dialog.ElementIndex(), 0);
    EXPECT_EQ(Text(dialog, kName), QStringLiteral("xo"));
    EXPECT_EQ(dialog.RowsShown(), 10);
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(PropertyDialog, ElementSpinStepsThroughTheDimensionPoints) {
    dimtest::Dimensione dimension(10, {{0.0, 0.0}, {0.01, 0.0}, {0.03, 0.0}}, 0.01);
    Select({Add(dimension.Pronta())});
    // Building and selecting the dimension must raise no message, otherwise the checks below would
    // rest on a faulty object.
    EXPECT_TRUE(messages.Texts().empty());
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    QWidget* spin = dialog.GetDlgItem(kSpin);
    PressSpinArrow(spin, true);
    // Element 1 of a dimension is its starting point with two rows; the measured points follow
    // from element 2 with seven rows each.
    EXPECT_EQ(Text(dialog, kRowsGroup), QStringLiteral("Punto di partenza quota"));
    EXPECT_EQ(dialog.RowsShown(), 2);
    PressSpinArrow(spin, true);
    EXPECT_EQ(Text(dialog, kRowsGroup), QStringLiteral("Punto quota"));
    EXPECT_EQ(dialog.RowsShown(), 7);
    EXPECT_EQ(Text(dialog, kName), QStringLiteral("Quota"));
    EXPECT_EQ(Text(dialog, kName + 6), QStringLiteral("Sostituisce Testo"));
    TypeInto(dialog, kValue + 6, "dieci");
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    // Element 2 is the one shown when OK is pressed; no spin press has written it before that.
    int32_t position = 2;
    AccessElemQU(record->objectBuilt, position, head, body, 11);
    // The replacement text starts at byte 40 of the body in 16-bit characters, and head[9] gives
    // its length, here 5.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(body + 40), head[9]), u"dieci")
        << "OK writes the element shown";
}

TEST_F(PropertyDialog, ValueBreakingItsRowsRuleIsRefusedAndFocused) {
    accesstest::Oggetto polygon(kTipoPoligono);
    accesstest::PutReal(polygon.o.fissa + kDimRiferimento, 0.02);
    accesstest::PutInt(polygon.o.fissa + kOffPoligonoLati, 6);
    Select({Add(polygon.o)});
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    // The number of sides stands at row 7, after the six placement rows and the radius.
    EXPECT_EQ(Text(dialog, kName + 7), QStringLiteral("NL"));
    TypeInto(dialog, kValue + 7, "2");
    ClickControl(dialog, kOk);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_FALSE(messages.Texts().empty());
    // 2 is just below the lowest number of sides allowed. The refusal keeps the dialog open and
    // leads the user back to the field.
    EXPECT_EQ(messages.Texts().back(), "ATTENZIONE! Inserire un valore intero compreso tra 3 e 20.");
    EXPECT_TRUE(dialog.ValueField(7)->hasFocus());
    TypeInto(dialog, kValue + 7, "8");
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
    // The first 8 is the row counted from 1, which is control row 7; the second is the number of
    // sides typed.
    EXPECT_EQ(ValoreInteroRiga(record->properties.object, 8), 8);
}

TEST_F(PropertyDialog, DegenerateRadiusIsRefusedWithAMessageAndTheDialogStays) {
    accesstest::Oggetto circle(kTipoCerchio);
    accesstest::PutReal(circle.o.fissa + kDimRiferimento, 0.02);
    Select({Add(circle.o)});
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    // Row 6 of a circle is its radius. Zero is refused with a single message and can be corrected
    // in the same dialog.
    TypeInto(dialog, kValue + 6, "0");
    ClickControl(dialog, kOk);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages.Texts().size(), 1u);
    TypeInto(dialog, kValue + 6, "0.5");
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
}

TEST_F(PropertyDialog, MixedSelectionKeepsTheFieldsTheUserLeftAlone) {
    for (int32_t layer : {2, 5}) {
        // The layer table is shifted by 127: layer 2 is entry 129 and layer 5 entry 132. Both get
        // a name here, and layer 5 is looked up in the combo box further down.
        VoceLayer& entry = LayerTable(*d.drawing)[layer + 127];
        entry.nome[0] = u'L';
    }
    // The two lines differ in layer and line style but share colour style 1.
    Select({AddLine(0, 0, 0.01, 0, 2, 1), AddLine(0, 0.01, 0.01, 0.01, 5, 2)});
    {
        CInputPropertyDlg dialog(*d.drawing, *record);
        Open(dialog);
        auto* layers = qobject_cast<QComboBox*>(dialog.GetDlgItem(kLayer));
        EXPECT_EQ(layers->currentIndex(), -1) << "the objects lie on different layers";
        EXPECT_EQ(dialog.RowsShown(), 0) << "several objects show no rows";
        ClickControl(dialog, kOk);
        EXPECT_EQ(dialog.result(), IDOK);
    }
    const DatiProprieta& p = record->properties;
    // Fields left alone come back with the marks for differing values instead of a real layer or
    // style, so the objects can keep their own.
    EXPECT_EQ(p.dialogLayer, kLayerDiversi);
    EXPECT_EQ(p.styleCodes[1], kStileDiverso);
    EXPECT_EQ(p.forceColour, 0);
    // Choosing a layer is a change the user made.
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    auto* layers = qobject_cast<QComboBox*>(dialog.GetDlgItem(kLayer));
    // The item is found by its layer number, not by its position in the list.
    layers->setCurrentIndex(layers->findData(5));
    ClickControl(dialog, kOk);
    EXPECT_EQ(record->properties.dialogLayer, 5);
}

TEST_F(PropertyDialog, DisplayControlLeftWithoutChoiceKeepsObjectsThatDiffer) {
    CControlloAttributi dialog;
    // -1 stands for objects that differ and must come back unchanged when nothing is chosen.
    dialog.m_nColour = -1;
    dialog.m_nThickness = 1;
    dialog.m_nStyleZoom = 0;
    // The mask 3 sets the two lowest bits only, which leaves the third setting, the style zoom,
    // disabled.
    dialog.m_nEnableMask = 3;
    Open(dialog);
    EXPECT_FALSE(dialog.GetDlgItem(1727)->isEnabled()) << "style zoom is not offered";
    ClickControl(dialog, IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_nColour, -1);
    EXPECT_EQ(dialog.m_nThickness, 1);
    EXPECT_EQ(dialog.m_nStyleZoom, 0);
}

// A style chooser that the user cancels, and one that chooses colour style 3.
bool CancelChooser(RecordModulo&, int32_t, int32_t&, QString&, QWidget*) {
    // Returning false reports a cancelled choice; the code is left as it was.
    return false;
}
bool ChooseThree(RecordModulo&, int32_t, int32_t& code, QString&, QWidget*) {
    code = 3;
    return true;
}

TEST_F(PropertyDialog, ClearingAnExplicitColourAsksForAStyleAndCancellingKeepsIt) {
    accesstest::Oggetto line(kTipoRetta);
    accesstest::PutReal(line.o.fissa + kDimRiferimento, 0.01);
    accesstest::SetStyle(line.o, kIndiceLinea, 1);
    // Only the line style was set, so the colour code is 0 and the box for the explicit colour
    // starts ticked.
    Select({d.Insert(*d.drawing, line.o)});
    ASSERT_EQ(record->properties.styleCodes[0], 0) << "the line has its own colour";
    // The hook is shared by the whole program, so the chooser found here is put back at the end.
    const StyleChooser saved = StyleChooserHook();
    StyleChooserHook() = CancelChooser;
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    EXPECT_EQ(Text(dialog, 1381), QStringLiteral("Stile &Linea"));
    auto* attribute = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1414));
    ASSERT_TRUE(attribute->isChecked());
    // The click first unticks the box and asks for a style; without one the line would have no
    // colour at all, so the tick returns.
    ClickControl(dialog, 1414);
    EXPECT_TRUE(attribute->isChecked()) << "cancelling the chooser ticks the box again";
    EXPECT_EQ(record->properties.styleCodes[0], 0);
    StyleChooserHook() = ChooseThree;
    ClickControl(dialog, 1414);
    EXPECT_FALSE(attribute->isChecked());
    // The chosen style is in the record at once, while the dialog is still open.
    EXPECT_EQ(record->properties.styleCodes[0], 3);
    StyleChooserHook() = saved;
    ClickControl(dialog, kCancel);
}

TEST_F(PropertyDialog, RowBoundToAVariableShowsItsValueAndUnbindsWithParametroAssente) {
    VoceVariabile entry{};
    entry.tipo = kVariabileReale;
    // The length is in bytes, 8 for a single real.
    entry.lunghezza = 8;
    const double value = 0.07;
    const std::u16string name = u"lung";
    // The name's length is in bytes as well: four 16-bit characters make 8.
    ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
    AccessEditVar(d.doc, *d.drawing, entry, &value, element, name.data(), kAccessoAggiungi);
    d.AddVariable(*d.drawing, u"conta");
    Select({AddLine(0.01, 0.02, 0.05, 0.02)});
    {
        CInputPropertyDlg dialog(*d.drawing, *record);
        Open(dialog);
        EXPECT_FALSE(dialog.Expanded());
        ClickControl(dialog, kExpand);
        auto* box = qobject_cast<QComboBox*>(dialog.GetDlgItem(kVariable + kRowX2));
        // "Parametro assente" and "lung"; "conta" is left out because it is not a real variable.
        ASSERT_EQ(box->count(), 2) << "only the real variables are offered";
        EXPECT_EQ(box->itemText(1), QStringLiteral("lung"));
        box->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is emitted by hand.
        emit box->activated(1);
        // The value of the bound variable is shown in a further column, at 14000 plus the row.
        EXPECT_TRUE(Text(dialog, 14000 + kRowX2).startsWith(QStringLiteral("0.07")))
            << Text(dialog, 14000 + kRowX2).toStdString();
        ClickControl(dialog, kOk);
        EXPECT_EQ(dialog.result(), IDOK);
    }
    // Bindings are indexed from 0 like the controls, unlike the values.
    EXPECT_EQ(record->properties.object.bindings[kRowX2].variabile, entry.codice);
    // A second dialog on the same record shows that the binding was kept and not just displayed.
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    EXPECT_TRUE(dialog.Expanded()) << "a bound row opens the bindings";
    auto* box = qobject_cast<QComboBox*>(dialog.GetDlgItem(kVariable + kRowX2));
    EXPECT_EQ(box->currentIndex(), 1);
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(Text(dialog, 14000 + kRowX2), QString());
    ClickControl(dialog, kOk);
    // Choosing the first entry clears the binding, and 0 is the code for none.
    EXPECT_EQ(record->properties.object.bindings[kRowX2].variabile, 0);
}

// A dimension point's replacement text bound to a text variable: a value longer than the 63
// characters the point keeps was drawn as its first 63 without a word, though typing past 63 in
// that row says the limit. Binding such a variable is now refused with the same words, the row
// left as it was; a variable whose value fits binds.
TEST_F(PropertyDialog, ATextVariableLongerThanTheDimensionTextItFillsIsRefusedAsTypingPastItIs) {
    // Both variables have room for 100 characters, or 200 bytes, padded with zeros. The refusal
    // must therefore go by the text a variable holds, 70 or 63 characters, and not by its declared
    // size.
    const auto addText = [this](const std::u16string& name, const std::u16string& text) {
        VoceVariabile entry{};
        entry.tipo = kVariabileTesto;
        entry.lunghezzaTesto = 100;
        entry.lunghezza = 200;
        std::u16string value(100, u'\0');
        std::copy(text.begin(), text.end(), value.begin());
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(d.doc, *d.drawing, entry, value.data(), element, name.data(), kAccessoAggiungi);
        return entry.codice;
    };
    const int32_t longer = addText(u"lungo", std::u16string(70, u'L'));
    // Exactly 63 characters, the longest text that still fits.
    const int32_t fits = addText(u"breve", std::u16string(63, u'B'));
    dimtest::Dimensione dimension(10, {{0.0, 0.0}, {0.01, 0.0}, {0.03, 0.0}}, 0.01);
    Select({Add(dimension.Pronta())});
    constexpr int32_t kRowText = 6; // "Sostituisce Testo" of a dimension point
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    // The first press shows the starting point, which has no text row; the second reaches a
    // dimension point.
    PressSpinArrow(dialog.GetDlgItem(kSpin), true);
    PressSpinArrow(dialog.GetDlgItem(kSpin), true);
    ASSERT_EQ(Text(dialog, kName + kRowText), QStringLiteral("Sostituisce Testo"));
    if (!dialog.Expanded()) ClickControl(dialog, kExpand);
    auto* box = qobject_cast<QComboBox*>(dialog.GetDlgItem(kVariable + kRowText));
    ASSERT_NE(box, nullptr);
    // Picks an entry by the variable's code and emits activated as a user's choice would. A failed
    // ASSERT ends only this lambda.
    const auto choose = [box](int32_t code) {
        const int index = box->findData(code);
        ASSERT_GE(index, 0) << code;
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    choose(longer);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo 63 caratteri."});
    // The code 0 covers both cases of an unbound row: the first entry, or no entry at all, for
    // which toInt gives 0.
    EXPECT_EQ(box->currentData().toInt(), 0) << "the row stays unbound";
    choose(fits);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(box->currentData().toInt(), fits);
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
    // Still the one message from the first choice: neither the binding that fits nor OK added
    // another.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(PropertyDialog, ClickOnTheTextRowEditsTheMultiLineText) {
    TabellaProprieta& table = record->properties.object;
    // The table is made by hand in a fixed order: sized, its row described, the values placed, and
    // only then filled.
    DimensionaTabellaProprieta(table, 1, 128);
    // The row itself is read-only and holds just the prompt to click; the real text is kept apart,
    // in the record's multi-line text.
    ImpostaRigaProprieta(table.rows[0], 12240, 12235, kUnitaRigaNumero, kVariabileTesto, 128,
                         kRigaSolaLettura | kRigaTestoMultiriga | kRigaTestoVisibile);
    PosizioniValoriRighe(table.rows, 1, 1);
    ImpostaValoreTestoRiga(table, 1, u"Fare clic per la modifica del testo");
    ImpostaTestoMultiriga(*record, u"uno\r\ndue");
    // -1 says that the object has no style of that kind.
    for (int32_t& code : record->properties.styleCodes)
        code = -1;
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    QString shown;
    // Armed before the click, because the text dialog runs inside mouseClick, which returns only
    // once that dialog is closed.
    modalguard::WhenModal<CInsertTestoDlg>([&shown](CInsertTestoDlg& text) {
        shown = GetWindowText(text.GetDlgItem(1351));
        SetWindowText(text.GetDlgItem(1351), QStringLiteral("tre\nquattro"));
        ClickControl(text, IDOK);
    });
    QTest::mouseClick(dialog.ValueField(0), Qt::LeftButton);
    // The split takes either line ending, since the edit may give the lines back with another one
    // than the record uses.
    EXPECT_EQ(shown.split(QRegularExpression(QStringLiteral("\r?\n"))), (QStringList{"uno", "due"}));
    EXPECT_EQ(TestoMultiriga(*record), u"uno\r\ndue") << "nothing reaches the record before OK";
    ClickControl(dialog, kOk);
    EXPECT_EQ(dialog.result(), IDOK);
    // The text was entered with a bare line feed, and the record gets it with carriage return and
    // line feed.
    EXPECT_EQ(TestoMultiriga(*record), u"tre\r\nquattro");
}

// A text row keeps the characters its value holds: keys typed past them were dropped without a
// word; now the field says its limit where it is typed.
TEST_F(PropertyDialog, ATextRowTypedPastItsLengthSaysItsLimit) {
    TabellaProprieta& table = record->properties.object;
    DimensionaTabellaProprieta(table, 1, 22);
    // 22 bytes hold 11 characters of 16 bits; one is set aside for the end, which leaves the 10
    // named in the message.
    ImpostaRigaProprieta(table.rows[0], 12240, 12235, kUnitaRigaNumero, kVariabileTesto, 22, 0);
    PosizioniValoriRighe(table.rows, 1, 1);
    ImpostaValoreTestoRiga(table, 1, u"");
    for (int32_t& code : record->properties.styleCodes)
        code = -1;
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    auto* field = qobject_cast<QLineEdit*>(dialog.ValueField(0));
    ASSERT_NE(field, nullptr);
    dialogtest::TypeText(field, QStringLiteral("Жёлтый東京駅çñü"));
    // Twelve characters are typed and the first ten stay, whatever their script: the limit counts
    // characters, not encoded bytes.
    EXPECT_EQ(field->text(), QStringLiteral("Жёлтый東京駅ç"));
    // Two characters were dropped, yet the limit is said once.
    EXPECT_EQ(MessageRecorder::Texts(),
              std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo 10 caratteri."});
}

TEST_F(PropertyDialog, ArrayIndexGivenDirectlyIsStoredAndShownAgain) {
    VoceVariabile entry{};
    entry.tipo = kVariabileReale;
    // A vector with indices 1 to 5, so five reals of 8 bytes make up its length.
    entry.dimensioni = 1;
    entry.inferiore1 = 1;
    entry.superiore1 = 5;
    entry.lunghezza = 5 * 8;
    const double values[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
    const std::u16string name = u"serie";
    ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
    AccessEditVar(d.doc, *d.drawing, entry, values, element, name.data(), kAccessoAggiungi);
    {
        CInputPropArrayIndex dialog(*d.drawing, entry.codice);
        Open(dialog);
        EXPECT_EQ(Text(dialog, 1701), QStringLiteral("serie"));
        EXPECT_EQ(Text(dialog, 1705), QStringLiteral("Indice (1 ÷ 5):"));
        EXPECT_FALSE(dialog.GetDlgItem(1713)->isEnabled()) << "a vector has one index";
        // 7 lies above the upper bound of 5, so OK is refused and the field can be typed again.
        TypeInto(dialog, 1706, "7");
        ClickControl(dialog, IDOK);
        EXPECT_TRUE(dialog.isVisible()) << "an index outside the bounds is refused";
        TypeInto(dialog, 1706, "3");
        ClickControl(dialog, IDOK);
        EXPECT_EQ(dialog.result(), IDOK);
        // An index typed as a number is stored as the lower bound minus the index minus
        // 1000000001, here -1000000003, far below zero.
        EXPECT_EQ(dialog.m_nLink[0], 1 - 3 - 1000000001);
    }
    CInputPropArrayIndex dialog(*d.drawing, entry.codice);
    // The stored form is given to a new dialog, which must turn it back into the index 3.
    dialog.m_nLink[0] = 1 - 3 - 1000000001;
    Open(dialog);
    EXPECT_EQ(Text(dialog, 1706), QStringLiteral("3"));
    ClickControl(dialog, IDCANCEL);
}

TEST_F(PropertyDialog, OwnLineStyleIsEditedInTheLineTableAndKeptInTheObject) {
    accesstest::Oggetto line(kTipoRetta);
    accesstest::PutReal(line.o.fissa + kDimRiferimento, 0.01);
    accesstest::SetStyle(line.o, kIndiceColore, 1);
    RecordStileLinea style{};
    style.TY = 1;
    style.sp = 0.1;
    style.lc = 0.01;
    // The line style code is never set, so the style comes from the object itself. The record is
    // copied to the place in the fixed part that the layout gives for the line style of this type.
    std::memcpy(line.o.fissa + LayoutTipoOggetto(kTipoRetta)->slot[kIndiceLinea], &style, sizeof style);
    Select({d.Insert(*d.drawing, line.o)});
    ASSERT_EQ(record->properties.styleCodes[1], 0) << "the line has its own line style";
    // The engine must have handed over the object's own style, because this is the data the line
    // table edits.
    ASSERT_NE(record->properties.ownStyleData, nullptr);
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1415))->isChecked());
    // Armed first, because the click on the style button below blocks until the line table closes.
    modalguard::WhenModal<CTabellaLineeDlg>([](CTabellaLineeDlg& table) {
        TypeInto(table, 1041, "0.25");
        ClickControl(table, 101);
    });
    ClickControl(dialog, 1381);
    RecordStileLinea own{};
    // Checked before the dialog closes: the line table's own confirmation has already written the
    // new width into the record.
    std::memcpy(&own, record->properties.ownStyleData, sizeof own);
    EXPECT_DOUBLE_EQ(own.sp, 0.25);
    ClickControl(dialog, kCancel);
}

TEST_F(PropertyDialog, PictureCaptionNamesThePicturesKind) {
    const int32_t kinds[] = {1, 2, 3, 4};
    const char* names[] = {" (Metafile)", " (Bitmap)", " (TIFF)", " (JPEG)"};
    for (int i = 0; i < 4; ++i) {
        record->properties.typeNameId = 11923;
        // The first integer of the picture's data gives its kind, and here it is all the data
        // there is.
        record->properties.pictureData = reinterpret_cast<const uint8_t*>(&kinds[i]);
        for (int32_t& code : record->properties.styleCodes)
            code = -1;
        CInputPropertyDlg dialog(*d.drawing, *record);
        Open(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Proprietà Immagine") + QLatin1String(names[i]));
        ClickControl(dialog, kCancel);
    }
    // The record outlives this test body, so it must not keep a pointer into the local array.
    record->properties.pictureData = nullptr;
}

// A table of 25 rows (values 1 to 25) made by hand: more rows than the dialog shows at once.
TEST_F(PropertyDialog, TwentyFiveRowsScrollByPagesAndToTheBottom) {
    TabellaProprieta& table = record->properties.object;
    DimensionaTabellaProprieta(table, 25, 25 * 8);
    // The rows have no name and cannot be bound; each holds its own number, so a field's text
    // tells which row it shows.
    for (int32_t k = 1; k <= 25; ++k)
        ImpostaRigaProprieta(table.rows[k - 1], 0, 0, kUnitaRigaNumero, kVariabileReale, 8, kRigaNonLegabile);
    PosizioniValoriRighe(table.rows, 1, 25);
    for (int32_t k = 1; k <= 25; ++k)
        ImpostaValoreRealeRiga(table, k, k);
    for (int32_t& code : record->properties.styleCodes)
        code = -1;
    CInputPropertyDlg dialog(*d.drawing, *record);
    Open(dialog);
    for (int id : {1406, 1405, 1414, 1381, 1415, 1478})
        EXPECT_TRUE(dialog.GetDlgItem(id)->isHidden()) << "no style kind: no style controls " << id;
    EXPECT_EQ(dialog.RowsShown(), kRigheVisibili);
    auto* bar = qobject_cast<QScrollBar*>(dialog.GetDlgItem(1379));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isEnabled());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The top row stops at 5, because 25 rows less the 20 shown leave five to scroll.
    EXPECT_EQ(dialog.FirstVisible(), 5);
    EXPECT_EQ(Text(dialog, kValue), QStringLiteral("6"));
    EXPECT_EQ(Text(dialog, kValue + 19), QStringLiteral("25"));
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Text(dialog, kValue), QStringLiteral("1"));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(dialog.FirstVisible(), 5);
    // With five rows scrolled away, field 19 stands for row 5 + 19 + 1 = 25.
    TypeInto(dialog, kValue + 19, "250");
    // Scrolling gives the same fields to other rows, so the typed 250 has to be stored first or it
    // would be lost.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(ValoreRealeRiga(table, 25), 250.0) << "scrolling keeps what was typed";
    ClickControl(dialog, kCancel);
}

TEST_F(PropertyDialog, DirectIndexIsStoredBelowOneAndReadBack) {
    EXPECT_EQ(CodificaIndiceDiretto(1, 3), 1 - 3 - 1000000001);
    EXPECT_EQ(IndiceDaLegame(*d.drawing, CodificaIndiceDiretto(1, 3), 1, 5), 3);
    // -2 - 0 - 1000000001 gives the same stored number as lower bound 1 with index 3. The number
    // alone does not tell the index, so the lower bound must be passed in again to read it.
    EXPECT_EQ(IndiceDaLegame(*d.drawing, CodificaIndiceDiretto(-2, 0), -2, 5), 0);
    // The stored form of 9 is valid in itself; reading it against an upper bound of 5 brings it
    // down to 5.
    EXPECT_EQ(IndiceDaLegame(*d.drawing, CodificaIndiceDiretto(1, 9), 1, 5), 5) << "kept within the bounds";
}

} // namespace

} // namespace property_dialog_test
