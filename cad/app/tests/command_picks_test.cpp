// Commands of a module window that go on pick after pick, and the number bar under the drawing
// used with the mouse and the keys as the user uses it: what each pick changes and shows, where a
// point confirmed with the bar's OK button lands, Esc typed in the bar, a value the bar refuses,
// and the label over the bar's fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <clocale>
#include <string>
#include <vector>

#include "cad/app/tests/document_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/shell/unit_records.h"
#include "cad/views/number_bars.h"
#include "testsupport/decimal_comma_locale.h"

namespace command_picks_test {

namespace {

using namespace apptest::menus;
using apptest::DifferentPixels;

class CommandPicks : public apptest::DrawingWindow {
  public:
    // The start and end of a curve the module holds, by its code.
    std::pair<Vettore3, Vettore3> Ends(int32_t code) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, BoxElementFind(frame->m_pModule->oggetti, code), o);
        Vettore3 start{}, end{};
        GetPointOnCurve(o, start, 0.0, 1, 0);
        GetPointOnCurve(o, end, 1.0, 1, 0);
        TerminateOggetto(o);
        return {start, end};
    }
    // The reference point of the last object the module holds.
    Vettore3 LastOrigin() {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, frame->m_pModule->oggetti.count, o);
        Vettore3 origin{};
        std::memcpy(&origin, o.fissa + kOffOrigine, sizeof origin);
        TerminateOggetto(o);
        return origin;
    }
    // What the screen shows against a full repaint of the drawing and the command's marks.
    void ExpectShownAsStored(const char* after) {
        Settle();
        EXPECT_EQ(DifferentPixels(Screen(), Redrawn()), 0) << "the screen after " << after;
    }
    std::vector<std::string> Shown(size_t from) const {
        return {messages.texts().begin() + static_cast<long>(from), messages.texts().end()};
    }

    docfiletest::MessageObserver messages;
};

// Modifica > Estendi with one boundary, then two lines picked one after the other: each pick
// extends the line it picked, and the screen shows it at once.
TEST_F(CommandPicks, EachPickOfExtendExtendsTheLinePickedAndShowsIt) {
    AddLine(0.10, 0.0, 0.10, 0.09);
    const int32_t lower = AddLine(0.02, 0.02, 0.06, 0.02);
    const int32_t upper = AddLine(0.02, 0.05, 0.06, 0.05);
    const size_t shown = messages.texts().size();
    Choose(kMenuEstendi);
    ClickAt(0.10, 0.03);
    ClickAt(0.12, 0.08, Qt::RightButton);
    ClickAt(0.055, 0.02);
    ASSERT_TRUE(Running());
    EXPECT_NEAR(Ends(lower).second.x, 0.10, 1e-9);
    ExpectShownAsStored("the first pick");
    ClickAt(0.055, 0.05);
    ASSERT_TRUE(Running());
    EXPECT_NEAR(Ends(upper).first.x, 0.02, 1e-9);
    EXPECT_NEAR(Ends(upper).second.x, 0.10, 1e-9) << "the second line picked is extended";
    EXPECT_NEAR(Ends(lower).first.x, 0.02, 1e-9) << "the first line keeps its other end";
    EXPECT_NEAR(Ends(lower).second.x, 0.10, 1e-9);
    ExpectShownAsStored("the second pick");
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Shown(shown), std::vector<std::string>{});
}

// Modifica > Taglia with two edges, then two lines crossing both cut between them one after the
// other: each pick cuts its own line, with no message.
TEST_F(CommandPicks, EachPickOfTrimCutsTheLinePickedAndShowsIt) {
    AddLine(0.04, 0.0, 0.04, 0.09);
    AddLine(0.08, 0.0, 0.08, 0.09);
    AddLine(0.02, 0.02, 0.10, 0.02);
    AddLine(0.02, 0.05, 0.10, 0.05);
    const size_t shown = messages.texts().size();
    Choose(kMenuTaglia);
    ClickAt(0.04, 0.07);
    ClickAt(0.08, 0.07);
    ClickAt(0.12, 0.08, Qt::RightButton);
    ClickAt(0.06, 0.02);
    ASSERT_TRUE(Running());
    EXPECT_EQ(Objects(), 5) << "the lower line is in two pieces";
    ExpectShownAsStored("the first cut");
    ClickAt(0.06, 0.05);
    ASSERT_TRUE(Running());
    EXPECT_EQ(Objects(), 6) << "the upper line is in two pieces";
    EXPECT_EQ(Shown(shown), std::vector<std::string>{});
    ExpectShownAsStored("the second cut");
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
    EXPECT_FALSE(Running());
    // Between the edges nothing of the lines is left.
    for (int32_t code : accesstest::Codes(*frame->m_pModule)) {
        const auto [start, end] = Ends(code);
        if (start.y == end.y) {
            EXPECT_FALSE(std::min(start.x, end.x) < 0.05 && std::max(start.x, end.x) > 0.07);
        }
    }
}

