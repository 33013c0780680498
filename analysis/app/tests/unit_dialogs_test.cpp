// The "Unità" menu, its dialogs driven offscreen as a user drives them, the conversions of mask
// columns in the user's units and the units files, asserted on the engine's records and on what
// the masks show.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cmath>
#include <cstddef>
#include <memory>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/tests/app_fixture.h"
#include "analysis/app/unit_dialogs.h"
#include "analysis/app/units_menu.h"
#include "analysis/engine/store/project_record.h"
#include "testsupport/decimal_comma_locale.h"
#include "testsupport/dialog_test_support.h"

namespace unit_dialogs_test {

namespace {

using dialogtest::ClickControl;
using dialogtest::TypeInto;
using pxr::app::CUnitaMisuraDlg;
using pxr::shell::FormatShownReal;
using pxr::shell::ResolveColumnUnit;

constexpr int kEditName = 1116;
constexpr int kEditSymbol = 1117;
constexpr int kEditFactor = 1121;

QString EditText(CDialog& dialog, int id) {
    return GetWindowText(dialog.GetDlgItem(id));
}

// Each test starts from a running program, acts through a dialog or a command, then reads the
// engine's records back with the helpers below. The main window, the scratch folder and the texts
// of the message boxes shown come from the base fixture.
class UnitsTest : public pxrtest::PxrAppTest {
  protected:
    void SetUp() override {
        // gtest calls this override alone, so the base set-up has to be called by hand, before the
        // program starts.
        PxrAppTest::SetUp();
        Start();
    }

    // The dialog of a units command, shown without its modal loop.
    std::unique_ptr<CUnitaMisuraDlg> Open(uint32_t command) {
        // The caller owns the dialog, and no modal loop runs, so a test goes on between clicks and
        // can still read result() after the dialog has closed.
        std::unique_ptr<CUnitaMisuraDlg> dialog(pxr::app::CreateUnitDialog(command));
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer does not allow.
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->Create());
        }
        return dialog;
    }

    // Units are read in two layouts, and the caller picks the one for the code: the tests read
    // 1000 and 1400 with Wide, which has a second number, and the other categories with Narrow.
    // The record starts zeroed, so a field the read leaves alone is 0 and not garbage.
    static UnitRecord Narrow(int32_t code) {
        UnitRecord record{};
        GetValueGV(&record, code);
        return record;
    }
    static UnitRecordWide Wide(int32_t code) {
        UnitRecordWide record{};
        GetValueGV(&record, code);
        return record;
    }
    // The symbol is rebuilt from a length and its characters. It has one byte per character, so a
    // square sign is compared here as \xb2, while texts read from the dialogs are Unicode and are
    // compared through \xc2\xb2.
    static std::string Symbol(const UnitRecord& record) {
        return pxr::app::UnitSymbol(record.symbolLength, record.symbol);
    }
    // Code -3 reads 1 while the units are as saved and 0 once a dialog has stored a change.
    static int32_t SavedFlag() {
        int32_t saved = 0;
        GetValueGV(&saved, -3);
        return saved;
    }
};

TEST_F(UnitsTest, MenuListsLoadSaveTheSixBaseAndTheTwelveDerivedCategories) {
    QMenu* units = nullptr;
    // The commands sit one level down: the first entry of the "Unità" menu is itself a submenu,
    // and that one is listed.
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->text() == QString::fromUtf8("Unit\xc3\xa0"))
            units = top->menu()->actions()[0]->menu();
    ASSERT_NE(units, nullptr);
    QStringList items;
    // Separators have no text of their own to compare, so they become "-" and their places are
    // checked along with the order and the mnemonics.
    for (QAction* action : units->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const QStringList expected = {"&Carica Unit\u00e0...",
                                  "&Salva Unit\u00e0...",
                                  "-",
                                  "&Angolo",
                                  "&Lunghezza",
                                  "&Tempo",
                                  "&Massa",
                                  "&Forza",
                                  "&Termperatura",
                                  "-",
                                  "&Rotazioni",
                                  "Linee",
                                  "Superfici",
                                  "&Volumi",
                                  "&Momenti statici",
                                  "Momenti d'iner&zia",
                                  "Forze c&oncentrate",
                                  "Momenti co&ncentrati",
                                  "Mod&uli elastici",
                                  "&Tensioni",
                                  "&Energia",
                                  "&Potenza"};
    EXPECT_EQ(items, expected);
    // Twelve codes in ascending order for the twelve entries after the second separator; comparing
    // vectors checks the order too.
    EXPECT_EQ(pxr::app::DerivedUnitCategories(),
              (std::vector<int32_t>{1001, 1101, 1102, 1103, 1104, 1105, 1401, 1403, 1406, 1410, 1601, 1602}));
}

