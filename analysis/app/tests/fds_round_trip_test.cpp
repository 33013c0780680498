// A project taken through its exchange text as a user takes it: saved, written with "Esporta file
// FdS...", opened with "&Apri..." and saved again, it must hold every value and text it held.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <array>
#include <charconv>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/app/record_form_dialog.h"
#include "analysis/app/tests/fixture_project.h"
#include "analysis/engine/masks/data_check.h"
#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_shapes.h"
#include "analysis/engine/store/units.h"
#include "app_fixture.h"
#include "testsupport/fatal_recorder.h"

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
    pxrtest::SetStandardShape(steel->element, 1002, {0.0625, 0.0175, 0.12345678901234, 0.05});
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
    GetSezGeoNV(hole->element.dimensions, hole->element.vertexCount, 1008);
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
        // The reading log of an exchange text, and any list that follows it, is read and answered
        // when it appears.
        logs.clear();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            logs.push_back({dialog->windowTitle(), dialog->Editor()->toPlainText()});
            dialog->EndDialog(IDOK);
        });
        poll.start(10);
        Command(57601, file);
    }
    std::vector<Shown> logs;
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
    // Each export names once the descriptions of the actions, which the format's rows have no
    // place for.
    const std::string notice =
        "Il formato FdS non ha posto per questi dati del progetto: PXR li scrive nel blocco "
        "PXR_DatiAggiuntivi, che rilegge aprendo il file, mentre gli altri lettori del "
        "formato lo saltano.\n"
        "- sollecitazioni di verifica: descrizioni\n"
        "- sollecitazioni di verifica a taglio: descrizioni";
    EXPECT_EQ(boxes, std::vector<std::string>(2, notice));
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
              std::vector<std::string>{
                  "Il formato FdS non ha posto per questi dati del progetto: PXR li scrive nel blocco "
                  "PXR_DatiAggiuntivi, che rilegge aprendo il file, mentre gli altri lettori del formato "
                  "lo saltano.\n"
                  "- nome del documento, come il progetto lo tiene\n\n"
                  "La codifica del file FdS (Windows-1252) non ha alcuni caratteri dei testi del "
                  "progetto: nei blocchi del formato sono scritti come \"?\", PXR li rilegge interi "
                  "dal suo blocco.\n"
                  "Trave ? ? ? ?5"});
    // ... and the name comes back whole from the text.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Trave.FdS"));
    EXPECT_EQ(std::u16string(DOC().documentName), name.toStdU16String());
}

// --- a project with what the format's blocks have no place for ---

// Rows of the list of axial actions (box packet 4004): the action and its description.
std::vector<uint8_t> AxialRows(const std::vector<std::pair<double, std::u16string>>& rows) {
    std::vector<uint8_t> bytes(rows.size() * 136, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::memcpy(bytes.data() + r * 136, &rows[r].first, 8);
        std::memcpy(bytes.data() + r * 136 + 8, rows[r].second.data(), rows[r].second.size() * 2);
    }
    return bytes;
}

// The full project, and besides: the kind of shear analysis the user chose ("Elementi con armatura a
// taglio"), the AUTO SET DATI modes of the materials, the list of axial actions of the N-Mx-My
// domains, the options and factors of the document, units of the user's own and the name and the
// unused parameters of a material.
void MakeProjectBeyondTheFormat() {
    MakeFullProject();
    RecordDOC& doc = DOC();
    doc.shearKind = 1;
    const int32_t modes[11] = {1, 2, 1, 1, 0, 0, 1, 1, 0, 1, 0};
    std::memcpy(doc.materialModes, modes, sizeof modes);
    doc.domainPrecision = 3;
    doc.shearOption = 2;
    doc.concreteFactor = 0.85;
    doc.cubeCylinderFactor = 0.8;
    doc.resultOptions[kBarsFixedSize] = 1;
    doc.boundaryThermal[kColdFaceTemperature] = 300.15;
    const std::vector<uint8_t> axial = AxialRows({{-8.0e5, u"Piano terra"}, {-1.25e6 / 3.0, u""}});
    PutBoxPacket(axial.data(), static_cast<int32_t>(axial.size()), 2, 4004, 0);
    uint8_t* record = nullptr;
    GetUnitRecord(1100, record); // lengths
    reinterpret_cast<UnitRecord*>(record)->decimals = 5;
    GetUnitRecord(1602, record); // power
    reinterpret_cast<UnitRecord*>(record)->decimals = 8;
    int32_t size = 0, a = 0, b = 0;
    auto* steel = reinterpret_cast<SezGeoRecord*>(GetBoxPacket(size, a, 1002, b));
    Name(steel->material.name, u"Acciaio di catalogo");
    const double unused = 0.125;
    std::memcpy(&steel->material.parameters[12], &unused, 8);
    // The design strengths of concrete, as every open leaves them.
    UpdateFckSez();
}

