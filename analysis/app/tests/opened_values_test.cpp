// A project whose file was damaged opens with its damaged values told, as the data check of its
// masks tells them, however it is opened (File > Apri, the recent files, or named on the command
// line of a program of its own as a file manager starts it), and an intact one opens without a word.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>

#include "analysis/engine/masks/material_tables.h"
#include "analysis/engine/store/boundary.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"
#include "document_probe_process.h"

namespace opened_values_test {

namespace {

class OpenedValues : public pxrtest::PxrFileCommandTest {
  protected:
    // "&Apri..." of file; a list window that appears meanwhile is read into lists and closed.
    void Open(const QString& file) {
        ReadListsWhile([&] { Command(57601, file); });
    }
    // Runs act; a list window that appears meanwhile is read into lists and closed.
    void ReadListsWhile(const std::function<void()>& act) {
        lists.clear();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            lists.push_back({dialog->windowTitle(), dialog->Editor()->toPlainText()});
            dialog->EndDialog(IDOK);
        });
        poll.start(10);
        act();
    }

    std::vector<Shown> lists;
};

// The file's bytes with the doubles of table's value column (rows first to last, 1-based), or of
// the whole table when values is false, set to zero; empty when the table is not found.
QByteArray Zeroed(const QByteArray& bytes, const TemperatureTable& table, bool values, int first, int last) {
    const QByteArray whole(reinterpret_cast<const char*>(&table), sizeof table);
    const qsizetype at = bytes.indexOf(whole);
    if (at < 0) return QByteArray();
    QByteArray damaged = bytes;
    if (!values) return damaged.replace(at, whole.size(), QByteArray(whole.size(), '\0'));
    const qsizetype valuesAt = at + static_cast<qsizetype>(offsetof(TemperatureTable, value));
    const qsizetype from = valuesAt + (first - 1) * static_cast<qsizetype>(sizeof(double));
    const qsizetype count = (last - first + 1) * static_cast<qsizetype>(sizeof(double));
    return damaged.replace(from, count, QByteArray(count, '\0'));
}

