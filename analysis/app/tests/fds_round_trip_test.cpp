// A project taken through its exchange text as a user takes it: saved, written with "Esporta file
// FdS...", opened with "&Apri..." and saved again, it must hold every value and text it held.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/record_form_dialog.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_shapes.h"
#include "app_fixture.h"

namespace fds_round_trip_test {

namespace {

using pxrtest::PxrAppTest;

template <typename Record> void Put(const Record& record, int32_t code) {
    PutBoxPacket(&record, sizeof record, 0, code, 1);
}

void Name(char16_t* field, const std::u16string& text) {
    std::memcpy(field, text.data(), text.size() * 2);
}

// 152-byte action rows: three reals and a description.
std::vector<uint8_t> ActionRows(const std::vector<std::pair<std::vector<double>, std::u16string>>& rows) {
    std::vector<uint8_t> bytes(rows.size() * 152, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::memcpy(bytes.data() + r * 152, rows[r].first.data(), 24);
        std::memcpy(bytes.data() + r * 152 + 24, rows[r].second.data(), rows[r].second.size() * 2);
    }
    return bytes;
}

// Every kind of data the exchange text carries, with values that few digits would not give back:
// mesh steps of 1.25 and 1.75 cm, the default material tables (ec1 -0.0025 at 20 °C), a vertex at
// 30.123456 cm, temperatures above 546 K, descriptions of the sections, groups and actions.
void MakeFullProject() {
    RecordDOC& doc = DOC();
    Name(doc.documentName, u"Pilastro d'angolo, piano 3");
    doc.domainType = 5;
    doc.meshSize[0] = 0.0125;
    doc.meshSize[1] = 0.0175;
    doc.exposureTime = 7260.5;
    doc.fireCurve = 1;
    const double thermal[9] = {25.0, 0.56, 293.15, 1.0 / 3.0, 9.0, 0.7, 293.15, 12.5, 0.8};
    std::memcpy(doc.boundaryThermal, thermal, sizeof thermal);
    doc.shearParameters[0] = 2.5;
    doc.shearParameters[1] = 1.5707963267948966;

    auto concrete = std::make_unique<SezGeoRecord>();
    concrete->materialKind = 1;
    concrete->element.shapeType = 1001;
    concrete->element.vertexCount = 4;
    const double square[4][2] = {{0.0, 0.0}, {0.30123456, 0.0}, {0.30123456, 0.3}, {0.0, 0.3}};
    std::memcpy(concrete->element.vertices, square, sizeof square);
    Name(concrete->element.description, u"Calcestruzzo C30/37, getto 2");
    Name(concrete->material.description, u"C30/37 silicei");
    const double concreteParameters[16] = {37e6, 0, 1.5, 0.85, 0, 0, 0.002, 0.0035, 2.0, 0.1};
    std::memcpy(concrete->material.parameters, concreteParameters, sizeof concreteParameters);
    DefaultConcreteThermalTables(*concrete);
    DefaultConcreteStaticTables(*concrete, 1, 0);
    const double strain[3] = {-2.0e-4, 1.0 / 7.0, 1.0e-3};
    std::memcpy(concrete->initialStrain, strain, sizeof strain);
    concrete->freeWater = 1.5;
    Put(*concrete, 1001);

    auto steel = std::make_unique<SezGeoRecord>();
    steel->materialKind = 2;
    steel->element.shapeType = 1002;
    steel->element.dimensionCount = 4;
    const double plate[4] = {0.0625, 0.0175, 0.12345678901234, 0.05};
    std::memcpy(steel->element.dimensions, plate, sizeof plate);
    int32_t count = 0;
    GetSezGeoNV(steel->element.dimensions, count, 1002);
    steel->element.vertexCount = count;
    GetSezGeoXY(steel->element.dimensions, steel->element.vertices, 1002);
    Name(steel->element.description, u"Piatto d'acciaio");
    Name(steel->material.description, u"S355");
    const double steelParameters[16] = {355e6, 510e6, 2.1e11, 1.05, 0.01, 0.15, 0.2, 1.1, 0.3};
    std::memcpy(steel->material.parameters, steelParameters, sizeof steelParameters);
    DefaultSteelThermalTables(*steel);
    DefaultSteelStaticTables(*steel);
    Put(*steel, 1002);

    auto hole = std::make_unique<SezGeoRecord>();
    hole->materialKind = 5;
    hole->element.shapeType = 1008;
    hole->element.dimensionCount = 4;
    const double hexagon[3] = {0.15, 0.15, 0.1};
    std::memcpy(hole->element.dimensions, hexagon, sizeof hexagon);
    const int32_t six = 6;
    std::memcpy(reinterpret_cast<uint8_t*>(&hole->element) + offsetof(SezGeoElement, dimensions) + 24, &six,
                4);
    GetSezGeoNV(hole->element.dimensions, count, 1008);
    hole->element.vertexCount = count;
    GetSezGeoXY(hole->element.dimensions, hole->element.vertices, 1008);
    hole->cavityCc = 1.0 / 3.0;
    hole->cavityCi = 0.7;
    hole->cavityCe = 0.123456789;
    Put(*hole, 1003);

    auto bars = std::make_unique<SezArmRecord>();
    bars->element.arrangementType = 2001;
    bars->element.barCount = 3;
    const double made[3][3] = {
        {0.05, 0.05, 2.0106192982974676e-4}, {0.25, 0.05, 3.14e-4}, {0.15, 0.25, 1.25e-4}};
    std::memcpy(bars->element.bars, made, sizeof made);
    Name(bars->element.description, u"Ferri d'angolo");
    Name(bars->material.description, u"B450C");
    const double barParameters[9] = {450e6, 540e6, 2.0e11, 1.15, 0.0675, 0.075, 0.02, 0.15, 0.2};
    std::memcpy(bars->material.parameters, barParameters, sizeof barParameters);
    DefaultRebarStaticTables(*bars, 1);
    const double barStrain[3] = {1.0e-4, 0.0, -3.3e-5};
    std::memcpy(bars->initialStrain, barStrain, sizeof barStrain);
    Put(*bars, 2001);

    auto tendons = std::make_unique<SezCavRecord>();
    tendons->element.arrangementType = 3001;
    tendons->element.tendonCount = 2;
    const double strands[2][5] = {{0.1, 0.04, 1.39e-4, 0.0, 1395e6 / 3.0}, {0.2, 0.04, 1.39e-4, 0.1, 1.0e9}};
    std::memcpy(tendons->element.tendons, strands, sizeof strands);
    Name(tendons->element.description, u"Trefoli 0.6\"");
    Name(tendons->material.description, u"Y1860S7");
    const double tendonParameters[16] = {1860e6, 1670e6, 1.0e9, 1.1e9, 1.2e9, 1.3e9, 1.95e11,
                                         1.15,   0.02,   0.035, 0.01,  0,     0,     0.9};
    std::memcpy(tendons->material.parameters, tendonParameters, sizeof tendonParameters);
    DefaultTendonStaticTables(*tendons, 1);
    Put(*tendons, 3001);

    const int32_t edges[4] = {101, 102, 103, 104};
    PutBoxPacket(edges, sizeof edges, 4, kBoundaryCode, 0);
    const double axial = -1234.5678;
    PutBoxPacket(&axial, 8, 0, 4010, 0);
    const std::vector<uint8_t> actions =
        ActionRows({{{-1.5e6, 2.5e5 / 3.0, 0.0}, u"SLU, combinazione 1"}, {{-7.0e5, 1.0e4, 3.3e4}, u""}});
    PutBoxPacket(actions.data(), static_cast<int32_t>(actions.size()), 2, 4011, 0);
    const std::vector<uint8_t> shear = ActionRows({{{-1.0e5, 2.0e4, 1.25e5}, u"Taglio in testa"}});
    PutBoxPacket(shear.data(), static_cast<int32_t>(shear.size()), 1, 4012, 0);
    uint8_t packet[296] = {};
    const double reals[15] = {30e6, 17e6, 1.2e6, 1.5,  0.5,  450e6, 391.30434782608694e6, 0.05, 0.06,
                              0.07, 0.08, 0.26,  0.27, 0.22, 0.23};
    std::memcpy(packet, reals, sizeof reals);
    for (int32_t s = 0; s < 4; ++s) {
        const int32_t flag = s % 2;
        const double stirrups[5] = {0.008, 0.15 + s / 100.0, 0.1, 0.2, 1.0 / 3.0};
        std::memcpy(packet + 120 + 44 * s, &flag, 4);
        std::memcpy(packet + 124 + 44 * s, stirrups, sizeof stirrups);
    }
    PutBoxPacket(packet, sizeof packet, 0, 4101, 0);
}

// What the project holds: the values of its record that the user gives, and every packet of its
// data, with its attributes.
struct Snapshot {
    std::u16string name;
    std::vector<double> reals;
    std::vector<int32_t> codes;
    std::map<int32_t, std::vector<uint8_t>> packets;