// A document file field by field: the header, each field of the document block, the title, the
// print font, each unit record, the number of packets and each packet by its code.
std::map<std::string, QByteArray> DocumentFields(const QByteArray& file) {
    std::map<std::string, QByteArray> fields;
    qsizetype at = 0;
    const auto take = [&](const std::string& name, qsizetype size) {
        fields[name] = file.mid(at, size);
        at += size;
        return fields[name];
    };
    const auto integer = [](const QByteArray& bytes) {
        int32_t value = 0;
        std::memcpy(&value, bytes.constData(), std::min<size_t>(4, static_cast<size_t>(bytes.size())));
        return value;
    };
    take("intestazione", 24);
    const QByteArray block = take("blocco del documento", sizeof(DocGlobalBlock));
    struct Field {
        const char* name;
        size_t offset;
        size_t size;
    };
#define FIELD(f)                                                                                             \
    { #f, offsetof(DocGlobalBlock, f), sizeof(DocGlobalBlock::f) }
    const Field named[] = {FIELD(referenceSystem),
                           FIELD(secondReference),
                           FIELD(domainType),
                           FIELD(referenceStandard),
                           FIELD(laws),
                           FIELD(shearOption),
                           FIELD(domainPrecision),
                           FIELD(fireCurve),
                           FIELD(printLanguage),
                           FIELD(shearKind),
                           FIELD(meshSize),
                           FIELD(exposureTime),
                           FIELD(boundaryThermal),
                           FIELD(concreteFactor),
                           FIELD(cubeCylinderFactor),
                           FIELD(shearParameters),
                           FIELD(resultOptions),
                           FIELD(materialModes)};
#undef FIELD
    for (const Field& f : named)
        fields[std::string("documento.") + f.name] =
            block.mid(static_cast<qsizetype>(f.offset), static_cast<qsizetype>(f.size));
    take("titolo", integer(take("lunghezza del titolo", 4)));
    take("carattere di stampa", sizeof(PrintFontRecord));
    const int32_t units = integer(take("numero delle unita", 4));
    for (int32_t u = 0; u < units && at < file.size(); ++u) {
        const QByteArray head = file.mid(at, 8);
        at += 8;
        take("unita " + std::to_string(integer(head)), integer(head.mid(4)));
    }
    const int32_t packets = integer(take("numero dei pacchetti", 4));
    for (int32_t p = 0; p < packets && at < file.size(); ++p) {
        const QByteArray head = file.mid(at, 16);
        at += 16;
        const std::string code = std::to_string(integer(head.mid(4)));
        fields["pacchetto " + code + " attributi"] = head.mid(8);
        take("pacchetto " + code, integer(head));
    }
    take("resto del file", file.size() - at);
    return fields;
}

// The fields of two documents that differ, one a line.
std::string FieldDifferences(const QByteArray& before, const QByteArray& after) {
    const std::map<std::string, QByteArray> a = DocumentFields(before);
    const std::map<std::string, QByteArray> b = DocumentFields(after);
    std::string out;
    for (const auto& [name, bytes] : a) {
        const auto found = b.find(name);
        if (found == b.end())
            out += name + ": manca\n";
        else if (found->second != bytes)
            out += name + ": " + bytes.toHex().toStdString() + " -> " + found->second.toHex().toStdString() +
                   "\n";
    }
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out += name + ": in piu'\n";
    return out;
}

// --- a reader of the format's layout ---

// What a reader written from the exchange format's layout alone takes from a text: it frames the
// blocks, passes over a block it does not know up to its end line (every line of it a text of
// fewer than 256 characters), reads the verification actions as a count and rows of exactly three
// values, and stops at the last block. fault is empty when it took the whole text.
struct FormatReading {
    std::string fault;
    std::vector<std::string> heads;
    std::map<std::string, std::vector<std::array<double, 3>>> actions;
};

FormatReading ReadByTheFormat(const QByteArray& bytes) {
    FormatReading reading;
    const std::string text = bytes.toStdString();
    const std::string end = "\xA7\xA7_End_Block";
    const std::vector<std::string> actionHeads = {"\xA7\xA7 PXR_SollecitazioniDiVerifica",
                                                  "\xA7\xA7 PXR_SollecitazioniDiVerificaATaglio"};
    if (text.compare(0, 18, "\xA7\xA7_First_Block__[\xA7") != 0) {
        reading.fault = "inizio";
        return reading;
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t crlf = text.find("\r\n", at);
        if (crlf == std::string::npos || crlf - at > 510) {
            reading.fault = "riga senza CR LF o troppo lunga dopo il byte " + std::to_string(at);
            return reading;
        }
        lines.push_back(text.substr(at, crlf - at));
        at = crlf + 2;
    }
    const auto cut = [](std::string line) {
        line = line.substr(0, line.find("!!!"));
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    };
    const auto real = [](const std::string& piece, double& value) {
        const auto [p, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        return error == std::errc() && p == piece.data() + piece.size();
    };
    size_t i = 0;
    while (i < lines.size()) {
        std::string head = cut(lines[i]);
        head = head.substr(0, head.find("[\xA7"));
        while (!head.empty() && head.back() == ' ')
            head.pop_back();
        reading.heads.push_back(head);
        size_t j = i + 1;
        while (j < lines.size() && lines[j].compare(0, 12, end) != 0)
            ++j;
        if (j + 1 >= lines.size() || !cut(lines[j + 1]).empty()) {
            reading.fault = "blocco " + head + " senza fine";
            return reading;
        }
        const std::vector<std::string> body(lines.begin() + static_cast<long>(i) + 1,
                                            lines.begin() + static_cast<long>(j));
        if (std::find(actionHeads.begin(), actionHeads.end(), head) != actionHeads.end()) {
            int32_t count = 0;
            const std::string first = body.empty() ? std::string() : cut(body[0]);
            std::from_chars(first.data(), first.data() + first.size(), count);
            if (count < 1 || body.size() != static_cast<size_t>(count) + 1) {
                reading.fault = head + ": numero di righe";
                return reading;
            }
            for (size_t r = 1; r < body.size(); ++r) {
                const std::string row = cut(body[r]);
                std::array<double, 3> values{};
                size_t start = 0;
                for (size_t v = 0; v < 3; ++v) {
                    const size_t comma = row.find(',', start);
                    const bool lastValue = v == 2;
                    if ((comma == std::string::npos) != lastValue ||
                        !real(row.substr(start, lastValue ? std::string::npos : comma - start), values[v])) {
                        reading.fault = head + ": la riga \"" + row + "\" non ha tre valori";
                        return reading;
                    }
                    start = comma + 1;
                }
                reading.actions[head].push_back(values);
            }
        }
        for (const std::string& line : body)
            if (line.size() >= 256 || line.compare(0, 4, "[+\xA7]") == 0) {
                reading.fault = head + ": riga che un lettore del formato non salta: " + line.substr(0, 40);
                return reading;
            }
        i = j + 2;
        if (head == "\xA7\xA7_Last_Block__") {
            if (i != lines.size()) reading.fault = "righe dopo l'ultimo blocco";
            return reading;
        }
    }
    reading.fault = "ultimo blocco non trovato";
    return reading;
}

// The C library's locale of the running program, as the toolkit sets it from the desktop.
class FdsRoundTripUnderLocale : public FdsRoundTrip, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        FdsRoundTrip::SetUp();
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
    }
    void TearDown() override {
        FdsRoundTrip::TearDown();
        std::setlocale(LC_ALL, "C");
    }
};

