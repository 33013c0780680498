// Modifica > "Proprietà..." in a module window, on objects drawn with the pointer: the values the
// dialog shows are in the user's units and format, and a scale shows every digit it holds. Then a
// walk of every field of an object of every kind: what OK takes is drawn and kept in the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/drawing_window_support.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/unit_records.h"
#include "cad/views/cad_view.h"
#include "cad/views/property_dialog.h"
#include "cad/views/spin_button.h"
#include "cad/views/tests/modal_guard.h"
#include "platform/gdi/raster_dc.h"
#include "testsupport/dialog_test_support.h"

namespace property_command_test {

namespace {

using apptest::RunningApp;

constexpr UINT kCmdPoint = 32832;
constexpr UINT kCmdLine = 32831;
constexpr UINT kCmdProperties = 32887;
constexpr int kOk = 101;
constexpr int kFirstName = 10000;
constexpr int kFirstValue = 11000;
constexpr int kRows = 20;

class PropertyCommand : public apptest::PiantaWindow {
  protected:
    void SetUp() override {
        InitUnitSettings();
        ASSERT_NO_FATAL_FAILURE(OpenPianta());
        ASSERT_GT(view->width(), 500);
        ASSERT_GT(view->height(), 300);
    }
    // Properties of the object under p; act answers the dialog.
    void Properties(QPoint p, std::function<void(CInputPropertyDlg&)> act) {
        ChooseOnView(kCmdProperties);
        ClickOnView(p);
        bool shown = false;
        modalguard::WhenModal<CInputPropertyDlg>([&](CInputPropertyDlg& dialog) {
            shown = true;
            act(dialog);
        });
        ClickOnView(QPoint(5, view->height() - 5), Qt::RightButton);
        EXPECT_TRUE(shown) << "the properties dialog did not show";
    }
    // The name and value of every row the dialog shows.
    static std::vector<std::pair<QString, QString>> Rows(CInputPropertyDlg& dialog) {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < kRows; ++i) {
            QWidget* value = dialog.GetDlgItem(kFirstValue + i);
            if (!value || value->isHidden()) continue;
            rows.emplace_back(GetWindowText(dialog.GetDlgItem(kFirstName + i)), GetWindowText(value));
        }
        return rows;
    }
    // Inserisci > Punto, one click at p, the command ended.
    void DrawPointAt(QPoint p) {
        ChooseOnView(kCmdPoint);
        ClickOnView(p);
        ClickOnView(QPoint(5, view->height() - 5), Qt::RightButton);
        QTest::keyClick(view, Qt::Key_Escape);
        run.Idle();
    }
    static int RowNamed(CInputPropertyDlg& dialog, const QString& name) {
        for (int i = 0; i < kRows; ++i)
            if (QWidget* label = dialog.GetDlgItem(kFirstName + i); label && GetWindowText(label) == name)
                return i;
        return -1;
    }
};

TEST_F(PropertyCommand, ALineDrawnWithThePointerShowsItsValuesInTheUnitsWithoutRemainders) {
    // A line drawn downwards to the right, its ends where the pointer was: lengths of many digits.
    const QPoint from(137, 121), to(611, 262);
    ChooseOnView(kCmdLine);
    ClickOnView(from);
    ClickOnView(to);
    ClickOnView(QPoint(5, view->height() - 5), Qt::RightButton);
    QTest::keyClick(view, Qt::Key_Escape);
    run.Idle();

    std::vector<std::pair<QString, QString>> rows;
    Properties((from + to) / 2, [&](CInputPropertyDlg& dialog) {
        rows = Rows(dialog);
        dialogtest::ClickControl(dialog, 1564);
    });
    ASSERT_GE(rows.size(), 12u);
    // Every length and angle as the unit prints it: 3 decimals, then the unit, nothing more.
    const QRegularExpression shown(QStringLiteral("^-?\\d+\\.\\d{3} (m|rad)$"));
    int lengths = 0, angles = 0;
    for (const auto& [name, text] : rows) {
        EXPECT_TRUE(shown.match(text).hasMatch()) << name.toStdString() << ": " << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("-0.000"))) << name.toStdString();
        lengths += text.endsWith(QStringLiteral(" m"));
        angles += text.endsWith(QStringLiteral(" rad"));
    }
    EXPECT_GE(lengths, 6);
    EXPECT_EQ(angles, 3);
}