// The first point of Inserisci > Linea and the centre of a circle typed in the bar and confirmed
// with the bar's OK button land where they were typed, as they do with Return.
TEST_F(CommandPicks, APointConfirmedWithTheBarsOkButtonLandsWhereTyped) {
    ASSERT_NE(Bar(), nullptr);
    for (const UINT command : {kMenuLinea, kMenuCerchio}) {
        SCOPED_TRACE(command);
        const int32_t before = Objects();
        // The command chosen from the menu, then the pointer straight to the bar: the drawing has
        // seen no move of it yet.
        Choose(command);
        ASSERT_TRUE(Running());
        Field(kNumInput1)->setText(QStringLiteral("0.03"));
        Field(kNumInput2)->setText(QStringLiteral("0.04"));
        Field(kNumInput3)->setText(QStringLiteral("0"));
        auto* ok = qobject_cast<QPushButton*>(Bar()->GetDlgItem(kNumOk));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(Running());
        ClickAt(0.06, 0.04);
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
        ASSERT_EQ(Objects(), before + 1);
        const Vettore3 origin = LastOrigin();
        EXPECT_NEAR(origin.x, 0.03, 1e-12);
        EXPECT_NEAR(origin.y, 0.04, 1e-12);
    }
}

// Esc typed while the keyboard is in one of the bar's fields ends the running command, as Esc
// over the drawing does.
TEST_F(CommandPicks, EscInTheBarEndsTheCommand) {
    ASSERT_NE(Bar(), nullptr);
    Choose(kMenuLinea);
    ClickAt(0.02, 0.02);
    ASSERT_TRUE(Running());
    QLineEdit* field = Field(kNumInput1);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(Running());
    EXPECT_EQ(Objects(), 0);
}

// Under a locale that writes decimals with a comma the user types "1,5": the bar refuses it and
// says which field and that the program wants the point.
TEST_F(CommandPicks, ACommaTypedForThePointIsRefusedWithItsReason) {
    for (const char* locale : {"it_IT.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        testsupport::DecimalCommaLocale comma(LC_ALL, locale);
        ASSERT_TRUE(comma.set());
        ASSERT_NE(Bar(), nullptr);
        Choose(kMenuLinea);
        ASSERT_TRUE(Running());
        const size_t shown = messages.texts().size();
        QLineEdit* field = Field(kNumInput1);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1,5"));
        QTest::keyClick(field, Qt::Key_Return);
        Settle();
        const QString name = Bar()->GetDlgItem(kNumLabel)->property("text").toString().section(',', 0, 0);
        EXPECT_EQ(Shown(shown), std::vector<std::string>{("ATTENZIONE! Numero non valido.\nCampo " + name +
                                                          ": \"1,5\".\nIl separatore decimale è il punto: "
                                                          "\"1.5\".")
                                                             .toStdString()});
        EXPECT_TRUE(Running());
        EXPECT_TRUE(field->hasFocus());
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
        EXPECT_FALSE(Running());
    }
}

// Inserisci > Linea with the first X typed in the bar as "1,5", "2,25" or "1.5abc" and Return: the
// bar refuses it and selects it whole, so that the value typed next replaces it ("1.5" once
// joined what was left into "11.5" and was taken), under locales that write decimals with a comma
// and under C. The point confirmed then lands at the value typed after the refusal.
TEST_F(CommandPicks, ARefusedValueIsSelectedWholeAndReplacedByTheValueTypedNext) {
    struct Case {
        const char* refused;
        const char* typed;
        double x;
    };
    const Case cases[] = {{"1,5", "1.5", 1.5}, {"2,25", "2.25", 2.25}, {"1.5abc", "1.5", 1.5}};
    for (const char* locale : {"it_IT.UTF-8", "de_DE.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        testsupport::CaseLocale set(LC_ALL, locale);
        ASSERT_TRUE(set.set());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.refused);
            const int32_t before = Objects();
            Choose(kMenuLinea);
            ASSERT_TRUE(Running());
            QLineEdit* field = Field(kNumInput1);
            QTest::mouseClick(field, Qt::LeftButton);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(c.refused));
            const size_t shown = messages.texts().size();
            QTest::keyClick(field, Qt::Key_Return);
            Settle();
            ASSERT_EQ(messages.texts().size(), shown + 1) << "refused with its reason";
            ASSERT_TRUE(Running());
            EXPECT_TRUE(field->hasFocus());
            EXPECT_EQ(field->selectedText(), QString::fromLatin1(c.refused));
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
            Field(kNumInput2)->setText(QStringLiteral("0.04"));
            Field(kNumInput3)->setText(QStringLiteral("0"));
            QTest::mouseClick(qobject_cast<QPushButton*>(Bar()->GetDlgItem(kNumOk)), Qt::LeftButton);
            Settle();
            EXPECT_EQ(messages.texts().size(), shown + 1) << "the value typed next is taken without a word";
            ASSERT_TRUE(Running());
            ClickAt(0.06, 0.04);
            QTest::keyClick(view, Qt::Key_Escape);
            run.Idle();
            ASSERT_EQ(Objects(), before + 1);
            EXPECT_NEAR(LastOrigin().x, c.x, 1e-12);
            EXPECT_NEAR(LastOrigin().y, 0.04, 1e-12);
        }
    }
}

