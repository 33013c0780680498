// The text style table: the record's byte fields on their own, and the panel driven offscreen.
#include "cad/views/text_style_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <QComboBox>
#include <QTest>

#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/unit_records.h"
#include "cad/views/style_preview.h"
#include "platform/gdi/font_face.h"

namespace text_style_table_test {

using namespace styletest;
using dialogtest::MessageRecorder;
using dialogtest::TypeInto;

namespace {

// Control ids of the panel under test, passed to GetDlgItem, Click, TypeInto and Spin; a field and
// the spin buttons that step it have separate ids.
constexpr int kApply = 1078;
constexpr int kAttributes = 1081;
constexpr int kFace = 1082;
constexpr int kHeight = 1084;
constexpr int kWidthFactor = 1086;
constexpr int kWidthFactorSpin = 1085;
constexpr int kDeformationSpin = 1088;
constexpr int kPreview = 1097;
constexpr int kOK = 101;
constexpr int kName = 1077;
constexpr int kNew = 1079;

// The factors are stored as magnitudes in hundredths, with the sign held apart in MD: deformation
// -0.35 becomes DC 35 with bit 0x20, and spacingH -1.5 becomes PH 150 with bit 0x80. The positive
// spacingB gives PB 20 and sets no bit.
TEST(TextFields, SignedFactorsKeepTheirSignInTheSwitchBits) {
    RecordStileTesto record{};
    record.TY = 0xF0; // bits the panel does not show stay as read
    record.MD = 0x04;
    TextStyleFields f;
    f.deformation = -0.35;
    f.spacingB = 0.2;
    f.spacingH = -1.5;
    f.widthFactor = 1;
    f.thickness = 1;
    f.height = 0.003;
    f.bold = 1;
    TextFieldsToRecord(f, record);
    EXPECT_EQ(record.DC, 35);
    EXPECT_EQ(record.MD, 0x04 | 0x20 | 0x80);
    EXPECT_EQ(record.PB, 20);
    EXPECT_EQ(record.PH, 150);
    EXPECT_EQ(record.FS, 40); // 1 % of the height in steps of 0.025 %
    EXPECT_EQ(record.BC, 100);
    // Bold sets the lowest bit and the bits already in TY survive: 0xF0 becomes 0xF1.
    EXPECT_EQ(record.TY, 0xF1);
    TextStyleFields back;
    TextFieldsFromRecord(record, back);
    EXPECT_DOUBLE_EQ(back.deformation, -0.35);
    EXPECT_DOUBLE_EQ(back.spacingH, -1.5);
    EXPECT_DOUBLE_EQ(back.thickness, 1);
    EXPECT_EQ(back.bold, 1);
}

// NN carries the length of the name. At 64 units no zero follows in NF, so a reader has to stop at
// NN.
TEST(TextFields, AFaceNameOfSixtyFourUnitsFillsTheSlotWithoutTerminator) {
    RecordStileTesto record{};
    TextStyleFields f;
    f.face = QString(64, QLatin1Char('F'));
    TextFieldsToRecord(f, record);
    EXPECT_EQ(record.NN, 64);
    EXPECT_EQ(record.NF[63], u'F');
    // The shorter name goes into the record still full of 'F', so the zero expected at NF[11]
    // shows that the old letters do not run on after the new name.
    f.face = QStringLiteral("DejaVu Sans");
    TextFieldsToRecord(f, record);
    EXPECT_EQ(record.NN, 11);
    EXPECT_EQ(record.NF[11], 0);
    TextStyleFields back;
    TextFieldsFromRecord(record, back);
    EXPECT_EQ(back.face, "DejaVu Sans");
}

// Both values overflow the byte: a width factor of 9 would be 900 hundredths and a thickness of
// 100 would be 4000 steps. They must stop at 255; plain truncation would give 132 and 160.
TEST(TextFields, ValuesBeyondAByteAreClamped) {
    RecordStileTesto record{};
    TextStyleFields f;
    f.widthFactor = 9;
    f.thickness = 100;
    TextFieldsToRecord(f, record);
    EXPECT_EQ(record.BC, 255);
    EXPECT_EQ(record.FS, 255);
}

// The sandbox is declared first so that it exists before the document and is destroyed after it;
// keep that order.
struct TextTable : ::testing::Test {
    // Placements and folders the dialogs remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    TextTable() {
        InitUnitSettings();
        module = d.drawing;
    }
    // The index counts from 0, and at() throws when the table has no such entry. The record is
    // returned as a copy, so call again after a dialog has run to see what it stored.
    RecordStileTesto Stored(size_t index) {
        return reinterpret_cast<const RecordStileTesto&>(Entries(*module, kStileTesto).at(index).record);
    }
    // Each call builds a new dialog on the same module, so consecutive runs share nothing but the
    // stored styles. "Attributi >>" is opened before act because "Applica stile" is hidden until
    // then. The act itself has to close the dialog, here by clicking OK.
    void Run(const std::function<void(CTabellaTestiDlg&)>& act) {
        CTabellaTestiDlg dialog;
        dialog.m_pModule = module;
        RunDialog(dialog, [&] {
            Click(dialog, kAttributes);
            act(dialog);
        });
    }
    accesstest::Documento d;
    RecordModulo* module = nullptr;
    MessageRecorder messages;
};

TEST_F(TextTable, OffersTheInstalledOutlineFontsAndShowsTheStylesFace) {
    Run([](CTabellaTestiDlg& dialog) {
        auto* face = qobject_cast<QComboBox*>(dialog.GetDlgItem(kFace));
        ASSERT_NE(face, nullptr);
        EXPECT_GT(face->count(), 0);
        if (face->findText("DejaVu Sans") >= 0) {
            face->setCurrentIndex(face->findText("DejaVu Sans"));
            // Setting the index from code does not emit activated, which Qt keeps for a choice
            // made by the user, so the test emits it itself.
            emit face->activated(face->currentIndex());
        }
        Click(dialog, kApply);
        Click(dialog, kOK);
    });
    const RecordStileTesto text = Stored(0);
    EXPECT_GT(text.NN, 0);
}

// A family that two foundries install (URW Gothic comes as Type 1 and as OpenType fonts) is
// offered by the name the drawing finds it by: chosen from the list, the style keeps "URW Gothic"
// and its texts are drawn in that face, as they are for a family of one foundry, not in the
// stand-in face that an unknown name gets.
TEST_F(TextTable, AFaceOfTwoFoundriesIsOfferedByItsNameAndDrawnInItsOwnLetters) {
    QImage drawn[2];
    Run([&](CTabellaTestiDlg& dialog) {
        auto* face = qobject_cast<QComboBox*>(dialog.GetDlgItem(kFace));
        ASSERT_NE(face, nullptr);
        for (int i = 0; i < face->count(); ++i)
            EXPECT_FALSE(face->itemText(i).contains(QLatin1Char('['))) << face->itemText(i).toStdString();
        // "Anteprima" draws the style as the drawing draws its texts.
        Click(dialog, kPreview);
        CTSLPreviewFrame* preview = dialog.PreviewWindow();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        QWidget* area = preview->m_pDialog->Area();
        const char* const faces[2] = {"DejaVu Sans", "URW Gothic"};
        // The order matters: "URW Gothic" is applied last, so it is the face the style holds when
        // the stored record is read after OK.
        for (int k = 0; k < 2; ++k) {
            // The exact match requires the bare family name in the list; an entry with anything
            // added to the name would not be found.
            const int index = face->findText(QString::fromLatin1(faces[k]), Qt::MatchExactly);
            ASSERT_GE(index, 0) << faces[k] << " is offered";
            face->setCurrentIndex(index);
            emit face->activated(index);
            Click(dialog, kApply);
            drawn[k] = area->grab().toImage();
        }
        Click(dialog, kOK);
    });
    // A failed ASSERT inside the lambda leaves only the lambda. Without this check the test would
    // go on to compare pictures that may never have been taken.
    if (HasFatalFailure()) return;
    EXPECT_NE(drawn[0], drawn[1]) << "the preview draws URW Gothic's own letters";
    TextStyleFields kept;
    TextFieldsFromRecord(Stored(0), kept);
    EXPECT_EQ(kept.face, "URW Gothic");
    // The face the drawing's texts take for the kept name.
    LOGFONTA font{};
    font.lfHeight = 100;
    const QByteArray name = kept.face.toLatin1();
    // The font was zero-initialised and at most LF_FACESIZE - 1 bytes are copied, so the name
    // stays terminated even when it is cut.
    std::strncpy(font.lfFaceName, name.constData(), LF_FACESIZE - 1);
    const auto realized = gdi::RealizeFont(font);
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized->family, "URW Gothic");
}

