// The view colours dialog from the drawing view's "Preferenze colori...", the colour swatches and
// the page tab panel.
#include "cad/views/color_settings.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "cad/app/tests/document_test_support.h"
#include "cad/app/tests/views/style_table_fixture.h"
#include "cad/shell/color_dialog.h"
#include "cad/views/style_tables.h"
#include "cad/views/tests/view_fixture.h"
#include "cad/views/type_chooser.h"
#include "platform/gdi/colorref.h"
#include "testsupport/modal_test_support.h"

namespace color_settings_test {

using namespace styletest;

namespace {

// Checks colour handling at three levels: pixels painted by a colour swatch, the edges and caption
// of the page tab panel, and the view colours dialog run from a drawing view. The first two work
// on objects built in the test. For the dialog, Run sets up a handler and then sends the view
// command, and Pick must be called before the click that opens the nested colour picker. Results
// are read back from the module by value number, to tell the dialog's own copy from what was
// stored.
constexpr int kBackgroundSwatch = 1343;
constexpr int kBackgroundButton = 1344;
constexpr int kGridButton = 1352;
constexpr int kPreviewPane = 1358;

// A COLORREF keeps red in the lowest byte while QRgb keeps blue there, so comparing them directly
// would swap the two.
QRgb Rgb(uint32_t colour) {
    return qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

TEST(ColorSample, TwoColourModeSplitsTheInsideAtTheMiddle) {
    CColorSample sample;
    sample.m_frame = RGB(0, 0, 0);
    sample.m_first = RGB(255, 0, 0);
    sample.m_second = RGB(0, 0, 255);
    sample.m_nMode = 2;
    QImage image(12, 12, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the pixels are read and before a second painter
        // opens on the same image.
        QPainter painter(&image);
        sample.Paint(painter, image.rect());
    }
    const QRgb f = Rgb(sample.m_frame), a = Rgb(sample.m_first), b = Rgb(sample.m_second);
    // The frame is four pixels wide on each side, leaving x 4 to 7 inside: the first colour at 4
    // and 5, a frame coloured divider at the middle, 6, and the second colour at 7.
    const QRgb row[12] = {f, f, f, f, a, a, f, b, f, f, f, f};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(image.pixel(x, 6), row[x]) << x;
    // Row 2 lies within the top band of the frame, so no inner colour may show.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(image.pixel(x, 2), f) << x;
    sample.m_nMode = 7; // the frame alone
    {
        QPainter painter(&image);
        sample.Paint(painter, image.rect());
    }
    // This pixel held the first colour after the earlier painting, so the inside really is painted
    // over.
    EXPECT_EQ(image.pixel(5, 6), f);
}

TEST(TabPanel, StackedEdgesShowThePagesBeforeAndAfter) {
    QWidget panel;
    panel.resize(300, 120);
    CCADTabStatic tabs;
    tabs.SubclassDlgItem(&panel);
    tabs.Init(11, nullptr, 0, nullptr);
    struct Case {
        // At most two edges are drawn on a side. With 11 pages, page 1 has one before it and nine
        // after, giving 1 and 2; page 10 is the last, giving 2 and 0.
        int page, before, after;
    } cases[] = {{0, 0, 2}, {1, 1, 2}, {9, 2, 1}, {10, 2, 0}};
    for (const Case& c : cases) {
        tabs.SetPage(c.page, "Pagina");
        EXPECT_EQ(tabs.EdgesBefore(), c.before) << c.page;
        EXPECT_EQ(tabs.EdgesAfter(), c.after) << c.page;
    }
}

TEST(TabPanel, ACaptionTooLongForTheTabEndsInDots) {
    QFont font;
    const QFontMetrics metrics(font);
    const QString caption = "Linee di estensione e simboli";
    EXPECT_EQ(CCADTabStatic::FitCaption(caption, metrics, 1000), caption);
    // The limit is measured with the same font, so the test holds whatever the character widths
    // are.
    const QString cut =
        CCADTabStatic::FitCaption(caption, metrics, metrics.horizontalAdvance("Linee di") + 30);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    // Without its three dots the text must be a true beginning of the caption.
    EXPECT_TRUE(caption.startsWith(cut.chopped(3)));
    // The 4 is the margin the cut text, dots included, has to leave free.
    EXPECT_LE(metrics.horizontalAdvance(cut) + 4, metrics.horizontalAdvance("Linee di") + 30);
    // Not even one character fits: the whole caption and the dots.
    EXPECT_EQ(CCADTabStatic::FitCaption(caption, metrics, 3), caption + "...");
}

struct ViewColours : viewtest::ViewTest {
    uint32_t ViewColour(int32_t code) {
        int32_t colour = 0;
        LoadValueGRC(*d.drawing, &colour, code);
        return static_cast<uint32_t>(colour);
    }
    // Runs "Preferenze colori..." from the view; act drives the dialog.
    void Run(const std::function<void(CImpostaColoriDlg&)>& act) {
        // Shows that the dialog really opened; otherwise the checks in act would be skipped
        // without a failure.
        bool shown = false;
        modaltest::WhenModal<CImpostaColoriDlg>([&](CImpostaColoriDlg& dialog) {
            shown = true;
            act(dialog);
            // Closes a dialog that act left open, so the command below can return.
            if (dialog.isVisible()) dialog.done(IDCANCEL);
        });
        view->OnCmdMsg(kCmdViewColours, nullptr);
        EXPECT_TRUE(shown);
    }
    // Answers the colour picker the next button opens.
    static void Pick(QColor colour, bool accept) {
        // The colour and the answer are captured by value, since Pick returns before the picker
        // appears.
        modaltest::WhenModal<CLVColorDialog>([colour, accept](CLVColorDialog& picker) {
            picker.setCurrentColor(colour);
            if (accept)
                picker.accept();
            else
                picker.reject();
        });
    }
    docfiletest::Sandbox sandbox;
};

TEST_F(ViewColours, OkWritesTheChosenColoursBackAndTheSwatchShowsThem) {
    // Kept to prove that changing the background leaves the other colours alone.
    const uint32_t grid = ViewColour(105);
    Run([&](CImpostaColoriDlg& dialog) {
        Pick(QColor(10, 200, 30), true);
        Click(dialog, kBackgroundButton);
        EXPECT_EQ(dialog.m_colours[0], RGB(10, 200, 30));
        const QImage swatch = dialog.GetDlgItem(kBackgroundSwatch)->grab().toImage();
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(swatch.pixel(swatch.width() / 2, swatch.height() / 2) & 0xFFFFFF,
                  qRgb(10, 200, 30) & 0xFFFFFF);
        // The sample is drawn on the chosen background.
        const QImage pane = dialog.GetDlgItem(kPreviewPane)->grab().toImage();
        EXPECT_EQ(pane.pixel(1, 1) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);
        Click(dialog, IDOK);
    });
    // The dialog's colour 0 is stored as value 101; the next test pairs colour 4 with 105 in the
    // same way.
    EXPECT_EQ(ViewColour(101), RGB(10, 200, 30));
    EXPECT_EQ(ViewColour(105), grid);
}

TEST_F(ViewColours, CancellingThePickerOrTheDialogChangesNothing) {
    const uint32_t background = ViewColour(101);
    const uint32_t grid = ViewColour(105);
    Run([&](CImpostaColoriDlg& dialog) {
        Pick(QColor(1, 2, 3), false);
        Click(dialog, kGridButton);
        EXPECT_EQ(dialog.m_colours[4], grid);
        // The accepted colour reaches only the dialog's own array, which the cancel below
        // discards.
        Pick(QColor(1, 2, 3), true);
        Click(dialog, kGridButton);
        EXPECT_EQ(dialog.m_colours[4], RGB(1, 2, 3));
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(ViewColour(101), background);
    EXPECT_EQ(ViewColour(105), grid);
}

} // namespace

} // namespace color_settings_test
