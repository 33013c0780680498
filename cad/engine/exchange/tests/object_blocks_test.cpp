// Native object and fill blocks: every object kind written and imported back unchanged, frames
// of mirrored objects kept through a file, and damaged blocks refused at their line.
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "testsupport/decimal_comma_locale.h"

namespace object_blocks_test {

namespace {

using namespace gif_test;

using ObjectBlocks = ExchangeFixture;

TEST_F(ObjectBlocks, EveryObjectKindReadsBackAsWritten) {
    std::vector<OggettoEspanso> before = Store(EveryKind());
    const std::string file = Framed(kModules + Blocks(before));
    ASSERT_EQ(Import(file), 0) << gLastText << "\n" << file;
    RecordModulo* m = Imported();
    ASSERT_NE(m, nullptr);
    std::vector<OggettoEspanso> after = Stored(*m);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].tipo == kTipoModulo) {
            // The instance now places the imported copy of the block.
            int32_t kind;
            std::memcpy(&kind, after[i].fissa + kOffModuloTipo, 4);
            EXPECT_EQ(kind, kModuloBlocco);
            std::memcpy(after[i].fissa + kOffModuloTipo, before[i].fissa + kOffModuloTipo, 8);
        }
        ExpectSame(before[i], after[i]);
    }
    Free(before);
    Free(after);
}

TEST_F(ObjectBlocks, FixedRowsAreWrittenAsTheFileFormatFixes) {
    std::vector<OggettoEspanso> objects = EveryKind();
    std::vector<OggettoEspanso> line(objects.begin() + 1, objects.begin() + 2);
    const std::string text = Blocks(line);
    EXPECT_NE(text.find("LINE\r\nHM 1\r\nsr 1,2,,,,\r\nPT\r\n3,,\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SP 1,+0.5,+0\r\n"), std::string::npos) << text;
    std::vector<OggettoEspanso> pl(objects.begin() + 10, objects.begin() + 11);
    const std::string p = Blocks(pl);
    EXPECT_NE(p.find("CH 1\r\n"), std::string::npos);
    EXPECT_NE(p.find("RE\r\n1,,\r\nAC\r\n1.5,0.5,\r\n1,1,\r\n"), std::string::npos) << p;
    EXPECT_NE(p.find("SP 2,+0.1,+0.2\r\n"), std::string::npos) << p;
    EXPECT_EQ(p.find("SP 1,"), std::string::npos) << p;
    Free(objects);
}

// The width rows are written with the point under a user locale with a decimal comma too.
TEST_F(ObjectBlocks, WidthRowsKeepThePointUnderADecimalCommaLocale) {
    std::vector<OggettoEspanso> objects = EveryKind();
    std::vector<OggettoEspanso> line(objects.begin() + 1, objects.begin() + 2);
    std::string text;
    {
        testsupport::DecimalCommaLocale italian(LC_ALL, "it_IT.UTF-8");
        ASSERT_TRUE(italian.set());
        text = Blocks(line);
    }
    EXPECT_NE(text.find("SP 1,+0.5,+0\r\n"), std::string::npos) << text;
    Free(objects);
}

// World position of a point given in the object's frame.
Vettore3 World(const OggettoEspanso& o, double x, double y, double z) {
    double O[3], M[9];
    std::memcpy(O, o.fissa, 24);
    std::memcpy(M, o.fissa + kOffMatrice, 72);
    return {O[0] + M[0] * x + M[3] * y + M[6] * z, O[1] + M[1] * x + M[4] * y + M[7] * z,
            O[2] + M[2] * x + M[5] * y + M[8] * z};
}