TEST_F(PropertyCommand, APointsScaleShowsEveryDigitItHolds) {
    const QPoint at(301, 177);
    DrawPointAt(at);

    Properties(at, [](CInputPropertyDlg& dialog) {
        const int row = RowNamed(dialog, QStringLiteral("MScala"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(kFirstValue + row)), QStringLiteral("1"));
        dialogtest::TypeInto(dialog, kFirstValue + row, QStringLiteral("0.33333333333333331"));
        dialogtest::ClickControl(dialog, kOk);
    });
    Properties(at, [](CInputPropertyDlg& dialog) {
        const int row = RowNamed(dialog, QStringLiteral("MScala"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(GetWindowText(dialog.GetDlgItem(kFirstValue + row)), QStringLiteral("0.3333333333333333"));
        dialogtest::ClickControl(dialog, 1564);
    });
}

// A point drawn with the pointer, its symbol made larger and smaller in Proprietà: once the command
// ends, the view shows the symbol as a fresh drawing of the module does (before, the old symbol
// stayed, dashed, until Ridisegna).
TEST_F(PropertyCommand, APointsNewScaleIsDrawnAsTheViewDrawsItAfresh) {
    const QPoint at(301, 177);
    DrawPointAt(at);
    auto picture = [this] {
        return RasterDCImage(view->BackBufferDC())->convertToFormat(QImage::Format_RGB32);
    };
    for (const char* scale : {"3", "0.5", "4"}) {
        SCOPED_TRACE(scale);
        const QImage before = picture();
        Properties(at, [scale](CInputPropertyDlg& dialog) {
            const int row = RowNamed(dialog, QStringLiteral("MScala"));
            ASSERT_GE(row, 0);
            dialogtest::TypeInto(dialog, kFirstValue + row, QString::fromLatin1(scale));
            dialogtest::ClickControl(dialog, kOk);
        });
        run.Idle();
        const QImage shown = picture();
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();
        const QImage afresh = picture();
        EXPECT_GT(apptest::DifferentPixels(before, afresh), 0) << "the symbol changed size";
        EXPECT_EQ(apptest::DifferentPixels(shown, afresh), 0) << "shown as a fresh drawing shows it";
    }
}

// ---- the walk of every field of every kind -------------------------------------------------------

constexpr UINT kCmdZoomExtents = 32826;
constexpr int kSpin = 1418; // the element arrows

QString gSavePath;
bool AnswerWithSavePath(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = gSavePath;
    return true;
}

// How a changed field shows in the drawing.
enum class Shows {
    kPicture, // the view's picture changes
    kBox,     // the object's extents change (a height along z, which the plan does not show)
    kNothing, // not in the drawing: the reason is given in the table
};

// A row that shows otherwise than in the picture, with the reason.
struct Exception {
    const char* label;
    Shows shows;
    const char* why;
    int element = 0; // the element whose row it is (0: any, or the object's own row)
};

// One object kind: how it is made, the dialog's title, the read-only rows whose text is known,
// and the rows that show otherwise than in the picture.
struct Kind {
    const char* name;
    std::function<OggettoEspanso(RecordDocumento&)> make;
    const char* title;
    std::vector<std::pair<const char*, const char*>> shownReadOnly;
    std::vector<Exception> exceptions;
    const char* laterTitle = nullptr; // the title once a field has changed the object's name
    int elements = 0;                 // elements shown one at a time (polylines, dimensions)
    // The read-only rows of the elements whose text is known: element, row, text.
    std::vector<std::tuple<int, const char*, const char*>> elementShownReadOnly = {};
};

struct ShownRow {
    QString name, text;
    bool readOnly;
};

// The number a field shows, before its unit.
double Number(const QString& text, bool* ok = nullptr) {
    static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (ok) *ok = m.hasMatch();
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

bool IsAction(const QString& name) {
    return name == QLatin1String("fDelNS") || name == QLatin1String("fDelFN") ||
           name == QLatin1String("fChDirN") || name == QLatin1String("fChFace");
}

// The value typed into a field: another value the row takes as it is (inside its limits).
QString NewValue(const QString& name, const QString& shown) {
    bool number = false;
    const double v = Number(shown, &number);
    if (name == QLatin1String("Stringa") || !number) return shown + QStringLiteral("X");
    const auto n = static_cast<int>(std::lround(v));
    if (name == QLatin1String("Lorg")) return QString::number(n % 9 + 1);
    if (name == QLatin1String("NL")) return QString::number(n + 1);
    if (name == QLatin1String("CHI")) return QString::number(1 - n);
    if (name == QLatin1String("tipo")) return QString::number(n % 4 + 1);
    if (name == QLatin1String("fChFace")) return QStringLiteral("3");
    // The end width beyond the start width, so that the widest of the two grows.
    if (name == QLatin1String("spLF")) return QString::number(v + 1.5, 'g', 12);
    // A colour gradient strong enough to show across the fill.
    if (name.endsWith(QStringLiteral("(1/m)"))) return QString::number(v + 40, 'g', 12);
    if (IsAction(name)) return QStringLiteral("1");
    // Scale factors grow by half; angles turn on by half a radian; other values grow by half (by
    // 0.5 when small).
    if (name.contains(QStringLiteral("Scala"))) return QString::number(1.5 * v, 'g', 12);
    if (shown.endsWith(QStringLiteral(" rad")))
        return QString::number(v + 0.5 < 6.28 ? v + 0.5 : v - 0.5, 'g', 12);
    return QString::number(v + (std::fabs(v) >= 1 ? 0.5 * std::fabs(v) : 0.5), 'g', 12);
}

uint8_t* Slot(OggettoEspanso& o, int32_t index) {
    return o.fissa + LayoutTipoOggetto(o.tipo)->slot[index];
}

// A dimension of the kind at (0, -1) through points given by their two values, in a style of its
// own sized in the drawing's units (D = 0.5 at the view's scale 1).
OggettoEspanso Dimension(uint8_t kind, double ds, std::initializer_list<std::pair<double, double>> points) {
    OggettoEspanso d = gif_test::Make(kTipoQuota);
    gif_test::Origin(d, 0, -1, 0);
    gif_test::Put(d, kOffQuotaDistanza, ds);
    gif_test::Put(d, kOffQuotaScalaStile, 1);
    d.fissa[kOffQuotaTipo] = kind;
    RecordStileQuota style;
    InitStileQuota(style);
    style.MD = 0;
    style.dm = 0.01;
    InitStileTesto(style.ST);
    style.ST.hc = 0.003;
    std::memcpy(Slot(d, kIndiceQuota), &style, sizeof style);
    for (const auto& [first, second] : points)
        gif_test::AddDimensionPoint(d, first, second);
    return d;
}

// A picture of 40 x 20 pixels, a bitmap, placed 4 wide and 2 high: its proportion, 2, is the
// frame's, so it is not deformed.
OggettoEspanso Picture() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    OggettoEspanso o = gif_test::Make(kTipoImmagine);
    gif_test::Put(o, 96, 4);
    gif_test::Put(o, 104, 2);
    gif_test::Put(o, kOffImmagineProporzione, 2);
    // The picture data: the kind (2, a device-independent bitmap), then the bitmap without the
    // 14 bytes of its file header, as File > Importa immagine keeps them.
    constexpr int32_t kFileHeader = 14;
    const int32_t size = 4 + static_cast<int32_t>(bmp.size()) - kFileHeader;
    Reallocate(o.variabile, size);
    o.dimVariabile = size;
    const int32_t bitmap = 2;
    std::memcpy(o.variabile, &bitmap, 4);
    std::memcpy(o.variabile + 4, bmp.constData() + kFileHeader, static_cast<size_t>(size - 4));
    gif_test::PutI(o, kOffImmagineDimDati, size);
    return o;
}

// The objects of EveryKind() by type, with the changes the walk needs: an open polyline, a
// cylinder of 12 sides, an instance of a block that holds a line and a circle.
OggettoEspanso OfEveryKind(int32_t tipo) {
    std::vector<OggettoEspanso> all = gif_test::EveryKind();
    OggettoEspanso found{};
    for (OggettoEspanso& o : all) {
        if (o.tipo == tipo && !found.fissa)
            found = o;
        else
            TerminateOggetto(o);
    }
    // Thin lines and texts 1 cm high on paper, which a view of the object shows whole.
    if (const int32_t slot = LayoutTipoOggetto(tipo)->slot[kIndiceLinea]; slot >= 0) {
        RecordStileLinea line;
        std::memcpy(&line, found.fissa + slot, sizeof line);
        line.sp = 0;
        std::memcpy(found.fissa + slot, &line, sizeof line);
    }
    if (tipo == kTipoScritta || tipo == kTipoTesto) gif_test::Put(found, 96, 0.004);
    if (tipo == kTipoPolilinea) found.fissa[kOffPolilineaChiusa] = 0;
    if (tipo == kTipoCilindro) gif_test::PutI(found, 112, 12);
    if (tipo == kTipoArcoEllisse) gif_test::Put(found, 112, 0.0);
    if (tipo == kTipoPunto) {
        // A plus as wide as the style's size, 5 mm.
        RecordStilePunto style;
        std::memcpy(&style, Slot(found, kIndicePunto), sizeof style);
        style.dm = 0.005;
        style.F1 = 100;
        std::memcpy(Slot(found, kIndicePunto), &style, sizeof style);
    }
    return found;
}

// A fill bounded by one circle of its own (its middle is inside it): solid, or shaded (by x and
// y, from grey, so that a gradient shows either way).
OggettoEspanso Fill(bool shaded) {
    OggettoEspanso o = OfEveryKind(kTipoRiempimento);
    TerminateOggetto(o);
    o = gif_test::Make(kTipoRiempimento);
    gif_test::Put(o, kOffRiempimentoScala, 1.0);
    o.fissa[kOffRiempimentoModo] = 1;
    gif_test::PutI(o, 124, -1);
    uint8_t circle[112] = {};
    const MatriceRotazione identity = gif_test::Rotation(0, 0, 0);
    std::memcpy(circle + kOffMatrice, identity.m, 72);
    const double x = 2, r = 1.25;
    std::memcpy(circle, &x, 8);
    std::memcpy(circle + 96, &r, 8);
    int32_t header[2] = {kTipoCerchio, 112};
    int32_t position = 0;
    AccessElemFI(o, position, header, circle, 12);
    if (shaded) {
        o.fissa[kOffRiempimentoModo] = 4;
        gif_test::PutI(o, kOffRiempimentoSfumatura, 1);
        gif_test::Put(o, kOffRiempimentoSfumatura + 8, 20);      // red along x
        gif_test::Put(o, kOffRiempimentoSfumatura + 8 + 24, 20); // green along y
    }
    gif_test::PutI(o, LayoutTipoOggetto(kTipoRiempimento)->slot[kIndiceColore], 0x808080);
    return o;
}

OggettoEspanso Instance(RecordDocumento& document) {
    RecordModulo* block = nullptr;
    InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
    OggettoEspanso line = gif_test::Make(kTipoRetta);
    gif_test::Put(line, 96, 1);
    gif_test::Put(line, 104, 0.5);
    AccessMDOgg(document, *block, line, 1, kAccessoInserisci, 0, 0);
    TerminateOggetto(line);
    OggettoEspanso instance = OfEveryKind(kTipoModulo);
    gif_test::PutI(instance, kOffModuloTipo, kModuloBlocco);
    gif_test::PutI(instance, kOffModuloCodice, block->codice);
    return instance;
}

const Exception kZ = {"zo", Shows::kBox, "a height along z, which the plan does not show"};
// The walk's dimension style draws its lines and marks and no text, so the text rows of its
// points are taken and kept without a text to move.
const Exception kTextAlong = {"dTtesto", Shows::kNothing, "the walk's dimension style draws no text"};
const Exception kTextAcross = {"dNtesto", Shows::kNothing, "the walk's dimension style draws no text"};
const Exception kTextTurn = {"dXYtesto", Shows::kNothing, "the walk's dimension style draws no text"};
const Exception kTextOwn = {"Sostituisce Testo", Shows::kNothing, "the walk's dimension style draws no text"};
// The boundary of a fill keeps its own place in the module; the fill's frame places its pattern
// or shading.
constexpr const char* kFillFrame = "the boundary of a fill keeps its own place";
constexpr const char* kFillPlane =
    "a shading is laid in its boundary's plane, which a turn about x or y keeps";

const std::vector<Kind>& Kinds() {
    auto plain = [](int32_t tipo) { return [tipo](RecordDocumento&) { return OfEveryKind(tipo); }; };
    static const std::vector<Kind> kinds = {
        {"point", plain(kTipoPunto), "Proprietà Punto", {}, {kZ}},
        {"line",
         plain(kTipoRetta),
         "Proprietà Retta",
         {},
         {kZ, {"xx", Shows::kNothing, "a line along x turned about x is the same line"}}},
        {"quadratic spline", plain(kTipoQSpline), "Proprietà Spline quadratica", {}, {kZ}},
        {"cubic spline", plain(kTipoCSpline), "Proprietà Spline cubica", {}, {kZ}},
        {"circle arc", plain(kTipoArcoCerchio), "Proprietà Arcocerchio", {}, {kZ}},
        {"ellipse arc", plain(kTipoArcoEllisse), "Proprietà Arcoellisse", {}, {kZ}},
        {"rectangle", plain(kTipoRettangolo), "Proprietà Rettangolo", {}, {kZ}},
        {"circle",
         plain(kTipoCerchio),
         "Proprietà Cerchio",
         {},
         {kZ, {"zz", Shows::kNothing, "a circle turned about its centre is the same circle"}}},
        {"ellipse", plain(kTipoEllisse), "Proprietà Ellisse", {}, {kZ}},
        {"polygon", plain(kTipoPoligono), "Proprietà Poligono circoscritto", {}, {kZ}},
        {"polyline", plain(kTipoPolilinea), "Proprietà Polilinea", {}, {kZ}, nullptr, 3},
        {"linear dimension",
         [](RecordDocumento&) {
             return Dimension(kQuotaLineare, 10, {{0.0, 1.0}, {10.0, 1.0}});
         },
         "Proprietà Quota",
         {{"Ds", "10.000 m"}},
         {kZ, kTextAlong, kTextAcross, kTextTurn, kTextOwn},
         nullptr,
         2},
        {"radius dimension",
         [](RecordDocumento&) {
             return Dimension(kQuotaRaggio, 2, {{4.0, 0.0}, {6.0, 1.0}});
         },
         "Proprietà Quota",
         {},
         {kZ, kTextAlong, kTextAcross, kTextTurn, kTextOwn},
         nullptr,
         2,
         // The first point is the knee of the leader, drawn on the x axis at its XR.
         {{1, "YR", "0.000 m"}}},
        {"solid fill",
         [](RecordDocumento&) { return Fill(false); },
         "Proprietà Riempimento",
         // Drawn in its boundary's own frame, without a pattern: its frame and scale are shown.
         {{"Associazione", "0"},
          {"xo", "0.000 m"},
          {"yo", "0.000 m"},
          {"zo", "0.000 m"},
          {"xx", "0.000 rad"},
          {"yy", "0.000 rad"},
          {"zz", "0.000 rad"},
          {"MScala", "1"}},
         {{"tipo", Shows::kNothing, "a shading without gradients is the solid colour"}},
         "Proprietà Fill shade"},
        {"shaded fill",
         [](RecordDocumento&) { return Fill(true); },
         "Proprietà Fill shade",
         // A shading has no pattern to scale: its scale is shown.
         {{"Associazione", "0"}, {"MScala", "1"}},
         {{"zo", Shows::kNothing, kFillFrame},
          {"xx", Shows::kNothing, kFillPlane},
          {"yy", Shows::kNothing, kFillPlane}}},
        {"picture",
         [](RecordDocumento&) { return Picture(); },
         "Proprietà Immagine (Bitmap)",
         {{"Def.", "1"}},
         {kZ}},
        {"text line", plain(kTipoScritta), "Proprietà Riga di testo", {}, {kZ}},
        {"multi-line text",
         plain(kTipoTesto),
         "Proprietà Multiriga di testo",
         {{"Testo", "Fare clic per la modifica del testo"}},
         {kZ}},
        {"module instance",
         Instance,
         "Proprietà Oggetto modulo blocco",
         {{"Nome", "Blocco"}},
         {kZ,
          {"MzScala", Shows::kNothing, "the block's contents lie in its plane: a z scale moves nothing"}}},
        {"surface",
         plain(kTipoSuperficie),
         "Proprietà Superficie",
         {},
         {kZ,
          {"fDelNS", Shows::kNothing, "the surface has no vertices that coincide"},
          {"fDelFN", Shows::kNothing, "the surface has no face of fewer than three nodes"},
          {"fChDirN", Shows::kNothing, "a face turned round has the same edges"}}},
        {"prism", plain(kTipoPrisma), "Proprietà Prisma", {}, {kZ}},
        {"cylinder", plain(kTipoCilindro), "Proprietà Cilindro", {}, {kZ}},
    };
    return kinds;
}

class PropertyWalk : public PropertyCommand {
  protected:
    void SetUp() override {
        PropertyCommand::SetUp();
        previous = SetFileDialogRunner(&AnswerWithSavePath);
        ValoriPRO().aperturaPick = 0.002;
    }
    void TearDown() override { SetFileDialogRunner(previous); }

    RecordDocumento& engine() { return *run.app().EngineDocument(); }
    void Window(CCADFrame* opened) {
        frame = opened;
        ASSERT_NE(frame, nullptr);
        frame->showNormal();
        frame->resize(480, 360);
        run.Idle();
        view = frame->GetDrawingView();
        ASSERT_NE(view, nullptr);
    }
    // The picture the view shows now, as the command left it.
    QImage Shown() {
        run.Idle();
        return RasterDCImage(view->BackBufferDC())->convertToFormat(QImage::Format_RGB32);
    }
    QImage Drawn() {
        view->InvalidateView();
        view->UpdateWindow();
        run.Idle();
        return RasterDCImage(view->BackBufferDC())->convertToFormat(QImage::Format_RGB32);
    }
    // The module's extents, measured afresh.
    Limiti Box() {
        LimitiModulo(engine(), *frame->m_pModule);
        return frame->m_pModule->limiti;
    }
    // A drawn pixel of the object (the only one of the module): the one nearest the middle of
    // all its drawn pixels.
    static QPoint OnTheObject(const QImage& picture) {
        const QRgb background = picture.pixel(1, 1);
        std::vector<QPoint> drawn;
        double sx = 0, sy = 0;
        for (int y = 2; y < picture.height() - 2; ++y)
            for (int x = 2; x < picture.width() - 2; ++x)
                if (picture.pixel(x, y) != background) {
                    drawn.emplace_back(x, y);
                    sx += x, sy += y;
                }
        if (drawn.empty()) return {-1, -1};
        const QPointF middle(sx / drawn.size(), sy / drawn.size());
        QPoint best = drawn.front();
        double nearest = 1e300;
        for (const QPoint& p : drawn) {
            const double d = std::hypot(p.x() - middle.x(), p.y() - middle.y());
            if (d < nearest) nearest = d, best = p;
        }
        return best;
    }
    static std::vector<ShownRow> All(CInputPropertyDlg& dialog) {
        std::vector<ShownRow> rows;
        for (int i = 0; i < kRows; ++i) {
            auto* value = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kFirstValue + i));
            if (!value || value->isHidden()) continue;
            rows.push_back(
                {GetWindowText(dialog.GetDlgItem(kFirstName + i)), value->text(), value->isReadOnly()});
        }
        return rows;
    }
    // Element k of the object shown, by the element arrows.
    static void StepTo(CInputPropertyDlg& dialog, int k) {
        for (int i = 0; i < k; ++i)
            ASSERT_TRUE(PressSpinArrow(dialog.GetDlgItem(kSpin), true));
    }
    // The rows of the object as Proprietà shows them, the dialog cancelled.
    std::vector<ShownRow> Look(const Kind& kind) {
        std::vector<ShownRow> rows;
        const QPoint p = OnTheObject(Drawn());
        EXPECT_GE(p.x(), 0) << "nothing drawn";
        Properties(p, [&](CInputPropertyDlg& dialog) {
            const QString title = dialog.windowTitle();
            EXPECT_TRUE(title == QString::fromUtf8(kind.title) ||
                        (kind.laterTitle && title == QString::fromUtf8(kind.laterTitle)))
                << title.toStdString();
            rows = All(dialog);
            dialogtest::ClickControl(dialog, 1564);
        });
        return rows;
    }

    FileDialogRunner previous = nullptr;
};

