// Metafiles as pictures in the running program: what File > Esporta > Metafile writes comes back
// through the picture command ("Immagine", metafile filter) as a picture that shows the exported
// objects where they were; metafiles of an independent drawing program (enhanced, and Windows
// metafiles converted on the way in) are inserted and drawn; damaged files draw without a crash.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <vector>

#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/commands/print_input.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/engine/render/picture_painter.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/print_setup.h"
#include "cad/views/cad_view.h"
#include "cad/views/print_job.h"
#include "platform/gdi/raster_dc.h"
#include "platform/ui/print_preview.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/file_dialog_listing.h"
#include "testsupport/modal_test_support.h"
#include "uilib/profile_cache.h"

namespace metafile_picture_test {

namespace {

using apptest::FindAction;
using apptest::RunningApp;
using dialogtest::MessageRecorder;

constexpr UINT kCmdExportMetafile = 32958; // File > Esporta > "&Metafile"
constexpr UINT kCmdPicture = 32904;        // "Immagine"
constexpr UINT kCmdPreview = 32882;        // File > "Antepri&ma di stampa"
constexpr int kPreviewDpi = 96;            // the preview draws its pages at the screen's resolution

FileDialogAnswer g_answer;
bool AnswerFileDialog(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer = g_answer;
    return !g_answer.path.isEmpty();
}

// A packed 24-bit DIB of 4 x 4 pixels, each of its own colour.
std::vector<uint8_t> Squares() {
    std::vector<uint8_t> bytes(40 + 4 * 12, 0);
    const int32_t header[3] = {40, 4, 4};
    std::memcpy(bytes.data(), header, sizeof header);
    const uint16_t planes = 1, bits = 24;
    std::memcpy(bytes.data() + 12, &planes, 2);
    std::memcpy(bytes.data() + 14, &bits, 2);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = bytes.data() + 40 + row * 12 + x * 3;
            p[0] = static_cast<uint8_t>(40 + 60 * x), p[1] = static_cast<uint8_t>(200 - 50 * row),
            p[2] = static_cast<uint8_t>((x + row) % 2 ? 230 : 20);
        }
    return bytes;
}

class MetafilePicture : public ::testing::Test {
  protected:
    void SetUp() override {
        SetFileDialogRunner(&AnswerFileDialog);
        ASSERT_TRUE(run_.started());
        frame_ = run_.OpenModule(QStringLiteral("Pianta"));
        ASSERT_NE(frame_, nullptr);
        frame_->resize(400, 300);
        run_.Idle();
        view_ = frame_->GetDrawingView();
        ASSERT_NE(view_, nullptr);
        ValoriPRO().aperturaPick = 0.002;
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(Module().grc, origin, 11);
    }
    void TearDown() override {
        SetFileDialogRunner(nullptr);
        g_answer = FileDialogAnswer{};
    }