    static Snapshot Take() {
        const RecordDOC& doc = DOC();
        Snapshot s;
        s.name = doc.documentName;
        s.reals = {doc.meshSize[0], doc.meshSize[1], doc.exposureTime, doc.shearParameters[0],
                   doc.shearParameters[1]};
        s.reals.insert(s.reals.end(), doc.boundaryThermal, doc.boundaryThermal + 9);
        s.codes = {doc.domainType,          doc.referenceSystem, doc.concreteLaw, doc.structuralSteelLaw,
                   doc.reinforcingSteelLaw, doc.tendonLaw,       doc.fireCurve};
        for (int32_t code : {1001, 1002, 1003, 2001, 3001, kBoundaryCode, 4010, 4011, 4012, 4101}) {
            int32_t size = 0, a = 0, b = 0;
            const uint8_t* data = GetBoxPacket(size, a, code, b);
            std::vector<uint8_t>& bytes = s.packets[code];
            if (!data) continue;
            bytes.assign(data, data + size);
            bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&a), reinterpret_cast<uint8_t*>(&a) + 4);
            bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&b), reinterpret_cast<uint8_t*>(&b) + 4);
        }
        return s;
    }
};

// Where two snapshots differ: the first value or the first byte of each packet that differs.
std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::string out;
    if (before.name != after.name) out += "document name\n";
    for (size_t i = 0; i < before.reals.size(); ++i)
        if (before.reals[i] != after.reals[i])
            out += "document real " + std::to_string(i) + ": " + std::to_string(before.reals[i]) + " -> " +
                   std::to_string(after.reals[i]) + "\n";
    if (before.codes != after.codes) out += "document codes\n";
    for (const auto& [code, bytes] : before.packets) {
        const std::vector<uint8_t>& other = after.packets.at(code);
        if (bytes.size() != other.size()) {
            out += "packet " + std::to_string(code) + " size " + std::to_string(bytes.size()) + " -> " +
                   std::to_string(other.size()) + "\n";
            continue;
        }
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != other[i]) {
                out += "packet " + std::to_string(code) + " byte " + std::to_string(i) + "\n";
                break;
            }
    }
    return out;
}