TEST_F(ObjectBlocks, ObjectsOfAMirroredInstanceKeepTheirShapeThroughAFile) {
    // A reflected frame, as exploding a mirrored instance gives: x and y swapped.
    MatriceRotazione R{{0, 1, 0, 1, 0, 0, 0, 0, 1}};
    std::vector<OggettoEspanso> objects;
    OggettoEspanso line = Make(kTipoRetta);
    Frame(line, R);
    Origin(line, 1, 1, 0);
    Put(line, 96, 3), Put(line, 104, 1), Put(line, 112, 2);
    objects.push_back(line);
    OggettoEspanso arc = Make(kTipoArcoCerchio);
    Frame(arc, R);
    Put(arc, 96, 2), Put(arc, 104, 0.25), Put(arc, 112, 1);
    objects.push_back(arc);
    OggettoEspanso prism = Make(kTipoPrisma);
    Frame(prism, R);
    Put(prism, 96, 1), Put(prism, 104, 2), Put(prism, 112, 3);
    objects.push_back(prism);
    std::vector<OggettoEspanso> before = Store(objects);
    ASSERT_EQ(Import(Framed(kModules + Blocks(before))), 0) << gLastText;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), 3u);
    auto near = [](Vettore3 a, Vettore3 b) {
        return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6 && std::fabs(a.z - b.z) < 1e-6;
    };
    // Line: both ends.
    EXPECT_TRUE(near(World(before[0], 0, 0, 0), World(after[0], 0, 0, 0)));
    EXPECT_TRUE(near(World(before[0], 3, 1, 2), World(after[0], 3, 1, -2)));
    double d[3];
    std::memcpy(d, after[0].fissa + 96, 24);
    EXPECT_TRUE(near(World(before[0], 3, 1, 2), World(after[0], d[0], d[1], d[2])));
    // Arc: start, middle and end points.
    for (double t : {0.25, 0.75, 1.25})
        EXPECT_TRUE(near(World(before[1], 2 * std::cos(t), 2 * std::sin(t), 0),
                         World(after[1], 2 * std::cos(t), 2 * std::sin(t), 0)))
            << t;
    // Prism: the same box, every corner.
    for (int c = 0; c < 8; ++c) {
        const Vettore3 corner = World(before[2], (c & 1) * 1.0, (c & 2) / 2 * 2.0, (c & 4) / 4 * 3.0);
        bool found = false;
        for (int k = 0; k < 8; ++k)
            found |= near(corner, World(after[2], (k & 1) * 1.0, (k & 2) / 2 * 2.0, (k & 4) / 4 * 3.0));
        EXPECT_TRUE(found) << c;
    }
    Free(before);
    Free(after);
}

TEST_F(ObjectBlocks, DamagedObjectBlocksAreRefusedAtTheirLine) {
    // The object block's keyword row is line 20 of the framed file.
    struct Case {
        std::string block;
        int line;
    } cases[] = {
        {"CIRCLE\r\nHM 1\r\nrc -0.1\r\n", 22},
        {"POLYGON\r\nHM 1\r\nrc 1\r\n", 23}, // no NL: fails at the block's end
        {"POLYGON\r\nHM 1\r\nNL 21\r\n", 22},
        {"LINE\r\nHM 1\r\nLY 128\r\n", 22},
        {"LINE\r\nHM 1\r\nRC 1\r\n", 22}, // keys compare case-sensitively
        {"CIRCLE\r\nHM 1\r\nSP 1,0,0\r\nSP 1,0,0\r\n", 23},
        {"CIRCLE\r\nHM 1\r\nrc nan\r\n", 22},
        {"CIRCLE\r\nHM 1\r\nsr 1,2,3,4,5,6,7\r\n", 22},
        {"POLYLINE\r\nHM 1\r\nRE\r\n1,0,0\r\nRE\r\n2,0,0\r\nSP 3,0.1,0.1\r\n", 26},
        {"POLYLINE\r\nHM 1\r\nCH 2\r\n", 22},
        {"SURFACE\r\nHM 1\r\nPT\r\n-2\r\n", 23},
        {"SURFACE\r\nHM 1\r\nPT\r\n1\r\n0,0,0\r\nFC\r\n1\r\nfn 3\r\n1,2,3\r\n", 29},
        {"OBJ_MODULE\r\nHM 1\r\nmx 1\r\nmy 1\r\nmz 1\r\nHH 9\r\n", 25},
        {"OBJ_MODULE\r\nHM 1\r\nmx 1\r\nmy 1\r\nHH 2\r\n", 25},
        // "HH" naming a style: a style and a module share the number space, only a module is placed.
        {"STYLE\r\nCOLOR\r\nHM 1\r\nHS 3\r\nNS Rosso\r\nC1 1\r\n\r\n<>\r\nOBJ_MODULE\r\nHM 1\r\nmx 1\r\nmy "
         "1\r\nmz 1\r\nHH 3\r\n",
         33},
        {"CILINDRO\r\nHM 1\r\nrc 1\r\nhc 1\r\nNL 81\r\n", 24},
        {"TTEXT\r\nHM 1\r\nms 1\r\nLG 10\r\n", 23},
        {"FILL\r\nHM 1\r\nFT 5\r\n", 22},
        {"FILL\r\nHM 1\r\nFT 2\r\n", 23}, // a lines fill needs "ms"
        {"FILL\r\nHM 1\r\nFT 1\r\n<<\r\nPolygon\r\nrc 1\r\n>>\r\n", 26},
        {"FILL\r\nHM 1\r\nFT 1\r\n<<\r\nShade\r\nTY 5\r\n", 25},
    };
    for (const Case& c : cases) {
        gLastText.clear();
        rootKind_ = 0;
        const std::string file = Framed(kModules + "\r\n<>\r\n" + c.block);
        EXPECT_EQ(Import(file), 1) << c.block;
        EXPECT_NE(gLastText.find("\n" + std::to_string(c.line)), std::string::npos) << c.block << gLastText;
        EXPECT_EQ(Imported(), nullptr) << c.block;
    }
}

