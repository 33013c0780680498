// A project whose file was damaged opens with its damaged values told, as the data check of its
// masks tells them, and an intact one opens without a word.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstring>
#include <memory>

#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"

namespace opened_values_test {

namespace {

class OpenedValues : public pxrtest::PxrFileCommandTest {
  protected:
    // "&Apri..." of file; a list window that appears meanwhile is read into lists and closed.
    void Open(const QString& file) {
        lists.clear();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            lists.push_back({dialog->windowTitle(), dialog->Editor()->toPlainText()});
            dialog->EndDialog(IDOK);
        });
        poll.start(10);
        Command(57601, file);
    }

    std::vector<Shown> lists;
};

TEST_F(OpenedValues, ADensityTableZeroedInTheFileIsToldWhenTheProjectOpens) {
    // A concrete section with its thermal tables, and a second one whose tables are not filled in
    // yet (left to the analysis's check).
    auto section = std::make_unique<SezGeoRecord>();
    section->materialKind = 1;
    section->element.shapeType = 1001;
    section->element.vertexCount = 4;
    const double square[4][2] = {{0.0, 0.0}, {0.3, 0.0}, {0.3, 0.3}, {0.0, 0.3}};
    std::memcpy(section->element.vertices, square, sizeof square);
    DefaultConcreteThermalTables(*section);
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, 1);
    auto empty = std::make_unique<SezGeoRecord>();
    empty->materialKind = 1;
    empty->element.shapeType = 1002;
    PutBoxPacket(empty.get(), sizeof *empty, 0, 1002, 1);
    const int32_t edges[4] = {101, 102, 103, 102};
    PutBoxPacket(edges, sizeof edges, 4, kBoundaryCode, 0);
    Command(57604, QStringLiteral("Pilastro.pxr")); // "Sa&lva con nome..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));

    // The file damaged in its middle: the density table, temperatures and values, zeroed.
    QFile intact(root.filePath(QStringLiteral("Pilastro.pxr")));
    ASSERT_TRUE(intact.open(QIODevice::ReadOnly));
    QByteArray bytes = intact.readAll();
    intact.close();
    const QByteArray density(reinterpret_cast<const char*>(&section->tables[2]), sizeof(TemperatureTable));
    const qsizetype at = bytes.indexOf(density);
    ASSERT_GE(at, 0);
    bytes.replace(at, density.size(), QByteArray(density.size(), '\0'));
    QFile damaged(root.filePath(QStringLiteral("Rotto.pxr")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Rotto.pxr"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Rotto.pxr"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].title, QStringLiteral("CONTROLLO DATI"));
    EXPECT_TRUE(
        lists[0].text.contains(QStringLiteral("Temperatura di partenza inferiore allo zero assoluto")))
        << lists[0].text.toStdString();
    EXPECT_TRUE(
        lists[0].text.contains(QString::fromUtf8("Materiale 1: densità di massa, valore negativo o nullo")))
        << lists[0].text.toStdString();
    EXPECT_FALSE(lists[0].text.contains(QStringLiteral("Materiale 2"))) << lists[0].text.toStdString();

    // The intact file opens without a word.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Pilastro.pxr"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));
    EXPECT_TRUE(lists.empty()) << lists.front().text.toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace

} // namespace opened_values_test