// "Nuovo", a name typed over the one proposed, then OK: the new style keeps the typed name
// without "Applica stile", which hides behind "Attributi >>".
TEST_F(TextTable, ANewStylesTypedNameIsKeptOnOk) {
    // The dialog is run directly because Run would open "Attributi >>" first, and this test needs
    // it left closed.
    CTabellaTestiDlg dialog;
    dialog.m_pModule = module;
    RunDialog(dialog, [&] {
        Click(dialog, kNew);
        TypeInto(dialog, kName, "Quote");
        Click(dialog, kOK);
    });
    const std::vector<std::u16string> names = Names(*module, kStileTesto);
    EXPECT_NE(std::find(names.begin(), names.end(), u"Quote"), names.end());
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

// A style whose font this machine may lack: the font field shows its name, and OK keeps it.
TEST_F(TextTable, TheFontFieldShowsTheStylesFontAlsoWhenItIsNotInstalled) {
    StiliModulo* table = PointerStiliModulo(*module, kStileTesto);
    StyleEntryBlock block{};
    block.entry.code = ElementTSCodGfromCodS(*table, 1);
    // The whole entry is read first and later replaced from the same block, so the face is the one
    // field changed and the rest goes back as read.
    AccessStiEdit(*module, *table, block.entry, block.record.byte, block.nameEntry, block.name, 0,
                  kAccessoLeggi);
    TextStyleFields fields;
    TextFieldsFromRecord(reinterpret_cast<const RecordStileTesto&>(block.record), fields);
    fields.face = QStringLiteral("Times New Roman");
    TextFieldsToRecord(fields, reinterpret_cast<RecordStileTesto&>(block.record));
    AccessStiEdit(*module, *table, block.entry, block.record.byte, block.nameEntry, block.name, 0,
                  kAccessoSostituisci);
    Run([](CTabellaTestiDlg& dialog) {
        auto* face = qobject_cast<QComboBox*>(dialog.GetDlgItem(kFace));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->currentText(), "Times New Roman");
        Click(dialog, kOK);
    });
    TextStyleFields kept;
    TextFieldsFromRecord(Stored(0), kept);
    EXPECT_EQ(kept.face, "Times New Roman");
}