// Every item of the menu opens its dialog; the commands of the derived categories the engine
// keeps no record of, which the menu does not list, are disabled wherever they would show.
TEST_F(UnitsTest, EveryUnitsMenuItemOpensItsDialogAndTheShellOnlyCategoriesAreDisabled) {
    QMenu* units = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->text() == QString::fromUtf8("Unit\xc3\xa0"))
            units = top->menu()->actions()[0]->menu();
    ASSERT_NE(units, nullptr);
    // The menu is never popped up here, so its signal is sent by hand: whatever the program
    // updates on opening has then run before the enabled states are read.
    emit units->aboutToShow();
    int opened = 0;
    for (QAction* action : units->actions()) {
        const UINT id = CommandIdOf(action);
        // 21160 loads and 21161 saves a units file. They ask for a file and not for a unit, so
        // they are left to the round-trip test.
        if (action->isSeparator() || id == 21160 || id == 21161) continue;
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        QString title;
        // The timer must be set before the trigger, which returns only when the dialog closes. It
        // fires inside the dialog's modal loop, takes the title and cancels. If no dialog is found
        // the ASSERT leaves just the lambda, the title stays empty and the check after the trigger
        // fails.
        QTimer::singleShot(0, [&title] {
            auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            ClickControl(*dialog, IDCANCEL);
        });
        action->trigger();
        EXPECT_TRUE(title.startsWith(QString::fromUtf8("Unit\xc3\xa0 di Misura")))
            << action->text().toStdString();
        ++opened;
    }
    // 22 entries less two separators and the two file commands leave 18, six base and twelve
    // derived. The count also catches a loop that skipped entries.
    EXPECT_EQ(opened, 18);

    struct Case {
        UINT command;
        bool enabled;
    };
    const Case cases[] = {
        {21110, true},  {21111, true},  {21112, true},  {21130, true},  {21131, true},  {21132, true},
        {21113, true},  {21114, true},  {21115, true},  {21116, true},  {21117, true},  {21118, true},
        {21120, true},  {21122, true},  {21125, true},  {21129, true},  {21133, true},  {21134, true},
        {21119, false}, {21121, false}, {21123, false}, {21124, false}, {21126, false}, {21127, false},
        {21128, false}, {21205, false},
    };
    for (const Case& c : cases) {
        // The command is asked for its state as a menu would ask. OnCmdMsg must return true for
        // the disabled ones too, so they are disabled by a handler and not for want of one.
        CCmdUI ui(c.command);
        EXPECT_TRUE(frame->OnCmdMsg(c.command, &ui)) << c.command;
        EXPECT_EQ(ui.m_bEnabled != FALSE, c.enabled) << c.command;
    }
}

TEST_F(UnitsTest, CentimetresMakeDefinedAreasSquareCentimetresAtOnce) {
    // The units count as saved at the start; without this the 0 expected after OK would prove
    // nothing.
    ASSERT_EQ(SavedFlag(), 1);
    auto dialog = Open(21110);
    ClickControl(*dialog, 1501);
    EXPECT_EQ(dialog->PreviewText(), "1.00 metro = 100.00 cm");
    ClickControl(*dialog, IDOK);
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_DOUBLE_EQ(Narrow(1100).value, 0.01);
    // The area was never edited: it is derived from the length, 0.01 x 0.01 = 0.0001 square
    // metres, with a tolerance for the rounding of the product. A stored 0.0003 is then shown as
    // 0.0003 / 0.0001 = 3.00.
    const UnitRecord area = Narrow(1102);
    EXPECT_NEAR(area.value, 0.0001, 1e-18);
    EXPECT_EQ(Symbol(area), "cm\xb2");
    EXPECT_EQ(SavedFlag(), 0);
    // A mask column of areas shows square centimetres.
    EXPECT_EQ(FormatShownReal(0.0003, 1102, ResolveColumnUnit(1102)), "3.00");
    EXPECT_EQ(ResolveColumnUnit(1102).label, "cm\xb2");
}