// The project saved in the test's folder as saved, read back whole.
QByteArray SavedBytes(const QTemporaryDir& root, const char* name) {
    QFile file(root.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes as a project of the test's folder; false when it cannot.
bool WriteProject(const QTemporaryDir& root, const char* name, const QByteArray& bytes) {
    QFile file(root.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 300 mm square concrete section with its thermal tables (and its static ones when asked) as
// AUTO SET DATI fills them, stored as section 1001 of the project; the section as stored.
std::unique_ptr<SezGeoRecord> PutSquareColumn(bool staticTables) {
    auto section = std::make_unique<SezGeoRecord>();
    section->materialKind = 1;
    section->element.shapeType = 1001;
    section->element.vertexCount = 4;
    const double square[4][2] = {{0.0, 0.0}, {0.3, 0.0}, {0.3, 0.3}, {0.0, 0.3}};
    std::memcpy(section->element.vertices, square, sizeof square);
    DefaultConcreteThermalTables(*section);
    if (staticTables) DefaultConcreteStaticTables(*section, 1, 0);
    PutBoxPacket(section.get(), sizeof *section, 0, 1001, 1);
    return section;
}

// The four edges of the section's boundary, stored.
void PutEdges() {
    const int32_t edges[4] = {101, 102, 103, 102};
    PutBoxPacket(edges, sizeof edges, 4, kBoundaryCode, 0);
}

TEST_F(OpenedValues, ADensityTableZeroedInTheFileIsToldWhenTheProjectOpens) {
    // A concrete section with its thermal tables, and a second one whose tables are not filled in
    // yet (left to the analysis's check).
    const auto section = PutSquareColumn(false);
    auto empty = std::make_unique<SezGeoRecord>();
    empty->materialKind = 1;
    empty->element.shapeType = 1002;
    PutBoxPacket(empty.get(), sizeof *empty, 0, 1002, 1);
    PutEdges();
    Command(57604, QStringLiteral("Pilastro.pxr")); // "Sa&lva con nome..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));

    // The file damaged in its middle: the density table, temperatures and values, zeroed.
    const QByteArray damaged = Zeroed(SavedBytes(root, "Pilastro.pxr"), section->tables[2], false, 0, 0);
    ASSERT_FALSE(damaged.isEmpty()) << "the density table is in the file";
    ASSERT_TRUE(WriteProject(root, "Rotto.pxr", damaged));

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
    Open(QStringLiteral("Rotto.pxr"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Rotto.pxr"));
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].title, QStringLiteral("CONTROLLO DATI"));
    EXPECT_TRUE(lists[0].text.contains(QString::fromUtf8(
        "Materiale 1: densità di massa, temperatura di partenza inferiore allo zero assoluto")))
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

TEST_F(OpenedValues, ADamagedTableIsToldHoweverTheProjectIsOpenedAndEachLineNamesItsRow) {
    const auto section = PutSquareColumn(true);
    PutEdges();
    Command(57604, QStringLiteral("Pilastro.pxr")); // "Sa&lva con nome..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Pilastro.pxr"));
    const QByteArray bytes = SavedBytes(root, "Pilastro.pxr");

    struct Case {
        const char* file;
        int table;   // in SezGeoRecord::tables
        bool values; // only the value column of rows first-last, else the whole table
        int first, last;
        QStringList lines; // each shown once
        QStringList absent;
    };
    const Case cases[] = {
        {"Densita.pxr",
         2,
         false,
         1,
         13,
         {QString::fromUtf8(
              "Materiale 1: densità di massa, temperatura di partenza inferiore allo zero assoluto"),
          QString::fromUtf8("Riga 1: Materiale 1: densità di massa, valore negativo o nullo"),
          QString::fromUtf8("Riga 13: Materiale 1: densità di massa, valore negativo o nullo")},
         {QStringLiteral("calore specifico")}},
        {"Calore.pxr",
         1,
         false,
         1,
         13,
         {QStringLiteral("Riga 1: Materiale 1: calore specifico, valore negativo o nullo"),
          QStringLiteral("Riga 7: Materiale 1: calore specifico, valore negativo o nullo")},
         {QString::fromUtf8("densità")}},
        // fc(T)/fck zeroed from 100 to 500 °C: rows 2-6.
        {"Resistenza.pxr",
         4,
         true,
         2,
         6,
         {QStringLiteral("Riga 2: Rapporto fk(T)/fk negativo o nullo"),
          QStringLiteral("Riga 4: Rapporto fk(T)/fk negativo o nullo"),
          QStringLiteral("Riga 6: Rapporto fk(T)/fk negativo o nullo")},
         {QStringLiteral("Riga 1: Rapporto"), QStringLiteral("Riga 7: Rapporto"),
          QStringLiteral("Temperatura di partenza")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray damaged = Zeroed(bytes, section->tables[c.table], c.values, c.first, c.last);
        ASSERT_FALSE(damaged.isEmpty());
        const QString name = QString::fromLatin1(c.file);
        ASSERT_TRUE(WriteProject(root, c.file, damaged));
        const auto told = [&c](const QString& text) {
            for (const QString& line : c.lines)
                EXPECT_EQ(text.count(line), 1) << line.toStdString() << "\n" << text.toStdString();
            for (const QString& line : c.absent)
                EXPECT_FALSE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        };

        // File > Apri.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        Open(name);
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - ") + name);
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].title, QStringLiteral("CONTROLLO DATI"));
        told(lists[0].text);

        // From the recent files, where the open put it first.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        QAction* recent = pxrtest::RecentItem(frame, 1);
        ASSERT_NE(recent, nullptr);
        ASSERT_TRUE(recent->text().endsWith(name));
        ReadListsWhile([recent] { recent->trigger(); });
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - ") + name);
        ASSERT_EQ(lists.size(), 1u);
        told(lists[0].text);

        // Named on the command line of a program of its own, once this one has let it go.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        pxrtest::Probe started(root.filePath(QStringLiteral("avvio")), root.filePath(name));
        ASSERT_TRUE(started.EndsNormally()) << started.Output().toStdString();
        EXPECT_TRUE(started.Output().contains(QStringLiteral("window 1 PXR - ") + name))
            << started.Output().toStdString();
        const QStringList shown = started.Lists();
        ASSERT_EQ(shown.size(), 1) << started.Output().toStdString();
        EXPECT_TRUE(shown[0].startsWith(QStringLiteral("[CONTROLLO DATI] "))) << shown[0].toStdString();
        told(shown[0]);
    }
}

// The lists a project brings up as it opens are read, not edited: typing into one changes
// nothing, and Return closes it as its OK does.
TEST_F(OpenedValues, ListsShownAtOpeningTakeNoTypingAndCloseOnReturn) {
    const auto section = PutSquareColumn(false);
    PutEdges();
    Command(21181, QStringLiteral("Pilastro.FdS")); // "Esporta file FdS..."
    Command(57604, QStringLiteral("Pilastro.pxr")); // "Sa&lva con nome..."
    const QByteArray damaged = Zeroed(SavedBytes(root, "Pilastro.pxr"), section->tables[2], false, 0, 0);
    ASSERT_FALSE(damaged.isEmpty()) << "the density table is in the file";
    ASSERT_TRUE(WriteProject(root, "Rotto.pxr", damaged));

    struct Case {
        const char* file;
        QString title;
    };
    const Case cases[] = {
        {"Rotto.pxr", QStringLiteral("CONTROLLO DATI")},
        {"Pilastro.FdS", QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        QString title, before, typed;
        bool closedByReturn = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !title.isEmpty()) return;
            title = dialog->windowTitle();
            QPlainTextEdit* editor = dialog->Editor();
            before = editor->toPlainText();
            QTest::keyClicks(editor, QStringLiteral("xyz"));
            typed = editor->toPlainText();
            QTest::keyClick(editor, Qt::Key_Return);
            closedByReturn = !dialog->isVisible();
            if (!closedByReturn) dialog->EndDialog(IDOK);
        });
        user.start(10);
        Command(57601, QString::fromLatin1(c.file)); // "&Apri..."
        user.stop();
        EXPECT_EQ(title, c.title);
        EXPECT_FALSE(before.isEmpty());
        EXPECT_EQ(typed.toStdString(), before.toStdString());
        EXPECT_TRUE(closedByReturn);
    }
}

} // namespace

} // namespace opened_values_test