TEST_F(ObjectBlocks, AssociatedFillTiesToObjectsWrittenAfterIt) {
    const std::string blocks =
        "\r\n<>\r\nFILL  !!! Solid\r\nHM 1\r\nHO 4\r\nFM 2\r\nFT 1\r\n<<\r\nSC\r\n>>\r\nTI 7\r\nTI 7\r\n"
        "\r\n<>\r\nCIRCLE\r\nHM 1\r\nHO 7\r\nrc 2\r\n<<\r\nSC\r\n>>\r\n<<\r\nSL\r\nTY 1\r\nlc 1\r\n>>\r\n";
    ASSERT_EQ(Import(Framed(kModules + blocks)), 0) << gLastText;
    std::vector<OggettoEspanso> after = Stored(*Imported());
    ASSERT_EQ(after.size(), 2u);
    ASSERT_EQ(after[0].tipo, kTipoRiempimento);
    ASSERT_EQ(after[0].numLegami, 1);
    EXPECT_EQ(LegameOggetto(after[0], 1).tipo, kLegameSemplice);
    EXPECT_EQ(LegameOggetto(after[0], 1).codice, after[1].codice);
    Free(after);

    // A tie to an object that cannot bound a fill is refused in the last pass.
    const std::string toPoint =
        "\r\n<>\r\nFILL\r\nHM 1\r\nHO 4\r\nFM 2\r\nFT 1\r\n<<\r\nSC\r\n>>\r\nTI 7\r\n"
        "\r\n<>\r\nPOINT\r\nHM 1\r\nHO 7\r\nms 1\r\n<<\r\nSC\r\n>>\r\n<<\r\nSP\r\ndm 1\r\nTY 1\r\n>>\r\n";
    EXPECT_EQ(Import(Framed(kModules + toPoint)), 1);
    EXPECT_NE(gLastText.find("\n28"), std::string::npos) << gLastText; // the "TI" row
}

TEST(ContornoFill, OnlyCurvesAndLabelsBoundAFill) {
    for (int32_t tipo : {kTipoQSpline, kTipoCSpline, kTipoArcoCerchio, kTipoArcoEllisse, kTipoRettangolo,
                         kTipoCerchio, kTipoEllisse, kTipoPoligono, kTipoPolilinea, kTipoScritta}) {
        int32_t r = -1;
        TestContornoFill(tipo, r);
        EXPECT_EQ(r, 0) << tipo;
    }
    for (int32_t tipo : {kTipoPunto, kTipoRetta, kTipoRiempimento, kTipoTesto, kTipoModulo, kTipoQuota, 0}) {
        int32_t r = -1;
        TestContornoFill(tipo, r);
        EXPECT_EQ(r, 1) << tipo;
    }
}

} // namespace

