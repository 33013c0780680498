/*
 * Drives the linear unit dialog as a user would, with clicks and typed keys, and checks the unit
 * record it leaves in m_unit. The record is put into m_unit before Create(), which fills the
 * controls from it; OK checks the fields and writes them back, or reports a message and stays
 * open. Most tests use a modeless dialog, while the last goes through the modal EditLinearUnit.
 * The starting unit comes from the program's shared settings, which are reset first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <string>

#include "cad/shell/linear_unit_dialog.h"
#include "testsupport/dialog_test_support.h"

namespace linear_unit_dialog_test {

namespace {

using dialogtest::MessageRecorder;

// The dialog open on a copy of the default linear unit, as the program's command runs it.
class LinearUnitDialog : public ::testing::Test {
  protected:
    // The dialog works on its own copy, so nothing a test types reaches the program's settings. A
    // test may still alter dialog_.m_unit until it calls Open().
    void SetUp() override {
        InitUnitSettings();
        dialog_.m_unit = ApplicationUnits().m_unitLinear;
    }
    // The window has to be active before keyboard focus can be relied on.
    void Open() {
        ASSERT_TRUE(dialog_.Create());
        dialog_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
    }

    // Ids used below: radio buttons 1500 metres, 1501 centimetres, 1502 millimetres, 1503 inches
    // and 1504 user unit; edits 1121 factor, 1117 abbreviation and 1116 name; 1137 and 1138 choose
    // 2 and 3 decimals, and 1342 is the plus sign.
    void Click(int id) { dialogtest::ClickControl(dialog_, id); }
    void Type(int id, const QString& text) { dialogtest::TypeInto(dialog_, id, text); }
    QString Text(int id) const { return GetWindowText(dialog_.GetDlgItem(id)); }
    bool Checked(int id) const { return qobject_cast<QRadioButton*>(dialog_.GetDlgItem(id))->isChecked(); }

    // A dialog of its own on the program's unit, shown with "Utente" chosen and a factor of 0.3 m.
    static void OpenOnUserUnit(CUnitaMisuraLin& dialog) {
        // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        dialog.m_unit = ApplicationUnits().m_unitLinear;
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The user unit has to be chosen first: with a fixed unit the factor edit is disabled and
        // would take no typing.
        dialogtest::ClickControl(dialog, 1504);
        dialogtest::TypeInto(dialog, 1121, QStringLiteral("0.3"));
    }
    // The field's whole text replaced by what is typed, then OK.
    static void ReplaceAndOk(CUnitaMisuraLin& dialog, QLineEdit* edit, const QString& typed) {
        // With everything selected, the first typed key replaces the old text instead of adding to
        // it.
        edit->selectAll();
        dialogtest::TypeText(edit, typed);
        dialogtest::ClickControl(dialog, IDOK);
    }

    // The recorded texts are a static list shared by all recorders, so tests that loop over cases
    // clear it before each one.
    MessageRecorder messages_;
    CUnitaMisuraLin dialog_;
};

// A fixed unit still shows its factor, abbreviation and name, but they cannot be edited.
TEST_F(LinearUnitDialog, OpensOnTheRecordWithFixedUnitsNotEditable) {
    Open();
    EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("Unità di Misura Lineare"));
    EXPECT_TRUE(Checked(1500));
    EXPECT_TRUE(Checked(1138)); // 3 decimals
    EXPECT_EQ(Text(1121), QStringLiteral("1"));
    EXPECT_EQ(Text(1117), QStringLiteral("m"));
    EXPECT_EQ(Text(1116), QStringLiteral("metri"));
    for (int id : {1121, 1117, 1116})
        EXPECT_FALSE(dialog_.GetDlgItem(id)->isEnabled()) << id;
}

TEST_F(LinearUnitDialog, EachKindWritesItsFactorAbbreviationAndName) {
    struct Case {
        int radio;
        uint8_t kind;
        double factor;
        const char* factorText;
        const char* abbrev;
        const char* name;
    };
    const Case cases[] = {
        {1501, 2, 0.01, "0.01", "cm", "centimetri"},
        {1502, 3, 0.001, "0.001", "mm", "millimetri"},
        {1503, 4, 0.0254, "0.0254", "'", "pollici"},
        {1500, 1, 1.0, "1", "m", "metri"},
    };
    for (const Case& c : cases) {
        CUnitaMisuraLin dialog;
        // Start from inches so that every case changes the kind.
        dialog.m_unit = ApplicationUnits().m_unitLinear;
        // The inches row starts from metres instead. Only the kind is altered here, while factor
        // and texts remain those of the default unit, so the checks after OK show that all of them
        // are written, not just the kind.
        dialog.m_unit.m_nKind = c.kind == 4 ? 1 : 4;
        ASSERT_TRUE(dialog.Create());
        QWidget* radio = dialog.GetDlgItem(c.radio);
        // A radio button reacts to clicks on its indicator and label. The click goes near the left
        // edge because the middle of a wide control could lie beyond the label.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1121)), QString::fromUtf8(c.factorText)) << c.name;
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1117)), QString::fromUtf8(c.abbrev)) << c.name;
        QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
        ASSERT_EQ(dialog.result(), IDOK) << c.name;
        EXPECT_EQ(dialog.m_unit.m_nKind, c.kind);
        EXPECT_DOUBLE_EQ(dialog.m_unit.m_dFactor, c.factor);
        EXPECT_EQ(UnitAbbrev(dialog.m_unit), QString::fromUtf8(c.abbrev));
        EXPECT_EQ(UnitName(dialog.m_unit), QString::fromUtf8(c.name));
        // What the dialog makes a document's unit is read with.
        EXPECT_TRUE(IsLinearUnitSound(dialog.m_unit)) << c.name;
    }
}

TEST_F(LinearUnitDialog, OkWritesTheUserUnitTypedWithDecimalsAndSignAndTextsAsLongAsTheRecordKeeps) {
    // A value other than the dialog's concern, set before opening, to show that OK leaves it as it
    // was.
    dialog_.m_unit.m_nFormat = 2;
    Open();
    Click(1504);
    for (int id : {1121, 1117, 1116})
        EXPECT_TRUE(dialog_.GetDlgItem(id)->isEnabled()) << id;
    Type(1121, QStringLiteral("0.3048"));
    Type(1117, QStringLiteral("piedi-lu"));
    // Exactly 32 characters with the final space, as "piedi-lu" is exactly 8: both fill their
    // fields to the limit and must pass without a message.
    Type(1116, QStringLiteral("piedi inglesi di una misura con "));
    Click(1137); // 2 decimals
    Click(1342);
    Click(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    const LinearUnit& unit = dialog_.m_unit;
    EXPECT_EQ(unit.m_nKind, kLinearUser);
    EXPECT_DOUBLE_EQ(unit.m_dFactor, 0.3048);
    EXPECT_EQ(unit.m_nDecimals, 2);
    EXPECT_EQ(unit.m_nFlags, kUnitPlusSign);
    EXPECT_EQ(unit.m_nFormat, 2) << "the number format is not the dialog's";
    EXPECT_EQ(UnitAbbrev(unit), QStringLiteral("piedi-lu"));
    EXPECT_EQ(UnitName(unit), QStringLiteral("piedi inglesi di una misura con "));
    // A length of 32 proves that the final space was kept.
    EXPECT_EQ(unit.m_nNameLen, 32);
    EXPECT_TRUE(IsLinearUnitSound(unit));
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

// The record keeps 8 characters of abbreviation and 32 of name: a longer text was cut there
// without a word; OK now says the limit, selects what the record would leave out, and the dialog
// stays until the text fits.
TEST_F(LinearUnitDialog, ATextLongerThanTheRecordKeepsIsRefusedWithTheLeftOutPartSelected) {
    struct Case {
        int edit;
        QString typed;
        int maximum;
        QString corrected;
    };
    // "piedi-lunghi" has 12 characters, so "nghi" is what exceeds 8. The accented row has 9
    // characters but 17 bytes in UTF-8: the limit counts characters, and just the last one is too
    // many. Each corrected text sits exactly on its limit.
    const Case cases[] = {
        {1117, QStringLiteral("piedi-lunghi"), 8, QStringLiteral("piedi-lu")},
        {1116, QStringLiteral("piedi inglesi di una misura con un nome lungo"), 32,
         QStringLiteral("piedi inglesi di una misura lung")},
        {1117, QStringLiteral("àéìòù-çñü"), 8, QStringLiteral("àéìòù-çñ")},
    };
    for (const Case& c : cases) {
        MessageRecorder::Texts().clear();
        CUnitaMisuraLin dialog;
        ASSERT_NO_FATAL_FAILURE(OpenOnUserUnit(dialog));
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(c.edit));
        ReplaceAndOk(dialog, edit, c.typed);
        EXPECT_TRUE(dialog.isVisible()) << c.typed.toStdString();
        EXPECT_EQ(MessageRecorder::Texts(),
                  std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo " +
                                           std::to_string(c.maximum) + " caratteri."});
        EXPECT_TRUE(edit->hasFocus());
        // mid(maximum) is the rest of the text from the first character that does not fit.
        EXPECT_EQ(edit->selectedText(), c.typed.mid(c.maximum));
        EXPECT_EQ(edit->text(), c.typed) << "nothing is cut";
        // The same dialog goes on after the refusal, so a corrected text must be enough to close
        // it.
        ReplaceAndOk(dialog, edit, c.corrected);
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(c.edit == 1117 ? UnitAbbrev(dialog.m_unit) : UnitName(dialog.m_unit), c.corrected);
    }
}

// The record keeps its abbreviation and name in the single-byte code page: a character it lacks
// was turned into "?" without a word; OK now names it, selected, and the dialog stays.
TEST_F(LinearUnitDialog, ACharacterTheRecordCannotKeepIsNamedAndRefused) {
    struct Case {
        int edit;
        QString typed;
        QString named;
        QString kept; // what is typed instead
    };
    // Just the first character that cannot be kept is named, even when two are wrong, as in the
    // first two rows. The emoji takes two UTF-16 units and must be named and selected whole, not
    // as half a pair. The replacements show that accented letters and the euro sign do fit the
    // code page.
    const Case cases[] = {
        {1117, QStringLiteral("пд"), QStringLiteral("п"), QStringLiteral("pd")},
        {1116, QStringLiteral("piedi ΩΩ"), QStringLiteral("Ω"), QStringLiteral("piedi àé")},
        {1117, QStringLiteral("ft😀"), QStringLiteral("😀"), QStringLiteral("ft€")},
    };
    for (const Case& c : cases) {
        MessageRecorder::Texts().clear();
        CUnitaMisuraLin dialog;
        ASSERT_NO_FATAL_FAILURE(OpenOnUserUnit(dialog));
        auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(c.edit));
        ReplaceAndOk(dialog, edit, c.typed);
        EXPECT_TRUE(dialog.isVisible()) << c.typed.toStdString();
        EXPECT_EQ(MessageRecorder::Texts(),
                  std::vector<std::string>{"ATTENZIONE! Il carattere " + c.named.toStdString() +
                                           " non è ammesso in questo campo."});
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->selectedText(), c.named);
        ReplaceAndOk(dialog, edit, c.kept);
        EXPECT_EQ(dialog.result(), IDOK);
        // Reading the text back from the record shows that the accepted characters survive the
        // conversion both ways.
        EXPECT_EQ(c.edit == 1117 ? UnitAbbrev(dialog.m_unit) : UnitName(dialog.m_unit), c.kept);
    }
}

// Choosing a fixed unit overwrites what the edits show, so the dialog has to remember the user's
// factor and texts apart from the controls.
TEST_F(LinearUnitDialog, TypedUserValuesComeBackWhenUserIsChosenAgain) {
    Open();
    Click(1504);
    Type(1121, QStringLiteral("2.5"));
    Type(1117, QStringLiteral("pt"));
    Type(1116, QStringLiteral("passi"));
    Click(1502);
    EXPECT_EQ(Text(1117), QStringLiteral("mm"));
    Click(1504);
    EXPECT_EQ(Text(1121), QStringLiteral("2.5"));
    EXPECT_EQ(Text(1117), QStringLiteral("pt"));
    EXPECT_EQ(Text(1116), QStringLiteral("passi"));
}

TEST_F(LinearUnitDialog, TheRecordsValuesAreTheUserUnitsOnlyWhenItIsOne) {
    // Both rounds hold the same factor and texts and differ in the kind alone. With kind 2 these
    // values are not the user's, so choosing the user unit starts from factor 1 and empty texts.
    for (uint8_t kind : {kLinearUser, uint8_t{2}}) {
        CUnitaMisuraLin dialog;
        dialog.m_unit = ApplicationUnits().m_unitLinear;
        dialog.m_unit.m_nKind = kind;
        dialog.m_unit.m_dFactor = 1852;
        SetUnitAbbrev(dialog.m_unit, QStringLiteral("nm"));
        SetUnitName(dialog.m_unit, QStringLiteral("miglia marine"));
        ASSERT_TRUE(dialog.Create());
        QWidget* user = dialog.GetDlgItem(1504);
        QTest::mouseClick(user, Qt::LeftButton, {}, QPoint(6, user->height() / 2));
        // The edits are read after the click on the user radio button, which is what brings up
        // either the record's values or the blank start.
        const bool fromRecord = kind == kLinearUser;
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1121)), fromRecord ? "1852" : "1") << int(kind);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1117)), fromRecord ? "nm" : "") << int(kind);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(1116)), fromRecord ? "miglia marine" : "") << int(kind);
    }
}

TEST_F(LinearUnitDialog, ABadFactorIsReportedAndKeepsTheDialogOpenOnIt) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // Three separate refusals: text that is no number, a number not above zero, and a positive
    // number out of range. 1e-310 is tiny but above zero, so it must get the range message and not
    // the one about zero.
    const Case cases[] = {
        {"0", "ATTENZIONE! Inserire un numero maggiore di 0."},
        {"-0.5", "ATTENZIONE! Inserire un numero maggiore di 0."},
        {"piede", "ATTENZIONE! Numero non valido."},
        // A size whose areas or volumes would overflow or vanish, which a document's unit could
        // not be read with either.
        {"1e-310", "ATTENZIONE! Inserire un numero compreso tra 1e-100 e 1e+100."},
        {"1e-101", "ATTENZIONE! Inserire un numero compreso tra 1e-100 e 1e+100."},
        {"1e101", "ATTENZIONE! Inserire un numero compreso tra 1e-100 e 1e+100."},
        {"1e300", "ATTENZIONE! Inserire un numero compreso tra 1e-100 e 1e+100."},
    };
    Open();
    Click(1504);
    for (const Case& c : cases) {
        MessageRecorder::Texts().clear();
        Type(1121, QString::fromUtf8(c.typed));
        Click(IDOK);
        EXPECT_TRUE(dialog_.isVisible()) << c.typed;
        EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{c.message}) << c.typed;
        // The focus goes back to the factor, ready to be corrected.
        EXPECT_EQ(dialog_.focusWidget(), dialog_.GetDlgItem(1121)) << c.typed;
        // Another kind is not shown until the factor is mended.
        Click(1500);
        // The click on metres checks the factor first; when that fails, the user unit stays chosen
        // and the typed text is kept.
        EXPECT_TRUE(Checked(1504)) << c.typed;
        EXPECT_EQ(Text(1121), QString::fromUtf8(c.typed));
    }
    // Cancel must work although the edit still holds the last bad factor.
    Click(IDCANCEL);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), IDCANCEL);
}

// Any size whose lengths, areas and volumes stay finite and nonzero is a unit: a tenth of a
// nanometre, ten million kilometres and the bounds of the range are taken as typed.
TEST_F(LinearUnitDialog, OkTakesAUserUnitOfAnySizeWhoseFiguresStayFinite) {
    // Both bounds belong to the range. The volume of 1e100 is 1e300, below the largest double of
    // about 1.8e308, and that of 1e-100 is 1e-300, still above zero.
    for (const char* typed : {"0.0000000001", "1e-10", "1e10", "1e-100", "1e100"}) {
        SCOPED_TRACE(typed);
        CUnitaMisuraLin dialog;
        ASSERT_NO_FATAL_FAILURE(OpenOnUserUnit(dialog));
        MessageRecorder::Texts().clear();
        ReplaceAndOk(dialog, qobject_cast<QLineEdit*>(dialog.GetDlgItem(1121)), QString::fromUtf8(typed));
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_TRUE(MessageRecorder::Texts().empty());
        // Copied out of the packed record before comparing: a reference into it would be misaligned.
        const double factor = dialog.m_unit.m_dFactor;
        // The comparison is exact on purpose: with a small fixed tolerance, 1e-100 would pass even
        // if it had been stored as 0.
        EXPECT_EQ(factor, std::stod(typed));
        EXPECT_TRUE(IsLinearUnitSound(dialog.m_unit));
    }
}

TEST(EditLinearUnit, TheRecordChangesOnlyOnOk) {
    InitUnitSettings();
    MessageRecorder messages;
    for (int button : {IDCANCEL, IDOK}) {
        LinearUnit record = ApplicationUnits().m_unitLinear;
        // EditLinearUnit blocks until its dialog closes, so the clicks are queued beforehand and
        // run inside its event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CUnitaMisuraLin*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QWidget* millimetres = dialog->GetDlgItem(1502);
            QTest::mouseClick(millimetres, Qt::LeftButton, {}, QPoint(6, millimetres->height() / 2));
            QTest::mouseClick(dialog->GetDlgItem(button), Qt::LeftButton);
        });
        EXPECT_EQ(EditLinearUnit(record), button == IDOK);
        // Millimetres are chosen in both rounds, so after Cancel the record still being in metres
        // shows that the dialog's copy was dropped.
        EXPECT_EQ(record.m_nKind, button == IDOK ? 3 : kLinearMetres);
        EXPECT_EQ(UnitAbbrev(record), button == IDOK ? "mm" : "m");
    }
}

} // namespace

} // namespace linear_unit_dialog_test