// The first two cases sit at the limits, where a step outwards changes nothing: 0.01 down stays
// 0.01 and 2.5 up stays 2.5. From 1, a step moves by 0.01 either way.
TEST_F(TextTable, WidthFactorSpinStaysWithinItsRange) {
    struct Case {
        const char* typed;
        bool up;
        double expected;
    } cases[] = {{"0.01", false, 0.01}, {"2.5", true, 2.5}, {"1", true, 1.01}, {"1", false, 0.99}};
    for (const Case& c : cases) {
        Run([&](CTabellaTestiDlg& dialog) {
            TypeInto(dialog, kWidthFactor, c.typed);
            // The spin follows the typing with no LeaveEdit between, so the step has to start from
            // the text just typed.
            Spin(dialog, kWidthFactorSpin, c.up);
            EXPECT_DOUBLE_EQ(dialog.m_fields.widthFactor, c.expected) << c.typed << (c.up ? " up" : " down");
            Click(dialog, kOK);
        });
    }
}

// One step down from 0 gives -0.01, which is stored as magnitude 1 in DC with the sign bit 0x20
// set in MD.
TEST_F(TextTable, DeformationSpinCrossesZeroIntoTheSignBit) {
    Run([](CTabellaTestiDlg& dialog) {
        Spin(dialog, kDeformationSpin, false);
        EXPECT_DOUBLE_EQ(dialog.m_fields.deformation, -0.01);
        Click(dialog, kApply);
        Click(dialog, kOK);
    });
    const RecordStileTesto text = Stored(0);
    EXPECT_EQ(text.DC, 1);
    EXPECT_TRUE(text.MD & 0x20);
}