namespace {

using namespace gif_test;

// Reads the first block of bytes as an object of the type; the reader's result.
int32_t ReadBlock(const std::string& bytes, int32_t tipo, OggettoEspanso& o, ContestoGIF& r) {
    MemFile f(bytes);
    r.file = f.fd();
    int32_t code = 0;
    SkipToBlockGIF(r, code);
    if (code != 0 || TakeBlockGIF(r) <= 0 || TakeRowGIF(r) <= 0) return -1;
    return ImportaGIF_Oggetto(r, tipo, o);
}

OggettoEspanso Dimension(const std::u16string& text) {
    OggettoEspanso d = Make(kTipoQuota);
    Put(d, 96, 2.5);
    Put(d, 104, 1);
    d.fissa[120] = 10;
    struct {
        double x[5];
    } points[2] = {{{0, 0, 0, 0, 0}}, {{4, 0, 2, 1, 0.71681469}}};
    for (auto& p : points) {
        uint8_t head[kDimTestaElementoQuota] = {};
        uint8_t body[kDimCorpoElementoQuota] = {};
        std::memcpy(body, p.x, 40);
        std::memcpy(body + 40, text.data(), 2 * text.size());
        head[9] = static_cast<uint8_t>(text.size());
        int32_t position = 0;
        AccessElemQU(d, position, head, body, 12);
    }
    return d;
}

TEST(DimensionBlock, PointsAndTextsReadBackWithTheStyleNumber) {
    OggettoEspanso d = Dimension(u"L = 4");
    MemFile f;
    ContestoGIF w;
    w.file = f.fd();
    w.HM = 1;
    w.stile[3] = 4;
    ASSERT_TRUE(EsportaGIF_Oggetto(w, d, 0));
    const std::string text = f.Contents();
    EXPECT_NE(text.find("<<\r\nPT\r\nTX L = 4\r\n>>\r\n"), std::string::npos)
        << "a point at the origin has no value rows";
    EXPECT_NE(text.find("HQ 4\r\n"), std::string::npos) << text;
    OggettoEspanso back{};
    CreateOggetto(back);
    ContestoGIF r;
    ASSERT_EQ(ReadBlock(text, kTipoQuota, back, r), 0) << text;
    EXPECT_EQ(r.stile[3], 4);
    ExpectSame(d, back);
    for (int32_t i = 1; i <= 2; ++i) {
        uint8_t *ha, *ba, *hb, *bb;
        ASSERT_TRUE(ElementoLista(d, i, ha, ba));
        ASSERT_TRUE(ElementoLista(back, i, hb, bb));
        EXPECT_EQ(hb[9], 5);
        EXPECT_EQ(std::memcmp(ba + 40, bb + 40, 10), 0);
    }
    TerminateOggetto(d);
    TerminateOggetto(back);
}

TEST(DimensionBlock, PointTextsMustStayBelowSixtyFourBytes) {
    for (const auto& [length, result] : {std::pair{63, 0}, std::pair{64, 1}}) {
        const std::string block =
            "\r\n<>\r\nDIMENSION\r\nHM 1\r\nds 1\r\nms 1\r\nTQ 10\r\n<<\r\nPT\r\nxp 1\r\nTX " +
            std::string(static_cast<size_t>(length), 'a') + "\r\n>>\r\nHQ 2\r\n";
        OggettoEspanso o{};
        CreateOggetto(o);
        ContestoGIF r;
        EXPECT_EQ(ReadBlock(block, kTipoQuota, o, r), result) << length;
        TerminateOggetto(o);
    }
    // A point whose values are all 0 is written without value rows and still reads.
    OggettoEspanso o{};
    CreateOggetto(o);
    ContestoGIF r;
    EXPECT_EQ(ReadBlock("\r\n<>\r\nDIMENSION\r\nHM 1\r\nds 1\r\nms 1\r\nTQ 10\r\n<<\r\nPT\r\n>>\r\n",
                        kTipoQuota, o, r),
              0);
    EXPECT_EQ(NumeroElementiLista(o), 1);
    TerminateOggetto(o);
}

} // namespace

} // namespace object_blocks_test