// Proprietà on an object of every kind, every editable field in turn: the value typed is taken
// through OK, shown when Proprietà opens again, drawn (the picture changes, or for a height the
// extents, and once the command ends the view shows what a fresh drawing of the module shows), and kept
// through File > Salva and File > Apri, where the object is drawn as before. The read-only fields show
// values, never a number that is not one, and the known ones their value.
TEST_F(PropertyWalk, EveryFieldOfEveryKindIsTakenDrawnSavedAndReopened) {
    int index = 0;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        run.app().OnFileNew();
        run.Idle();
        Window(run.OpenModule(QStringLiteral("Pianta")));
        OggettoEspanso o = kind.make(engine());
        ASSERT_NE(AccessMDOgg(engine(), *frame->m_pModule, o, frame->m_pModule->oggetti.count + 1,
                              kAccessoInserisci, 0, 0),
                  0);
        TerminateOggetto(o);
        ChooseOnView(kCmdZoomExtents);

        std::vector<ShownRow> rows = Look(kind);
        ASSERT_GE(rows.size(), 7u);
        for (const ShownRow& row : rows) {
            if (!row.readOnly) continue;
            EXPECT_FALSE(row.text.contains(QStringLiteral("inf")) || row.text.contains(QStringLiteral("nan")))
                << row.name.toStdString() << ": " << row.text.toStdString();
            bool number = false;
            Number(row.text, &number);
            if (row.name != QLatin1String("Nome") && row.name != QLatin1String("Testo"))
                EXPECT_TRUE(number) << row.name.toStdString();
        }
        for (const auto& [label, text] : kind.shownReadOnly) {
            const auto at =
                std::find_if(rows.begin(), rows.end(), [&](const ShownRow& r) { return r.name == label; });
            ASSERT_NE(at, rows.end()) << label;
            EXPECT_TRUE(at->readOnly) << label;
            EXPECT_EQ(at->text, QString::fromUtf8(text)) << label;
        }

        std::map<QString, QString> typed;
        for (const ShownRow& row : rows) {
            if (row.readOnly) continue;
            SCOPED_TRACE(row.name.toStdString());
            Shows shows = Shows::kPicture;
            for (const Exception& e : kind.exceptions)
                if (row.name == QLatin1String(e.label) && e.element == 0) shows = e.shows;
            // The object as Zoom > Esteso shows it, and the change seen in that same view.
            ChooseOnView(kCmdZoomExtents);
            const QImage before = Drawn();
            const Limiti boxBefore = Box();
            bool taken = false;
            Properties(OnTheObject(before), [&](CInputPropertyDlg& dialog) {
                const int i = RowNamed(dialog, row.name);
                ASSERT_GE(i, 0);
                const QString value = NewValue(row.name, GetWindowText(dialog.GetDlgItem(kFirstValue + i)));
                typed[row.name] = IsAction(row.name) ? QStringLiteral("0") : value;
                if (row.name == QLatin1String("Stringa")) {
                    // The text's own characters stay; one is typed at its end.
                    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kFirstValue + i));
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_End);
                    QTest::keyClicks(edit, QStringLiteral("X"));
                } else {
                    dialogtest::TypeInto(dialog, kFirstValue + i, value);
                }
                dialogtest::ClickControl(dialog, kOk);
                taken = !dialog.isVisible();
            });
            EXPECT_TRUE(taken) << "OK did not take " << typed[row.name].toStdString();
            const QImage shown = Shown();
            const QImage after = Drawn();
            EXPECT_EQ(apptest::DifferentPixels(shown, after), 0) << "not drawn as the view draws it afresh";
            const Limiti boxAfter = Box();
            const bool boxChanged =
                std::memcmp(boxBefore.minimo, boxAfter.minimo, sizeof boxBefore.minimo) != 0 ||
                std::memcmp(boxBefore.massimo, boxAfter.massimo, sizeof boxBefore.massimo) != 0;
            if (shows == Shows::kPicture)
                EXPECT_GT(apptest::DifferentPixels(before, after), 0) << "not drawn";
            if (shows == Shows::kBox) EXPECT_TRUE(boxChanged) << "the extents did not change";
        }

        // The elements, each reached with the element arrows: every field typed, taken and drawn.
        for (int element = 1; element <= kind.elements; ++element) {
            SCOPED_TRACE(testing::Message() << "element " << element);
            std::vector<ShownRow> shown;
            ChooseOnView(kCmdZoomExtents);
            Properties(OnTheObject(Drawn()), [&](CInputPropertyDlg& dialog) {
                StepTo(dialog, element);
                shown = All(dialog);
                dialogtest::ClickControl(dialog, 1564);
            });
            ASSERT_FALSE(shown.empty());
            for (const ShownRow& row : shown) {
                if (!row.readOnly) continue;
                bool number = false;
                Number(row.text, &number);
                EXPECT_TRUE(number) << row.name.toStdString() << ": " << row.text.toStdString();
            }
            for (const auto& [at, label, text] : kind.elementShownReadOnly) {
                if (at != element) continue;
                const auto row = std::find_if(shown.begin(), shown.end(),
                                              [&](const ShownRow& r) { return r.name == label; });
                ASSERT_NE(row, shown.end()) << label;
                EXPECT_TRUE(row->readOnly) << label;
                EXPECT_EQ(row->text, QString::fromUtf8(text)) << label;
            }
            for (const ShownRow& row : shown) {
                if (row.readOnly) continue;
                SCOPED_TRACE(row.name.toStdString());
                Shows shows = Shows::kPicture;
                for (const Exception& e : kind.exceptions)
                    if (row.name == QLatin1String(e.label) && (e.element == 0 || e.element == element))
                        shows = e.shows;
                ChooseOnView(kCmdZoomExtents);
                const QImage before = Drawn();
                bool taken = false;
                Properties(OnTheObject(before), [&](CInputPropertyDlg& dialog) {
                    StepTo(dialog, element);
                    const int i = RowNamed(dialog, row.name);
                    ASSERT_GE(i, 0);
                    const QString value =
                        NewValue(row.name, GetWindowText(dialog.GetDlgItem(kFirstValue + i)));
                    dialogtest::TypeInto(dialog, kFirstValue + i, value);
                    dialogtest::ClickControl(dialog, kOk);
                    taken = !dialog.isVisible();
                });
                EXPECT_TRUE(taken);
                const QImage shown = Shown();
                const QImage after = Drawn();
                EXPECT_EQ(apptest::DifferentPixels(shown, after), 0)
                    << "not drawn as the view draws it afresh";
                if (shows == Shows::kPicture)
                    EXPECT_GT(apptest::DifferentPixels(before, after), 0) << "not drawn";
            }
        }

        // Every value typed is what Proprietà shows (an action switch shows 0 again).
        ChooseOnView(kCmdZoomExtents);
        rows = Look(kind);
        for (const auto& [name, value] : typed) {
            const auto at =
                std::find_if(rows.begin(), rows.end(), [&](const ShownRow& r) { return r.name == name; });
            ASSERT_NE(at, rows.end()) << name.toStdString();
            if (name == QLatin1String("Stringa")) {
                EXPECT_EQ(at->text, value);
                continue;
            }
            const double want = value.toDouble(), got = Number(at->text);
            EXPECT_NEAR(got, want, 1e-3 * std::max(1.0, std::fabs(want)))
                << name.toStdString() << " shows " << at->text.toStdString();
        }

        // File > Salva, a new document, File > Apri: the same values, the same drawing.
        ChooseOnView(kCmdZoomExtents);
        const QImage saved = Drawn();
        gSavePath = QString::fromStdString(run.folder()) + QStringLiteral("/walk%1.grc").arg(index++);
        ChooseOnView(kCmdFileSave);
        ASSERT_EQ(run.app().m_pCurrentDoc->GetPathName(), gSavePath);
        run.app().OnFileNew();
        run.Idle();
        ChooseOnView(ID_FILE_OPEN);
        const std::vector<CCADFrame*> frames = run.frame().GetModuleFrames();
        ASSERT_EQ(frames.size(), 1u);
        Window(frames.front());
        ChooseOnView(kCmdZoomExtents);
        EXPECT_EQ(apptest::DifferentPixels(saved, Drawn()), 0) << "drawn otherwise after File > Apri";
        const std::vector<ShownRow> reopened = Look(kind);
        ASSERT_EQ(reopened.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(reopened[i].text, rows[i].text) << rows[i].name.toStdString() << " after File > Apri";
    }
}

} // namespace

} // namespace property_command_test