TEST_F(UnitsTest, TechnicalForcesDefineKilogramForceAndNegativeCodesApplyIt) {
    auto dialog = Open(21112);
    ClickControl(*dialog, 1008);
    EXPECT_FALSE(dialog->GetDlgItem(1108)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(1109)->isEnabled());
    EXPECT_EQ(EditText(*dialog, kEditSymbol), "kgf");
    EXPECT_EQ(EditText(*dialog, 1127), "9.81");
    ClickControl(*dialog, IDOK);
    EXPECT_EQ(dialog->result(), IDOK);
    // For this kind the newtons in one kilogram-force are kept in the second number, not in the
    // value. The derived category 1401 gets them as its plain value, so a column of that kind
    // needs a single division.
    const UnitRecordWide force = Wide(1400);
    EXPECT_EQ(force.kind, 11);
    EXPECT_DOUBLE_EQ(force.second, 9.81);
    const UnitRecord concentrated = Narrow(1401);
    EXPECT_DOUBLE_EQ(concentrated.value, 9.81);
    EXPECT_EQ(Symbol(concentrated), "kgf");
    // -1230: a force with two decimals, in kilogram-force; 1400 divides by the value alone.
    EXPECT_EQ(FormatShownReal(9.81, -1230, ResolveColumnUnit(-1230)), "1.00");
    EXPECT_EQ(ResolveColumnUnit(-1230).label, "kgf");
    // The same 9.81 N reads 1.00 under -1230, which applies the 9.81, and 9.81 under 1400, which
    // does not.
    EXPECT_EQ(FormatShownReal(9.81, 1400, ResolveColumnUnit(1400)), "9.81");
}

TEST_F(UnitsTest, KilogramForceOfZeroIsRefusedAndTheDialogStays) {
    auto dialog = Open(21112);
    // Keyboard focus exists only in an active window, and the focus checks further down depend on
    // it.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ClickControl(*dialog, 1008);
    // A zero with a sign: it must be refused like a plain 0, since forces are divided by this
    // number.
    TypeInto(*dialog, 1127, "-0");
    ClickControl(*dialog, IDOK);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("kgf to Newton non valido"), std::string::npos);
    // Kind 1 is the unit from before the dialog, so the refused OK stored nothing.
    EXPECT_EQ(Wide(1400).kind, 1);
    // The refused value is selected whole: the value typed next replaces it and is taken.
    auto* edit = qobject_cast<QLineEdit*>(dialog->GetDlgItem(1127));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "-0");
    QTest::keyClicks(edit, "9.8");
    ClickControl(*dialog, IDOK);
    // Still the one box from the first attempt: the second OK raised no message.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_DOUBLE_EQ(Wide(1400).second, 9.8);
}

// One column code with a value in engine units, and the text and unit label a mask must show for
// it.
struct ColumnCase {
    int32_t code;
    double stored;
    const char* shown;
    const char* label;
};

// gtest finds this function by the type's namespace and uses it to name the parameter in its
// messages; otherwise it would print the struct's raw bytes.
void PrintTo(const ColumnCase& entry, std::ostream* out) {
    *out << "code " << entry.code;
}

// UnitsTest is already a gtest fixture, so only the parameter interface is added; deriving from
// TestWithParam would bring in a second Test base.
class ColumnUnitTest : public UnitsTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnUnitTest, ShowsStoredValuesInTheDefaultUnits) {
    const ColumnCase& entry = GetParam();
    const pxr::shell::MaskColumnUnit unit = ResolveColumnUnit(entry.code);
    EXPECT_EQ(FormatShownReal(entry.stored, entry.code, unit), entry.shown);
    EXPECT_EQ(unit.label, entry.label);
}

// Temperatures are shifted, 300 - 273.15 = 26.85, while the code also sets decimals and notation:
// 1.5 under -2300 gives 1.500e+00. The degree label is split in two literals because a C straight
// after \xb0 would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(Codes, ColumnUnitTest,
                         ::testing::Values(ColumnCase{1500, 300.0, "26.85",
                                                      "\xb0"
                                                      "C"},
                                           ColumnCase{-1300, 2.0, "2.000", ""},
                                           ColumnCase{0, 2.5, "2.500000", ""},
                                           ColumnCase{-1242, 2.0e6, "2000000.00", "N/m\xb2"},
                                           ColumnCase{-2300, 1.5, "1.500e+00", ""},
                                           ColumnCase{1000, 3.14159, "3.1416", "rad"}));