// Inserisci > Linea with 17 digits typed in the bar's X: the field keeps 16 characters, so the
// 17th key is refused with the message naming the limit rather than dropped without a word
// (which gave a tenth of the value typed); a pasted longer text is said so the same way.
TEST_F(CommandPicks, AValueTypedPastTheBarsSixteenCharactersIsRefusedWithItsMessage) {
    Choose(kMenuLinea);
    ASSERT_TRUE(Running());
    for (int field : {kNumInput1, kNumInput2, kNumInput3}) {
        SCOPED_TRACE(field);
        QLineEdit* edit = Field(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        const size_t shown = messages.texts().size();
        QTest::keyClicks(edit, QStringLiteral("12345678901234567"));
        EXPECT_EQ(edit->text(), QStringLiteral("1234567890123456"));
        EXPECT_EQ(Shown(shown), std::vector<std::string>{"ATTENZIONE! Il campo accetta al massimo 16 caratteri."});
        edit->clear();
        QApplication::clipboard()->setText(QStringLiteral("0.00000000000000012"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Shown(shown).size(), 2u) << "a paste past the limit is said too";
        edit->setText(QStringLiteral("0"));
    }
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();
}

// Modifica > Scala of a circle with the factor typed in the bar as 0 or -1e-9: the circle stays
// and the box says which field, what was typed and which factors the command takes.
TEST_F(CommandPicks, AScaleFactorOutOfRangeIsRefusedWithItsReason) {
    const int32_t circle = AddCircle(0.05, 0.05, 0.01);
    for (const char* typed : {"0", "-1e-9"}) {
        SCOPED_TRACE(typed);
        Choose(kMenuScala);
        ClickAt(0.06, 0.05);
        ClickAt(0.11, 0.08, Qt::RightButton);
        ClickAt(0.05, 0.05);
        ASSERT_TRUE(Running());
        ASSERT_TRUE(Bar()->Scalar());
        const size_t shown = messages.texts().size();
        QLineEdit* field = Field(kNumInput1);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Return);
        Settle();
        EXPECT_EQ(Shown(shown),
                  std::vector<std::string>{"Moltiplicatore di scala non ammesso\nCampo Scala: \"" +
                                           std::string(typed) +
                                           "\".\nIl fattore di scala va da 1e-09 a 1000000000."});
        EXPECT_TRUE(Running()) << "the factor is asked again";
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
        EXPECT_EQ(Objects(), 1);
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(*frame->m_pModule, BoxElementFind(frame->m_pModule->oggetti, circle), o);
        double radius = 0;
        std::memcpy(&radius, o.fissa + kDimRiferimento, sizeof radius);
        TerminateOggetto(o);
        EXPECT_EQ(radius, 0.01);
    }
}

// In millimetres and centimetres the bar's label holds its whole text also when the step proposes
// the relative system after the general one: "Xr (mm), ..." keeps its X.
TEST_F(CommandPicks, TheBarsLabelHoldsItsWholeTextInEverySystem) {
    const LinearUnit kept = ApplicationUnits().m_unitLinear;
    struct Case {
        const char* abbrev;
        double factor;
        uint8_t kind;
    };
    for (const Case& c : {Case{"mm", 0.001, 3}, Case{"cm", 0.01, 2}}) {
        SCOPED_TRACE(c.abbrev);
        LinearUnit& unit = ApplicationUnits().m_unitLinear;
        unit.m_dFactor = c.factor;
        unit.m_nKind = c.kind;
        SetUnitAbbrev(unit, QString::fromLatin1(c.abbrev));
        Bar()->RecalcLayout();
        Choose(kMenuLinea);
        ClickAt(0.02, 0.02);
        ASSERT_TRUE(Running());
        auto* label = qobject_cast<QLabel*>(Bar()->GetDlgItem(kNumLabel));
        ASSERT_NE(label, nullptr);
        Settle();
        const QString text = label->text();
        ASSERT_TRUE(text.startsWith(QStringLiteral("Xr ("))) << text.toStdString();
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
    }
    ApplicationUnits().m_unitLinear = kept;
    Bar()->RecalcLayout();
}

} // namespace

} // namespace command_picks_test