TEST_F(TextTable, AHeightNotAboveZeroIsRefusedAndTheOldOneComesBack) {
    const double height = Stored(0).hc;
    Run([&](CTabellaTestiDlg& dialog) {
        TypeInto(dialog, kHeight, "0");
        // The height is checked when the field is left, without "Applica stile"; the field value
        // then returns to the stored height read before the dialog opened.
        LeaveEdit(dialog);
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_EQ(MessageRecorder::Texts()[0], "Attenzione! Inserire un valore maggiore di 0.");
        EXPECT_DOUBLE_EQ(dialog.m_fields.height, height);
        Click(dialog, kOK);
    });
}

TEST_F(TextTable, AStyleOfNoWidthIsNotApplied) {
    const auto before = Snapshot(*module, kStileTesto);
    Run([](CTabellaTestiDlg& dialog) {
        TypeInto(dialog, kWidthFactor, "0");
        // Here the refusal comes from "Applica stile": one message, the focus on the offending
        // field, and no change to the stored styles, even after OK.
        Click(dialog, kApply);
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_EQ(MessageRecorder::Texts()[0], "Attenzione! Inserire un valore maggiore di 0.");
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kWidthFactor));
        Click(dialog, kOK);
    });
    EXPECT_EQ(Snapshot(*module, kStileTesto), before);
}

TEST_F(TextTable, ThePreviewOriginChangesOnlyThePreview) {
    const auto before = Snapshot(*module, kStileTesto);
    Run([&](CTabellaTestiDlg& dialog) {
        Click(dialog, kPreview);
        CTSLPreviewFrame* preview = dialog.PreviewWindow();
        ASSERT_NE(preview, nullptr);
        QWidget* origin = preview->m_pDialog->GetDlgItem(IDC_PREVIEW_ORIGIN);
        ASSERT_NE(origin, nullptr);
        EXPECT_TRUE(origin->isVisible());
        bool answered = false;
        // The click on the origin button does not return until the modal chooser closes, so the
        // answer is queued beforehand and runs inside the chooser's event loop.
        QTimer::singleShot(0, [&] {
            auto* chooser = dynamic_cast<CTSTLorgDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            answered = true;
            Click(*chooser, IDC_ORIGIN_FIRST + 8);
            Click(*chooser, IDOK);
        });
        QTest::mouseClick(origin, Qt::LeftButton);
        // Guards against the chooser never appearing: answered stays false if the queued call did
        // not run or found no chooser.
        EXPECT_TRUE(answered);
        EXPECT_EQ(dialog.m_nOrigin, 8);
        // Applying with origin 8 chosen is what gives the final comparison its meaning: the origin
        // must not reach the stored styles even then.
        Click(dialog, kApply);
        Click(dialog, kOK);
    });
    EXPECT_EQ(Snapshot(*module, kStileTesto), before);
}

} // namespace

} // namespace text_style_table_test