TEST_F(UnitsTest, DefinedStressesOverMillimetresAndNewtonsAreNewtonsPerSquareMillimetre) {
    auto length = Open(21110);
    // The length is stored first, because the moduli dialog opened next builds its defined unit
    // from the lengths and forces in force.
    ClickControl(*length, 1502);
    ClickControl(*length, IDOK);
    auto dialog = Open(21125);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Unit\xc3\xa0 di Misura Moduli elastici"));
    ClickControl(*dialog, 1000);
    EXPECT_EQ(EditText(*dialog, kEditSymbol), QString::fromUtf8("N/m\xc2\xb2"));
    ClickControl(*dialog, 1001);
    EXPECT_EQ(EditText(*dialog, kEditSymbol), QString::fromUtf8("N/mm\xc2\xb2"));
    // One newton on a square of 0.001 m side is 1 / 0.000001 = 1000000 N/m². A stored 2.0e8 is
    // therefore shown as 200.00.
    EXPECT_EQ(EditText(*dialog, kEditFactor), "1000000");
    EXPECT_EQ(EditText(*dialog, kEditName), "Moduli elastici");
    ClickControl(*dialog, IDOK);
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_EQ(Narrow(1406).kind, 2);
    EXPECT_EQ(FormatShownReal(2.0e8, 1406, ResolveColumnUnit(1406)), "200.00");
}

TEST_F(UnitsTest, TypedUserUnitSurvivesSwitchingAwayAndBack) {
    auto dialog = Open(21110);
    ClickControl(*dialog, 1504);
    auto* name = qobject_cast<QLineEdit*>(dialog->GetDlgItem(kEditName));
    EXPECT_FALSE(name->isReadOnly());
    TypeInto(*dialog, kEditName, "pertiche");
    TypeInto(*dialog, kEditSymbol, "pt");
    TypeInto(*dialog, kEditFactor, "3.5");
    // Metres put their own texts in the same edits, read-only, so the typed unit has to be kept
    // elsewhere to come back when 1504 is chosen again.
    ClickControl(*dialog, 1500);
    EXPECT_EQ(EditText(*dialog, kEditName), "metri");
    EXPECT_TRUE(name->isReadOnly());
    ClickControl(*dialog, 1504);
    EXPECT_EQ(EditText(*dialog, kEditName), "pertiche");
    EXPECT_EQ(EditText(*dialog, kEditFactor), "3.5");
    // The preview divides by the factor: 1 / 3.5 = 0.2857, shown with two decimals as 0.29.
    EXPECT_EQ(dialog->PreviewText(), "1.00 metro = 0.29 pt");
    ClickControl(*dialog, IDOK);
    const UnitRecord length = Narrow(1100);
    EXPECT_EQ(length.kind, 5);
    EXPECT_DOUBLE_EQ(length.value, 3.5);
    EXPECT_EQ(Symbol(length), "pt");
}

TEST_F(UnitsTest, FactorOfZeroIsRefusedWithItsMessage) {
    auto dialog = Open(21130);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ClickControl(*dialog, 1502);
    TypeInto(*dialog, kEditFactor, "0");
    // Leaving the edit redraws the preview once the focus has settled.
    dialog->GetDlgItem(kEditName)->setFocus();
    QCoreApplication::processEvents();
    // The preview and the box raised by OK have different texts; the preview warns before anything
    // is confirmed.
    EXPECT_EQ(dialog->PreviewText(), "Fattore di scala errato!");
    ClickControl(*dialog, IDOK);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Fattore di scala non valido"), std::string::npos);
    EXPECT_EQ(Narrow(1300).kind, 1);
    // The refused factor is selected whole: the factor typed next replaces it and is taken.
    auto* factor = qobject_cast<QLineEdit*>(dialog->GetDlgItem(kEditFactor));
    ASSERT_NE(factor, nullptr);
    EXPECT_TRUE(factor->hasFocus());
    // Compared with the edit's own text and not with "0", so the check holds however the edit
    // writes a zero.
    EXPECT_EQ(factor->selectedText(), factor->text());
    QTest::keyClicks(factor, "2.5");
    ClickControl(*dialog, IDOK);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialog->result(), IDOK);
    EXPECT_DOUBLE_EQ(Narrow(1300).value, 2.5);
}