    RecordDocumento& Document() { return *run_.app().EngineDocument(); }
    RecordModulo& Module() { return *frame_->m_pModule; }
    QImage Shown() {
        view_->InvalidateView();
        view_->UpdateWindow();
        run_.Idle();
        return RasterDCImage(view_->BackBufferDC())->copy();
    }
    QPoint PixelOf(double x, double y) {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(Module().grc, pixel, world);
        return {pixel[0], pixel[1]};
    }
    void Choose(UINT id) {
        QAction* action = FindAction(run_.frame().GetMenu(), id);
        ASSERT_NE(action, nullptr) << id << " is not in the menu";
        action->trigger();
        run_.Idle();
    }
    void ClickPixel(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(view_, p + QPoint(3, 3));
        QTest::mouseMove(view_, p);
        QTest::mouseClick(view_, button, {}, p);
        run_.Idle();
    }
    // A picture object of a x b metres at (x, y) holding the DIB.
    void AddPicture(double x, double y, double a, double b, const std::vector<uint8_t>& dib) {
        accesstest::Oggetto picture(kTipoImmagine);
        OggettoEspanso& o = picture.o;
        accesstest::SetFrame(o, x, y, 0);
        ScriviRealeFissa(o.fissa, 96, a);
        ScriviRealeFissa(o.fissa, 104, b);
        const int32_t size = static_cast<int32_t>(dib.size() + 4);
        Reallocate(reinterpret_cast<void*&>(o.variabile), size);
        std::memcpy(o.variabile, &kImmagineDIB, 4);
        std::memcpy(o.variabile + 4, dib.data(), dib.size());
        o.dimVariabile = size;
        std::memcpy(o.fissa + kOffImmagineDimDati, &size, 4);
        AccessMDOgg(Document(), Module(), o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    }
    // The picture command with the metafile filter: the file, then two opposite corners.
    void InsertPicture(const QString& path, QPoint first, QPoint second) {
        g_answer = FileDialogAnswer{path, 1};
        Choose(kCmdPicture);
        view_->HideCursor();
        ClickPixel(first);
        ClickPixel(second);
        ClickPixel(second, Qt::RightButton);
    }
    RunningApp run_;
    MessageRecorder messages_;
    QTemporaryDir dir_;
    CCADFrame* frame_ = nullptr;
    CCADView* view_ = nullptr;
};

// The picture command's own file dialog lists the pictures of the folder under each of its
// filters, whatever the case of their names, and no other file.
TEST_F(MetafilePicture, ThePictureCommandsDialogListsThePicturesOfEachFilter) {
    SetFileDialogRunner(nullptr);
    using filedialogtest::NamedFiles;
    const QStringList everyPicture = NamedFiles({"wmf", "emf", "dib", "bmp", "tif", "jpg", "jpe"});
    filedialogtest::MakeFiles(dir_.path(), everyPicture + QStringList{"pianta.grc", "nota.txt"});
    LVWriteProfileString(QStringLiteral("DefaultDirectory"), QStringLiteral("ImportIMG"), dir_.path() + "/");
    LVWriteProfileInt(QStringLiteral("DefaultDirectory"), QStringLiteral("ImportIMG_Filter"), 1);
    const QStringList byFilter[] = {NamedFiles({"wmf", "emf"}), NamedFiles({"dib", "bmp"}),
                                    NamedFiles({"tif"}), NamedFiles({"jpg", "jpe"})};
    bool shown = false;
    modaltest::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        shown = true;
        ASSERT_EQ(dialog.nameFilters().size(), static_cast<qsizetype>(std::size(byFilter)));
        for (int i = 0; i < static_cast<int>(std::size(byFilter)); ++i) {
            SCOPED_TRACE(dialog.nameFilters()[i].toStdString());
            if (i > 0) filedialogtest::ChooseFilter(dialog, i);
            EXPECT_EQ(filedialogtest::ListedFiles(dialog, byFilter[i]).join(u','), byFilter[i].join(u','));
        }
        dialog.reject();
    });
    Choose(kCmdPicture);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

// A picture typed by its name in the command's own file dialog is read as what it holds, whichever
// filter the dialog shows: the default one (metafiles) takes a bitmap, the bitmap one a JPEG.
TEST_F(MetafilePicture, APictureTypedUnderAnotherKindsFilterIsInsertedAsWhatItHolds) {
    SetFileDialogRunner(nullptr);
    LVWriteProfileString(QStringLiteral("DefaultDirectory"), QStringLiteral("ImportIMG"), dir_.path() + "/");
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString bmp = dir_.filePath(QStringLiteral("quadro.bmp"));
    const QString jpg = dir_.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(image.save(bmp, "BMP"));
    ASSERT_TRUE(image.save(jpg, "JPG"));
    struct Case {
        const char* name;
        QString path;
        int filter; // 0-based in the dialog's list; 0 is where it opens
        int32_t kind;
    };
    const Case cases[] = {{"bitmap under the metafile filter", bmp, 0, kImmagineDIB},
                          {"JPEG under the bitmap filter", jpg, 1, kImmagineJPEG}};
    double x = 0.01;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LVWriteProfileInt(QStringLiteral("DefaultDirectory"), QStringLiteral("ImportIMG_Filter"), 1);
        MessageRecorder::Texts().clear();
        const int32_t before = Module().oggetti.count;
        bool shown = false;
        modaltest::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            shown = true;
            if (c.filter > 0) filedialogtest::ChooseFilter(dialog, c.filter);
            // The user pastes the file's name and presses Enter.
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setText(QFileInfo(c.path).fileName());
            QTest::keyClick(name, Qt::Key_Return);
        });
        Choose(kCmdPicture);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(view_->IsCommandRunning())
            << "the file was refused: "
            << (MessageRecorder::Texts().empty() ? std::string() : MessageRecorder::Texts()[0]);
        view_->HideCursor();
        ClickPixel(PixelOf(x, 0.01));
        ClickPixel(PixelOf(x + 0.03, 0.03));
        ClickPixel(PixelOf(x + 0.03, 0.03), Qt::RightButton);
        x += 0.04;
        EXPECT_EQ(MessageRecorder::Texts(), std::vector<std::string>{});
        ASSERT_EQ(Module().oggetti.count, before + 1);
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(Module(), before + 1, o); // the last position
        int32_t kind = 0;
        if (o.variabile) std::memcpy(&kind, o.variabile, 4);
        TerminateOggetto(o);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(MetafilePicture, AnExportedMetafileInsertedBackShowsTheObjectsWhereTheyWere) {
    // The metafile's frame is the whole view, its bounds only the object: the picture holds the
    // bounds, so placed over the object's own corners it shows the object as it was.
    AddPicture(0.01, 0.01, 0.05, 0.05, Squares());
    const QImage direct = Shown();
    const QPoint bottomLeft = PixelOf(0.01, 0.01), bottomRight = PixelOf(0.06, 0.01),
                 top = PixelOf(0.01, 0.06);
    ASSERT_GT(bottomRight.x() - bottomLeft.x(), 40);
    ASSERT_LT(bottomRight.x() - bottomLeft.x(), 300) << "the object must not fill the view";

    const QString path = dir_.filePath(QStringLiteral("oggetto.emf"));
    g_answer = FileDialogAnswer{path, 1};
    Choose(kCmdExportMetafile);
    view_->HideCursor();
    const QPoint middle((bottomLeft.x() + bottomRight.x()) / 2, (bottomLeft.y() + top.y()) / 2);
    ClickPixel(middle);
    ClickPixel(middle, Qt::RightButton);
    ASSERT_TRUE(QFile::exists(path));

    moduletest::RemoveFirst(*frame_, Document());
    InsertPicture(path, bottomLeft, PixelOf(0.06, 0.06));
    EXPECT_TRUE(messages_.Texts().empty());
    ASSERT_EQ(Module().oggetti.count, 1);
    const QImage back = Shown();
    const QRect inside = QRect(QPoint(bottomLeft.x(), top.y()), QPoint(bottomRight.x(), bottomLeft.y()))
                             .adjusted(3, 3, -3, -3);
    int wrong = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb shown = back.pixel(x, y);
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx)
                    near = direct.pixel(x + dx, y + dy) == shown;
            if (!near) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "of " << inside.width() * inside.height() << " pixels";
}