// .pxr -> "Esporta file FdS..." -> "&Apri..." in a program started anew -> "Salva con nome...": the
// document saved holds every field of the first; the export names in one notice what the format's
// blocks have no place for, and a reader of the format's layout reads the text whole.
TEST_P(FdsRoundTripUnderLocale, EveryFieldComesBackAndWhatTheFormatHasNoPlaceForIsNamed) {
    MakeProjectBeyondTheFormat();
    SaveAs(QStringLiteral("Pilastro.pxr"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));
    ASSERT_TRUE(boxes.empty()) << boxes.front();

    Export(QStringLiteral("Pilastro.FdS"));
    EXPECT_EQ(boxes.size(), 1u);
    boxes.resize(1);
    for (const char* named :
         {"- tipo calcolo a taglio", "- impostazioni AUTO SET DATI dei materiali",
          "- lista delle azioni assiali N-Mx-My (2 righe)", "- sollecitazioni di verifica: descrizioni",
          "- sollecitazioni di verifica a taglio: descrizioni", "- unit\xE0 di misura e carattere di stampa",
          "- precisione dei domini", "- opzione di verifica a taglio", "- coefficiente del calcestruzzo",
          "- opzioni di visualizzazione dei risultati", "- parametri termici della frontiera",
          "- sezione geometrica 2: nome del materiale, parametri del materiale"})
        EXPECT_NE((boxes[0] + "\n").find(std::string(named) + "\n"), std::string::npos) << named << "\n"
                                                                                        << boxes[0];

    // A reader of the format's layout takes the whole text, the actions with their three values.
    FormatReading reading = ReadByTheFormat(Bytes(QStringLiteral("Pilastro.FdS")));
    EXPECT_EQ(reading.fault, "");
    const std::vector<std::array<double, 3>> actions = {{-1.5e6, 2.5e5 / 3.0, 0.0}, {-7.0e5, 1.0e4, 3.3e4}};
    EXPECT_EQ(reading.actions["\xA7\xA7 PXR_SollecitazioniDiVerifica"], actions);
    const std::vector<std::array<double, 3>> shear = {{-1.0e5, 2.0e4, 1.25e5}};
    EXPECT_EQ(reading.actions["\xA7\xA7 PXR_SollecitazioniDiVerificaATaglio"], shear);
    EXPECT_NE(std::find(reading.heads.begin(), reading.heads.end(), "\xA7\xA7 PXR_DatiAggiuntivi"),
              reading.heads.end());

    // The text opened by a program started anew, with the units it starts with.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    InitUnitDefaults();
    boxes.clear();
    Open(QStringLiteral("Pilastro.FdS"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.FdS"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(DOC().shearKind, 1);
    SaveAs(QStringLiteral("Ritorno.pxr"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Ritorno.pxr"));
    EXPECT_EQ(FieldDifferences(Bytes(QStringLiteral("Pilastro.pxr")), Bytes(QStringLiteral("Ritorno.pxr"))),
              "");
}

INSTANTIATE_TEST_SUITE_P(Locales, FdsRoundTripUnderLocale,
                         ::testing::Values("it_IT.UTF-8", "de_DE.UTF-8", "C"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The export of an installed PXR, whose new projects take the units of its units file
// (centimetres, kilonewtons): a project in those units writes no units and names none in its
// notice, and opens in them; a project in the program's own units (metres, newtons) writes them,
// and opens in them.
TEST_F(FdsRoundTrip, TheUnitsOfANewProjectOfAnInstalledProgramAreNeitherWrittenNorNamed) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(PXR_AUTO_UNITS_FILE), root.filePath("Prog/AutoLoad-PXR.UdM")));
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    ASSERT_EQ(UnitFactor(1100), 0.01);
    ASSERT_EQ(UnitFactor(1400), 1000.0);

    Export(QStringLiteral("Nuovo.FdS"));
    const QByteArray text = Bytes(QStringLiteral("Nuovo.FdS"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("Unita=")) << text.toStdString();
    EXPECT_FALSE(text.contains("Carattere=")) << text.toStdString();
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("unit\xE0 di misura"), std::string::npos) << box;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Nuovo.FdS"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Nuovo.FdS"));
    EXPECT_EQ(UnitFactor(1100), 0.01);
    EXPECT_EQ(UnitFactor(1400), 1000.0);

    // The program's own units, as a units file of them loads them.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    InitUnitDefaults();
    boxes.clear();
    Export(QStringLiteral("Metri.FdS"));
    EXPECT_TRUE(Bytes(QStringLiteral("Metri.FdS")).contains("Unita="))
        << Bytes(QStringLiteral("Metri.FdS")).toStdString();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("- unit\xE0 di misura e carattere di stampa"), std::string::npos) << boxes[0];
    answers.push_back(kIdNo);                                // "Salvare le modifiche a ...?"
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    ASSERT_EQ(UnitFactor(1100), 0.01);
    Open(QStringLiteral("Metri.FdS"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Metri.FdS"));
    EXPECT_EQ(UnitFactor(1100), 1.0);
    EXPECT_EQ(UnitFactor(1400), 1.0);
}

// A text written by the former export (fixed decimals, table columns 12 characters wide) opens with
// "&Apri..." and gives its values.
TEST_F(FdsRoundTrip, AnOldLayoutTextOpens) {
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::TestDataPath("analysis/fds/old-layout.FdS")),
                            root.filePath(QStringLiteral("Vecchio.FdS"))));
    Open(QStringLiteral("Vecchio.FdS"));
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Vecchio.FdS"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_FALSE(logs.empty());
    EXPECT_TRUE(logs[0].text.contains(QStringLiteral("Riscontrati 0 errori nei dati")))
        << logs[0].text.toStdString();
    EXPECT_EQ(std::u16string(DOC().documentName), u"Trave di bordo");
    EXPECT_EQ(DOC().meshSize[0], 0.01);
    EXPECT_EQ(DOC().meshSize[1], 0.015);
    SezGeoRecord section{};
    int32_t present = 0;
    LoadSezGeo(section, 1001, present);
    ASSERT_EQ(section.element.vertexCount, 4);
    const double vertices[4][2] = {{0.0, 0.0}, {0.4, 0.0}, {0.4, 0.6}, {0.0, 0.6}};
    for (int32_t v = 0; v < 4; ++v)
        for (int32_t c = 0; c < 2; ++c) {
            double value = 0.0;
            std::memcpy(&value, &section.element.vertices[v][c], 8);
            EXPECT_EQ(value, vertices[v][c]) << "vertex " << v + 1;
        }
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* actions = GetBoxPacket(size, rows, 4011, b);
    ASSERT_EQ(rows, 2);
    double first[3] = {};
    std::memcpy(first, actions, sizeof first);
    EXPECT_EQ(first[0], -1.5e6);
    EXPECT_EQ(first[1], 8.3333e4);
    EXPECT_EQ(first[2], 0.0);
}

