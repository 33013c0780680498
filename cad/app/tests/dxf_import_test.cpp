// Import through the DXF plug-in as the program runs it: the program's Torvelimax_DXF converts a
// DXF file into an exchange file and the program's own exchange import merges it, so the
// document then holds the drawing module "ImportDXF" with the converted objects.
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cad/app/exchange_view.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "testsupport/dialog_test_support.h"

namespace dxf_import_test {

namespace {

using apptest::RunningApp;

// A drawing in millimetres: a line, an arc, a circle, a closed polyline with an arc, a solid and
// a block placed twice and once mirrored, a text, a hatch, a paragraph text, on two layers (one named in another case than the table's).
const char kDxf[] = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n0.75\n49\n0.5\n49\n"
                    "-0.25\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nLAYER\n2\nWalls\n62\n3\n6\n"
                    "DASHED\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDoor\n10\n0\n20\n0\n0\nLINE\n"
                    "8\n0\n10\n0\n20\n0\n11\n900\n21\n0\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n"
                    "WALLS\n10\n1000\n20\n2000\n11\n4000\n21\n6000\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n500\n50\n90\n51\n0\n"
                    "0\nCIRCLE\n10\n100\n20\n100\n40\n50\n0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n10\n2000\n20\n0\n"
                    "42\n1\n10\n2000\n20\n2000\n0\nSOLID\n10\n0\n20\n0\n11\n100\n21\n0\n12\n0\n22\n100\n13\n100\n23\n100\n"
                    "0\nINSERT\n2\nDOOR\n10\n500\n20\n500\n70\n2\n44\n1000\n0\nINSERT\n2\nDoor\n41\n-1\n0\nTEXT\n10\n0\n20\n0\n40\n250\n1\n"
                    "%%c50 <> !!!\n0\nHATCH\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n2\n72\n1\n10\n0\n20\n0\n11\n"
                    "100\n21\n0\n72\n2\n10\n50\n20\n0\n40\n50\n50\n0\n51\n180\n73\n1\n97\n0\n75\n0\n76\n1\n98\n0\n0\nMTEXT\n10\n0\n20\n0\n40\n250\n1\n\\A1;Hello\\PWorld\n0\nSPLINE\n0\n"
                    "ENDSEC\n0\nEOF\n";

// The kind of every object, and the origin and the first real after the frame of the line.
std::vector<int32_t> ObjectKinds(const RecordModulo& module, std::vector<double>& line) {
    std::vector<int32_t> kinds;
    for (int32_t i = 1; i <= module.oggetti.count; ++i) {
        OggettoEspanso o{};
        CreateOggetto(o);
        EspandiOggettoModulo(module, i, o);
        kinds.push_back(o.tipo);
        if (o.tipo == kTipoRetta) {
            line.resize(5);
            std::memcpy(line.data(), o.fissa, 24);
            std::memcpy(line.data() + 3, o.fissa + 96, 16);
        }
        TerminateOggetto(o);
    }
    return kinds;
}

TEST(DxfImport, TheProgramMergesTheDrawingThePlugInConverted) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    dialogtest::MessageRecorder messages;
    CExchangeInterface* dxf = nullptr;
    for (int32_t i = 0; i < CADApp()->m_aPlugins.GetSize(); ++i)
        if (CADApp()->m_aPlugins.GetAt(i)->m_strName == "DXF") dxf = CADApp()->m_aPlugins.GetAt(i);
    ASSERT_NE(dxf, nullptr) << "Torvelimax_DXF is not beside the program";

    QTemporaryDir dir;
    const QString source = dir.filePath("pianta.dxf");
    const QString exchange = dir.filePath("pianta.gif");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDxf, static_cast<qint64>(std::strlen(kDxf)));
    }
    dxf->SetImportParameter(0.001, 0);
    ASSERT_EQ(dxf->Import(source, exchange), 0);
    // The spline is the one kind left out, named in the plug-in's warning.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Alcuni elementi del file DXF non sono stati importati: 1 SPLINE.");

    const ExchangeFileImporter importer = SetExchangeFileImporter(nullptr);
    SetExchangeFileImporter(importer);
    ASSERT_NE(importer, nullptr);
    const int handle = ::open(QFile::encodeName(exchange).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    int32_t kind = 0, code = 0, error = -1;
    importer(*CADApp()->EngineDocument(), handle, 10101, kind, code, error);
    ::close(handle);
    QFile file(exchange);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    ASSERT_EQ(error, 0) << text.toStdString();
    ASSERT_GT(code, 0);
    RecordModulo* module = nullptr;
    GetPointerModulo(*CADApp()->EngineDocument(), kind, code, module);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::u16string(module->nome), u"ImportDXF");
    std::vector<double> line;
    const std::vector<int32_t> kinds = ObjectKinds(*module, line);
    for (int32_t expected :
         {kTipoRetta, kTipoArcoCerchio, kTipoCerchio, kTipoPolilinea, kTipoRiempimento, kTipoScritta, kTipoTesto})
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), expected), expected == kTipoRiempimento ? 2 : 1) << expected;
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kTipoModulo), 3);
    // Millimetres became metres: the line runs from (1, 2) by (3, 4).
    ASSERT_EQ(line.size(), 5u);
    const double want[5] = {1, 2, 0, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(line[i], want[i], 1e-9) << i;
    // The program's import raised no message of its own.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

} // namespace

} // namespace dxf_import_test
