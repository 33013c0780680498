// A module exported in the reduced kind and converted by the real DXF plug-in, the DXF file read
// back by ezdxf, an independent reader: the records the plug-in is given must make a clean DXF
// drawing in the right place.
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/exchange/tests/exchange_test_support.h"
#include "testsupport/dxf_test_files.h"
#include "testsupport/ezdxf_check.h"

namespace reduced_dxf_test {

namespace {

using namespace gif_test;

class ReducedDxf : public ExchangeFixture {};

TEST_F(ReducedDxf, PlugInConvertsTheReducedExportIntoADrawingEzdxfReads) {
    std::vector<OggettoEspanso> objects;
    OggettoEspanso line = Make(kTipoRetta);
    RecordStileLinea thin{};
    InitStileLinea(thin);
    std::memcpy(line.fissa + 144, &thin, sizeof thin);
    Origin(line, 1, 1, 0);
    Put(line, 96, 4);
    Put(line, 104, 3);
    objects.push_back(line);
    OggettoEspanso circle = Make(kTipoCerchio);
    std::memcpy(circle.fissa + 128, &thin, sizeof thin);
    Origin(circle, 3, 2, 0);
    Put(circle, 96, 0.5);
    objects.push_back(circle);
    OggettoEspanso spline = Make(kTipoQSpline);
    Put(spline, 96, 1);
    Put(spline, 120, 2);
    Put(spline, 128, 1);
    objects.push_back(spline);
    OggettoEspanso point = Make(kTipoPunto);
    Origin(point, 6, 6, 0);
    Put(point, 96, 1);
    RecordStilePunto mark{};
    mark.dm = 1;
    mark.TY = 2;
    mark.F1 = 50;
    std::memcpy(point.fissa + 128, &mark, sizeof mark);
    objects.push_back(point);
    OggettoEspanso label = Make(kTipoScritta);
    RecordStileTesto text{};
    InitStileTesto(text);
    std::memcpy(label.fissa + 128, &text, sizeof text);
    Origin(label, 2, 3, 0);
    Put(label, 96, 1);
    label.fissa[105] = 1;
    const std::u16string name = u"Soggiorno";
    std::memcpy(label.fissa + kOffScrittaTesto, name.data(), 2 * name.size());
    label.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(name.size());
    objects.push_back(label);
    OggettoEspanso fill = Make(kTipoRiempimento);
    Put(fill, kOffRiempimentoScala, 1.0);
    fill.fissa[kOffRiempimentoModo] = 1;
    PutI(fill, 124, -1);
    uint8_t disc[112] = {};
    const MatriceRotazione I = Rotation(0, 0, 0);
    std::memcpy(disc + kOffMatrice, I.m, 72);
    const double centre[2] = {8, 8}, radius = 1;
    std::memcpy(disc, centre, 16);
    std::memcpy(disc + 96, &radius, 8);
    int32_t header[2] = {kTipoCerchio, 112};
    int32_t position = 0;
    AccessElemFI(fill, position, header, disc, 12);
    objects.push_back(fill);
    std::vector<OggettoEspanso> stored = Store(objects);
    std::vector<int32_t> codes;
    for (OggettoEspanso& o : stored) {
        codes.push_back(o.codice);
        TerminateOggetto(o);
    }

    dxftest::TempFolder folder;
    const std::string exchange = folder.File("~CIFreduced");
    const std::string dxf = folder.File("drawing.dxf");
    {
        MemFile f;
        const double base[3] = {1, 1, 0};
        const EsitoEsportaGIF esito =
            EsportaGIFKE(source_, *module_, codes.data(), static_cast<int32_t>(codes.size()), f.fd(), base,
                         0.1, 0.1, kFileGIFRidotto);
        ASSERT_EQ(esito.scritturaFallita, 0);
        dxftest::WriteBytes(exchange, f.Contents());
    }

    void* plugin = dlopen(TORVELIMAX_DXF, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    using ExportFn = int (*)(const char*, const char*);
    const auto run = reinterpret_cast<ExportFn>(dlsym(plugin, "PLX24_Export"));
    ASSERT_NE(run, nullptr);
    const int result = run(exchange.c_str(), dxf.c_str());
    dlclose(plugin);
    ASSERT_EQ(result, 0) << dxftest::ReadBytes(exchange);

    const dxftest::IndependentReading reading = dxftest::ReadWithEzdxf(
        dxf, "msp = doc.modelspace()\n"
             "print('KINDS', ' '.join(e.dxftype() for e in msp))\n"
             "line = msp[0]\n"
             "print('LINE', tuple(round(v, 6) for v in line.dxf.start), tuple(round(v, 6) for v in "
             "line.dxf.end))\n"
             "c = msp[1]\n"
             "print('CIRCLE', tuple(round(v, 6) for v in c.dxf.center), round(c.dxf.radius, 6))\n"
             "print('SPLINE', len(list(msp[2].vertices())))\n"
             "print('TEXT', msp[5].dxf.text, tuple(round(v, 6) for v in msp[5].dxf.insert))\n"
             "print('HATCH', len(msp[6].paths))\n");
    ASSERT_TRUE(reading.ran) << reading.output;
    EXPECT_EQ(reading.summary, "AC1015 0 0") << reading.output;
    EXPECT_NE(reading.output.find("KINDS LINE CIRCLE LWPOLYLINE LINE LINE TEXT HATCH\n"), std::string::npos)
        << reading.output;
    // Everything of the first module is moved by minus the base point.
    EXPECT_NE(reading.output.find("LINE (0.0, 0.0, 0.0) (4.0, 3.0, 0.0)\n"), std::string::npos)
        << reading.output;
    EXPECT_NE(reading.output.find("CIRCLE (2.0, 1.0, 0.0) 0.5\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("SPLINE 51\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("TEXT Soggiorno (1.0, 2.0, 0.0)\n"), std::string::npos) << reading.output;
    EXPECT_NE(reading.output.find("HATCH 1\n"), std::string::npos) << reading.output;
}

} // namespace

} // namespace reduced_dxf_test