class FdsRoundTrip : public pxrtest::PxrFileCommandTest {
  protected:
    void SaveAs(const QString& file) { Command(57604, file); } // "Sa&lva con nome..."
    void Export(const QString& file) { Command(21181, file); } // "Esporta file FdS..."
    void Open(const QString& file) {                           // "&Apri..."
        // The reading log of an exchange text is answered when it appears.
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, [poll] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll->stop();
            poll->deleteLater();
            dialog->EndDialog(IDOK);
        });
        poll->start(10);
        Command(57601, file);
    }
    QByteArray Bytes(const QString& file) const {
        QFile f(root.filePath(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(FdsRoundTrip, AProjectComesBackFromItsExchangeTextWithEveryValueAndText) {
    MakeFullProject();
    SaveAs(QStringLiteral("Pilastro.pxr"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));
    Open(QStringLiteral("Pilastro.pxr"));
    const Snapshot stored = Snapshot::Take();

    // .pxr -> FdS -> open: the project as it was stored.
    Export(QStringLiteral("Pilastro.FdS"));
    Open(QStringLiteral("Pilastro.FdS"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.FdS"));
    EXPECT_EQ(Differences(stored, Snapshot::Take()), "");
    // ... and saved again: the same project in the document.
    SaveAs(QStringLiteral("Ritorno.pxr"));
    Open(QStringLiteral("Ritorno.pxr"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Ritorno.pxr"));
    EXPECT_EQ(Differences(stored, Snapshot::Take()), "");

    // FdS -> open -> FdS: the same text.
    Export(QStringLiteral("Ritorno.FdS"));
    const QByteArray first = Bytes(QStringLiteral("Pilastro.FdS"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(Bytes(QStringLiteral("Ritorno.FdS")), first);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A name in scripts the exchange text's code page lacks: the mask keeps it as typed, the document
// keeps it, and the export says which texts it could not write whole.
TEST_F(FdsRoundTrip, ANameInAnyScriptIsKeptByTheMaskAndTheDocumentAndToldWhenExported) {
    const QString name = QString::fromStdU16String(u"Trave \u03A9 \u03B4 \u6771 \u21165");
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<CDOCDlgInputDlg*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || form->property("handled").toBool()) return;
        form->setProperty("handled", true);
        auto* edit = qobject_cast<QLineEdit*>(form->FieldControl(2000));
        edit->selectAll();
        // Typed as a keyboard of another script types it: key events that carry the characters.
        for (const QChar c : name)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        qobject_cast<QAbstractButton*>(form->FieldControl(1004))->click();
    });
    user.start();
    QAction* item = pxrtest::DataItem(frame, QStringLiteral("Nome documento"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    user.stop();
    EXPECT_EQ(std::u16string(DOC().documentName), name.toStdU16String());

    SaveAs(QStringLiteral("Trave.pxr"));
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Trave.pxr"));
    EXPECT_EQ(std::u16string(DOC().documentName), name.toStdU16String());

    ASSERT_TRUE(boxes.empty()) << boxes.front();
    Export(QStringLiteral("Trave.FdS"));
    EXPECT_EQ(boxes,
              std::vector<std::string>{"La codifica del file FdS (Windows-1252) non ha alcuni caratteri "
                                       "dei testi del progetto: nel file sono scritti come \"?\".\n"
                                       "Trave ? ? ? ?5"});
}

} // namespace

} // namespace fds_round_trip_test