// Under a desktop locale with a decimal comma too: the previews show the point the masks read.
TEST_F(UnitsTest, PreviewsFollowTheFormatChosen) {
    // This locale makes the C formatting functions write 60,00, so a preview that used them
    // without care would fail the comparisons below.
    testsupport::DecimalCommaLocale italian(LC_ALL, "it_IT.UTF-8");
    ASSERT_TRUE(italian.set());
    auto time = Open(21131);
    ClickControl(*time, 1501);
    EXPECT_EQ(time->PreviewText(), "1.00 min = 60.00 secondi");
    ClickControl(*time, 1113);
    ClickControl(*time, 1124);
    // The two clicks together choose exponent notation with no decimals, and both numbers of the
    // preview follow: 60 becomes 6e+01.
    EXPECT_EQ(time->PreviewText(), "1e+00 min = 6e+01 secondi");
    auto temperature = Open(21132);
    EXPECT_EQ(temperature->PreviewText(), QString::fromUtf8("0.00 \xc2\xb0K = -273.15 \xc2\xb0"
                                                            "C"));
    ClickControl(*temperature, 1500);
    ClickControl(*temperature, IDOK);
    // For temperatures the value is an offset, not a divisor: kelvin stores 0, so 300 stays 300.00
    // where the default unit showed 26.85.
    EXPECT_EQ(double{Narrow(1500).value}, 0.0);
    EXPECT_EQ(FormatShownReal(300.0, 1500, ResolveColumnUnit(1500)), "300.00");
}

TEST_F(UnitsTest, AngleDialogStoresDegreesAndDefinedRotationsFollow) {
    auto dialog = Open(21111);
    // The preview is a full turn, 2 x 3.14159 = 6.2832 radians, or 360 once degrees are chosen.
    EXPECT_EQ(dialog->PreviewText(), "1 angolo giro = 6.2832 rad");
    ClickControl(*dialog, 1180);
    EXPECT_EQ(dialog->PreviewText(), "1 angolo giro = 360.0000 GssD");
    ClickControl(*dialog, IDOK);
    const UnitRecordWide angle = Wide(1000);
    EXPECT_EQ(angle.kind, 2);
    // The value is the radians in one degree, about 0.01745. The rotations of category 1001 take
    // over the symbol without their dialog being opened.
    EXPECT_NEAR(angle.value, M_PI / 180, 1e-15);
    EXPECT_EQ(Symbol(Narrow(1001)), "GssD");
}

TEST_F(UnitsTest, CancelStoresNothing) {
    auto dialog = Open(21110);
    ClickControl(*dialog, 1502);
    ClickControl(*dialog, IDCANCEL);
    EXPECT_EQ(dialog->result(), IDCANCEL);
    EXPECT_EQ(Narrow(1100).kind, 1);
    // The derived area is checked as well as the length: a dialog that stored on the click and not
    // on OK would have changed both.
    EXPECT_EQ(double{Narrow(1102).value}, 1.0);
}

TEST_F(UnitsTest, UnitCommandOfTheMainWindowRunsItsDialog) {
    // Queued before the command is sent, because SendMessage does not return until the modal
    // dialog has been closed.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ClickControl(*dialog, 1501);
        ClickControl(*dialog, IDOK);
    });
    frame->SendMessage(WM_COMMAND, 21130, 0);
    EXPECT_DOUBLE_EQ(Narrow(1300).value, 1000.0);
    // A derived category the engine keeps no record of opens nothing.
    frame->SendMessage(WM_COMMAND, 21121, 0);
}