// The pixels of an image that differ from the background, as a set of points.
std::vector<QPoint> Drawn(const QImage& image, QRgb background) {
    std::vector<QPoint> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) out.emplace_back(x, y);
    return out;
}

// How many of the points have no drawn pixel of the other image within a pixel of them.
int Unmatched(const std::vector<QPoint>& points, const QImage& other, QRgb background) {
    int missing = 0;
    for (const QPoint& p : points) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                near = other.rect().contains(q) && (other.pixel(q) & 0xFFFFFF) != (background & 0xFFFFFF);
            }
        if (!near) ++missing;
    }
    return missing;
}

// A rectangle of 400 x 300 pixels exported to a metafile and inserted back as a picture with two
// clicks (the first corner, then the second one either way) is drawn as the rectangle drawn with
// the same two clicks is, at its own size, smaller, and after Visualizza > Zoom > Out: upright,
// with every edge whole, however many of the picture's pixels each pixel of the view shows.
TEST_F(MetafilePicture, APictureFillsTheRectangleOfItsTwoClicksWithItsLinesWhole) {
    constexpr UINT kCmdRectangle = 32838; // Inserisci > "&Rettangolo"
    constexpr UINT kCmdZoomOut = 32820;   // Visualizza > Zoom > "&Out"
    frame_->resize(760, 560);
    run_.Idle();
    const QPoint exportFirst(120, 80), exportSecond(520, 380);
    // A printer with A4 paper and no margins, for the print preview.
    PrinterChoice printer;
    printer.pageSize = QPageSize(QPageSize::A4);
    printer.outputFile = dir_.filePath(QStringLiteral("non_usato.pdf"));
    ASSERT_TRUE(SetPrinterHandles(EncodePrinterNames(printer), EncodePrinterMode(printer)));
    PageMargins() = QRect();
    struct Case {
        const char* name;
        QPoint first, second;
        int zoomOuts;
        // File > Anteprima di stampa's page, printed at this part of the size the window shows,
        // instead of the window
        double preview;
    } const cases[] = {
        {"own size", exportFirst, exportSecond, 0, 0},
        {"own size, second corner above left", exportSecond, exportFirst, 0, 0},
        {"200 x 150", QPoint(150, 100), QPoint(350, 250), 0, 0},
        {"100 x 100", QPoint(150, 100), QPoint(250, 200), 0, 0},
        {"300 x 200", QPoint(150, 100), QPoint(450, 300), 0, 0},
        {"300 x 200, second corner above left", QPoint(450, 300), QPoint(150, 100), 0, 0},
        {"own size, zoomed out", exportFirst, exportSecond, 1, 0},
        {"own size, zoomed out twice", exportFirst, exportSecond, 2, 0},
        {"own size, print preview at the window's size", exportFirst, exportSecond, 0, 1},
        {"own size, print preview at half the window's size", exportFirst, exportSecond, 0, 0.5},
        {"200 x 150, print preview at 0.7 of the window's size", QPoint(150, 100), QPoint(350, 250), 0, 0.7},
    };
    const auto home = [&] {
        const double origin[3] = {0, 0, 1.0};
        SetVistaGRC(Module().grc, origin, 11);
    };
    const auto rectangle = [&](QPoint first, QPoint second) {
        Choose(kCmdRectangle);
        view_->HideCursor();
        ClickPixel(first);
        ClickPixel(second);
        ClickPixel(second, Qt::RightButton);
    };
    const auto zoomOut = [&](int times) {
        for (int i = 0; i < times; ++i)
            Choose(kCmdZoomOut);
    };
    // What the user sees: the window, or the first page of the print preview; closed, the
    // preview gives way to the print dialog, which the user closes too.
    const auto seen = [&](const Case& c) {
        if (c.preview == 0) return Shown();
        // The print takes the window's area around the rectangle at a fixed scale.
        double corner[2][3];
        const int32_t pixels[2][2] = {{60, 460}, {580, 40}};
        for (int i = 0; i < 2; ++i)
            TrasPixelMondo(Module().grc, corner[i], pixels[i]);
        RecordModulo& module = Module();
        LoadPaperIntoSettings(module);
        PrintSettingsBlock settings = LoadPrintSettings(module);
        settings.windowMode = 2;
        settings.printRect[0] = corner[0][0], settings.printRect[1] = corner[0][1];
        settings.printRect[2] = corner[1][0], settings.printRect[3] = corner[1][1];
        settings.paperOrigin[0] = corner[0][0], settings.paperOrigin[1] = corner[0][1];
        settings.scaleMode = 2;
        // World length per paper length: the window's pixels per metre against the preview's.
        const double windowPixelsPerMetre = 520 / (corner[1][0] - corner[0][0]);
        settings.fixedScale = kPreviewDpi / 0.0254 / (c.preview * windowPixelsPerMetre);
        StorePrintSettings(module, settings);
        CalcolaFinestraStampa(module);
        QImage page;
        QTimer user;
        user.callOnTimeout([&page] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            if (auto* preview = dynamic_cast<CPreviewWnd*>(modal)) {
                if (page.isNull()) page = preview->Picture(0);
                preview->Button(kPreviewCloseButton)->click();
            } else {
                modal->close();
            }
        });
        user.start(10);
        run_.frame().SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPreview, 0), 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !page.isNull() && view_->jobs.IsEmpty() && !QApplication::activeModalWidget(); },
            60000))
            << "the preview came and the print job ended";
        user.stop();
        run_.Idle();
        return page;
    };

    home();
    rectangle(exportFirst, exportSecond);
    ASSERT_EQ(Module().oggetti.count, 1);
    const QString path = dir_.filePath(QStringLiteral("rettangolo.emf"));
    g_answer = FileDialogAnswer{path, 1};
    Choose(kCmdExportMetafile);
    view_->HideCursor();
    const QPoint onEdge((exportFirst.x() + exportSecond.x()) / 2, exportFirst.y());
    ClickPixel(onEdge);
    ClickPixel(onEdge, Qt::RightButton);
    ASSERT_TRUE(QFile::exists(path));
    moduletest::RemoveFirst(*frame_, Document());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home();
        rectangle(c.first, c.second);
        ASSERT_EQ(Module().oggetti.count, 1);
        zoomOut(c.zoomOuts);
        const QImage drawn = seen(c);
        ASSERT_FALSE(drawn.isNull());
        const QRgb background = drawn.pixel(5, 5);
        const std::vector<QPoint> edges = Drawn(drawn, background);
        ASSERT_FALSE(edges.empty());
        moduletest::RemoveFirst(*frame_, Document());

        home();
        InsertPicture(path, c.first, c.second);
        EXPECT_TRUE(messages_.Texts().empty());
        ASSERT_EQ(Module().oggetti.count, 1);
        zoomOut(c.zoomOuts);
        const QImage picture = seen(c);
        ASSERT_EQ(picture.size(), drawn.size());
        const std::vector<QPoint> shown = Drawn(picture, background);
        EXPECT_EQ(Unmatched(edges, picture, background), 0)
            << "pixels of the rectangle's edges the picture lacks, of " << edges.size();
        EXPECT_EQ(Unmatched(shown, drawn, background), 0)
            << "pixels of the picture away from the rectangle's edges, of " << shown.size();
        moduletest::RemoveFirst(*frame_, Document());
    }
}