// --- projects that hold values only the data check refuses ---

// A project as "&Apri..." leaves it in the program, and as the user saves it.
class FdsRoundTripOfHeldValues : public FdsRoundTrip {
  protected:
    // The document saved, "Esporta file FdS...", "&Apri..." of the text in a program started
    // anew, and "Salva con nome..." again: the text reads without an error, and the second document
    // holds every field of the first.
    void ExpectTheExportOpensAsTheProject() {
        SaveAs(QStringLiteral("Progetto.pxr"));
        ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Progetto.pxr"));
        Export(QStringLiteral("Progetto.FdS"));
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        InitUnitDefaults();
        boxes.clear();
        Open(QStringLiteral("Progetto.FdS"));
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Progetto.FdS"));
        ASSERT_FALSE(logs.empty());
        EXPECT_TRUE(logs[0].text.contains(QStringLiteral("Riscontrati 0 errori nei dati")))
            << logs[0].text.toStdString();
        SaveAs(QStringLiteral("Ritorno.pxr"));
        ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Ritorno.pxr"));
        EXPECT_EQ(
            FieldDifferences(Bytes(QStringLiteral("Progetto.pxr")), Bytes(QStringLiteral("Ritorno.pxr"))),
            "");
    }
};

// The kept document seeds, each opened with "&Apri..." as the user opens it; the full one has four
// boundary edges of kind 0.
TEST_F(FdsRoundTripOfHeldValues, EveryKeptDocumentSeedComesBackFromItsExport) {
    const QDir seeds(QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document")));
    const QStringList names = seeds.entryList({QStringLiteral("*.pxr")}, QDir::Files, QDir::Name);
    ASSERT_TRUE(names.contains(QStringLiteral("seed-full.pxr")));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        QFile::remove(root.filePath(name));
        ASSERT_TRUE(QFile::copy(seeds.filePath(name), root.filePath(name)));
        Open(name);
        ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - ") + name);
        ExpectTheExportOpensAsTheProject();
    }
}