TEST_F(UnitsTest, UnitsFileRoundTripAndADamagedFileChangesNothing) {
    const std::string path = root.filePath(QStringLiteral("Prova")).toStdString();
    std::string chosen = path;
    // The hook stands in for the file dialog and reads the chosen path by reference, so assigning
    // a new path directs the next load or save. The hook it replaces is kept, to be put back at
    // the end.
    auto previous =
        pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest&, std::string& out) {
            out = chosen;
            return true;
        });
    auto length = Open(21110);
    ClickControl(*length, 1501);
    ClickControl(*length, IDOK);
    frame->SendMessage(WM_COMMAND, 21161, 0);
    // The path was given without an extension, so saving must have added .UDM.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path + ".UDM")));

    // Back to metres before loading: otherwise the centimetres found afterwards could be those
    // already in memory and not those of the file.
    auto back = Open(21110);
    ClickControl(*back, 1500);
    ClickControl(*back, IDOK);
    ASSERT_EQ(double{Narrow(1102).value}, 1.0);
    chosen = path + ".UDM";
    frame->SendMessage(WM_COMMAND, 21160, 0);
    EXPECT_DOUBLE_EQ(Narrow(1100).value, 0.01);
    EXPECT_EQ(Symbol(Narrow(1102)), "cm\xb2");

    QFile damaged(root.filePath(QStringLiteral("Rotto.UDM")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("0123456789");
    damaged.close();
    chosen = damaged.fileName().toStdString();
    // Emptied before each load, so that the one box counted afterwards belongs to that load.
    boxes.clear();
    frame->SendMessage(WM_COMMAND, 21160, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("File incompatibile"), std::string::npos);
    EXPECT_DOUBLE_EQ(Narrow(1100).value, 0.01);

    // A units file whose length record is one its dialog would not take is refused whole too: a
    // factor 0 or negative (every length would be shown as 0 and every typed one stored as 0),
    // centimetres with the factor of metres (every length a hundred times off), a kind the dialog
    // has no unit for, a number type or decimals the reports cannot write.
    QFile saved(QString::fromStdString(path + ".UDM"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    const int32_t lengths = 1100;
    const double centimetres = 0.01;
    const QByteArray head(reinterpret_cast<const char*>(&lengths), 4);
    const QByteArray factor(reinterpret_cast<const char*>(&centimetres), 8);
    qsizetype at = bytes.indexOf(head);
    // The four bytes of 1100 could also turn up by chance inside another record, so a match counts
    // only if the factor 0.01 stands eight bytes further on. Near the end of the file mid()
    // returns fewer bytes, which cannot match, and the search ends at -1.
    while (at >= 0 && bytes.mid(at + 8, 8) != factor)
        at = bytes.indexOf(head, at + 1);
    ASSERT_GE(at, 0) << "the length factor is in the file";
    const qsizetype record = at + 8; // after the code and the size
    const auto real = [](double value) { return QByteArray(reinterpret_cast<const char*>(&value), 8); };
    // Metres for every other category, so that a file taken whole would be seen.
    auto metres = Open(21110);
    ClickControl(*metres, 1500);
    ClickControl(*metres, IDOK);
    struct Case {
        const char* what;
        qsizetype offset; // in the record
        QByteArray bytes;
    };
    // Each case spoils one field of a good file and leaves the rest, so the refusal can come from
    // that field alone. The single bytes are built from a count and a character, since a "\0"
    // literal would give an empty array.
    const Case cases[] = {
        {"factor 0", offsetof(UnitRecord, value), real(0.0)},
        {"negative factor", offsetof(UnitRecord, value), real(-0.01)},
        {"centimetres with the factor of metres", offsetof(UnitRecord, value), real(1.0)},
        {"kind 9", offsetof(UnitRecord, kind), QByteArray(1, '\x09')},
        {"number type 0", offsetof(UnitRecord, numberType), QByteArray(1, '\0')},
        {"20 decimals", offsetof(UnitRecord, decimals), QByteArray(1, '\x14')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray changed = bytes;
        // The new bytes take the place of as many old ones, so the file keeps its length and the
        // records after it do not move.
        changed.replace(record + c.offset, c.bytes.size(), c.bytes);
        QFile file(root.filePath(QStringLiteral("Rifiutato.UDM")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(changed);
        file.close();
        chosen = file.fileName().toStdString();
        boxes.clear();
        frame->SendMessage(WM_COMMAND, 21160, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Rifiutato.UDM\nFile incompatibile."), std::string::npos) << boxes[0];
        // Memory holds metres and the file centimetres: 1.0 and m² show that neither the length
        // nor the derived area was taken from the refused file.
        EXPECT_DOUBLE_EQ(Narrow(1100).value, 1.0);
        EXPECT_EQ(Narrow(1100).decimals, 2);
        EXPECT_EQ(Symbol(Narrow(1102)), "m\xb2");
    }
    // The hook refers to the local path, which ends with this test, so it must not stay installed
    // after it.
    pxr::shell::SetFileDialogHook(previous);
}

} // namespace

} // namespace unit_dialogs_test