QRgb Colour(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// The fixtures (and the SVG they were made from) show on 200 x 100 units of white a red rectangle
// (10..70, 10..50), a blue ellipse round (140, 30), a green line 8 wide along y = 80 and an orange
// closed curve; inserted from corner (50, 250) to corner (250, 150), unit (x, y) shows at pixel
// (50 + x, 150 + y).
TEST_F(MetafilePicture, MetafilesOfADrawingProgramAreInsertedAndDrawnWithTheirShapesInPlace) {
    struct Spot {
        int x, y;
        QRgb colour;
    };
    const Spot spots[] = {
        {40, 30, qRgb(255, 0, 0)},    {140, 30, qRgb(0, 0, 255)},    {100, 80, qRgb(0, 160, 0)},
        {150, 75, qRgb(255, 192, 0)}, {90, 30, qRgb(255, 255, 255)},
    };
    for (const char* name : {"shapes.emf", "shapes.wmf"}) {
        SCOPED_TRACE(name);
        moduletest::FatalRecorder fatal;
        const QString path =
            QString::fromStdString(testsupport::TestDataPath(std::string("render/metafiles/") + name));
        InsertPicture(path, QPoint(50, 250), QPoint(250, 150));
        EXPECT_TRUE(messages_.Texts().empty());
        ASSERT_EQ(Module().oggetti.count, 1);
        const QImage shown = Shown();
        for (const Spot& s : spots)
            EXPECT_EQ(Colour(shown, 50 + s.x, 150 + s.y), s.colour & 0xFFFFFF) << s.x << ", " << s.y;
        // Nothing is drawn outside the picture's frame.
        for (const QPoint outside : {QPoint(45, 200), QPoint(255, 200), QPoint(150, 145), QPoint(150, 255)})
            EXPECT_EQ(Colour(shown, outside.x(), outside.y()), 0xFFFFFFu)
                << outside.x() << ", " << outside.y();
        EXPECT_TRUE(fatal.Routines().empty());
        moduletest::RemoveFirst(*frame_, Document());
    }
}

TEST_F(MetafilePicture, ATruncatedOrGarbledMetafileDrawsWithoutACrash) {
    for (const char* name : {"shapes.emf", "shapes.wmf"}) {
        QFile file(
            QString::fromStdString(testsupport::TestDataPath(std::string("render/metafiles/") + name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        QByteArray garbled = whole;
        for (qsizetype i = garbled.size() / 3; i < garbled.size(); i += 7)
            garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
        struct Case {
            const char* what;
            QByteArray bytes;
        };
        for (const Case& c :
             {Case{"truncated", whole.left(whole.size() * 2 / 3)}, Case{"garbled", garbled}}) {
            SCOPED_TRACE(std::string(name) + " " + c.what);
            const QString path =
                dir_.filePath(QStringLiteral("%1-%2").arg(QLatin1String(c.what), QLatin1String(name)));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
            out.close();
            moduletest::FatalRecorder fatal;
            const int32_t before = Module().oggetti.count;
            InsertPicture(path, QPoint(50, 250), QPoint(250, 150));
            const QImage shown = Shown();
            EXPECT_TRUE(fatal.Routines().empty());
            // The header is whole in both: the picture goes in and shows what precedes the damage.
            EXPECT_EQ(Module().oggetti.count, before + 1);
            EXPECT_TRUE(messages_.Texts().empty());
            if (std::string(c.what) == "truncated") {
                EXPECT_EQ(Colour(shown, 90, 180), qRgb(255, 0, 0) & 0xFFFFFF);
            }
            moduletest::RemoveFirst(*frame_, Document());
        }
    }
}

} // namespace

} // namespace metafile_picture_test