// The listing of the data check of the section components, read and answered when it appears.
QString ComponentsCheckListing() {
    QString listing;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        listing = dialog->Editor()->toPlainText();
        dialog->EndDialog(IDOK);
    });
    poll.start(10);
    int32_t refused = 0;
    ControlloDati(1, refused);
    return listing;
}

// The tester's document: its four edges of kind 0 come back as they were, and the data check
// names them as it names them in the document.
TEST_F(FdsRoundTripOfHeldValues, BoundaryEdgesOfKindZeroComeBack) {
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(testsupport::TestDataPath("analysis/fuzz/document/seed-full.pxr")),
                    root.filePath(QStringLiteral("seed-full.pxr"))));
    Open(QStringLiteral("seed-full.pxr"));
    int32_t size = 0, edges = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, edges, kBoundaryCode, b);
    ASSERT_NE(data, nullptr);
    const std::vector<uint8_t> held(data, data + size);
    const QString check = ComponentsCheckListing();
    EXPECT_TRUE(check.contains(QStringLiteral("Spigolo 1: codice tipo frontiera errato")))
        << check.toStdString();
    ExpectTheExportOpensAsTheProject();
    data = GetBoxPacket(size, edges, kBoundaryCode, b);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), held);
    EXPECT_EQ(ComponentsCheckListing(), check);
}

// One field of the full project set to a value the masks leave before they are filled, or to one
// out of its range.
struct HeldValue {
    const char* name;
    void (*set)();
};
void PrintTo(const HeldValue& value, std::ostream* out) {
    *out << value.name;
}

SezGeoRecord& Section(int32_t code) {
    int32_t size = 0, a = 0, b = 0;
    return *reinterpret_cast<SezGeoRecord*>(GetBoxPacket(size, a, code, b));
}

// The codes of the four edges of the base section.
void Edges(int32_t first, int32_t second, int32_t third, int32_t fourth) {
    const int32_t codes[4] = {first, second, third, fourth};
    PutBoxPacket(codes, sizeof codes, 4, kBoundaryCode, 0);
}

// As the mask stores a count: the number of vertices follows it, and the outline is drawn anew only
// for a count the generator draws.
void PolygonSides(int32_t sides) {
    SezGeoElement& hole = Section(1003).element;
    std::memcpy(&hole.dimensions[3], &sides, 4);
    int32_t count = 0;
    GetSezGeoNV(hole.dimensions, count, 1008);
    hole.vertexCount = count;
}

void StirrupFlag(int32_t flag) {
    int32_t size = 0, a = 0, b = 0;
    uint8_t* packet = GetBoxPacket(size, a, 4101, b);
    std::memcpy(packet + 120, &flag, 4);
}

void PresentFlag(int32_t code, int32_t flag) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    const std::vector<uint8_t> bytes(data, data + size);
    PutBoxPacket(bytes.data(), size, a, code, flag);
}

const HeldValue kHeldValues[] = {
    {"DomainZero", [] { DOC().domainType = 0; }},
    {"DomainOutOfRange", [] { DOC().domainType = 9; }},
    {"ReferenceSystemZero", [] { DOC().referenceSystem = 0; }},
    {"ConcreteLawZero", [] { DOC().concreteLaw = 0; }},
    {"ConcreteLawOutOfRange", [] { DOC().concreteLaw = 105; }},
    {"StructuralSteelLawZero", [] { DOC().structuralSteelLaw = 0; }},
    {"ReinforcingSteelLawOutOfRange", [] { DOC().reinforcingSteelLaw = 4; }},
    {"TendonLawNegative", [] { DOC().tendonLaw = -504; }},
    {"FireCurveZero", [] { DOC().fireCurve = 0; }},
    {"MaterialZero", [] { Section(1001).materialKind = 0; }},
    {"MaterialOutOfRange", [] { Section(1002).materialKind = 6; }},
    {"MaterialNegative", [] { Section(1003).materialKind = -1; }},
    {"SectionNotPresent", [] { PresentFlag(1001, 0); }},
    {"BarsNotPresent", [] { PresentFlag(2001, 0); }},
    {"TendonsNotPresent", [] { PresentFlag(3001, 0); }},
    {"EdgesOfKindZero", [] { Edges(100, 100, 100, 100); }},
    {"EdgesOfCodeZero", [] { Edges(0, 0, 0, 0); }},
    {"EdgesOutOfRange", [] { Edges(105, 99, 101, -7); }},
    {"PolygonOfZeroSides", [] { PolygonSides(0); }},
    {"PolygonOfTooManySides", [] { PolygonSides(81); }},
    {"PolygonOfNegativeSides", [] { PolygonSides(-6); }},
    {"StirrupFlagOutOfRange", [] { StirrupFlag(2); }},
    {"StirrupFlagNegative", [] { StirrupFlag(-1); }},
};

class FdsRoundTripOfHeldValue : public FdsRoundTripOfHeldValues,
                                public ::testing::WithParamInterface<HeldValue> {};

TEST_P(FdsRoundTripOfHeldValue, TheExportOpensAsTheProject) {
    MakeFullProject();
    GetParam().set();
    // The design strengths of concrete, as every open leaves them.
    UpdateFckSez();
    ExpectTheExportOpensAsTheProject();
}

INSTANTIATE_TEST_SUITE_P(Fields, FdsRoundTripOfHeldValue, ::testing::ValuesIn(kHeldValues),
                         [](const ::testing::TestParamInfo<HeldValue>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

} // namespace fds_round_trip_test
