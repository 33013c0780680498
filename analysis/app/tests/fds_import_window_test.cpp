// FdS exchange texts reaching the project as a user brings them in: merged from the data menu's
// "Importa file FdS" and opened from "&Apri...", with the reading log in its window.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "app_fixture.h"
#include "platform/ui/status_bar.h"

namespace fds_import_window_test {

namespace {

using pxrtest::DataItem;
using pxrtest::PxrAppTest;

class FdsImportWindow : public PxrAppTest {
  protected:
    // Starts the program; its file dialogs choose path from then on.
    void StartChoosingPath() {
        Start();
        path = root.filePath(QStringLiteral("Trave.FdS"));
        previous_ =
            pxr::shell::SetFileDialogHook([this](const pxr::shell::FileDialogRequest& r, std::string& p) {
                dialogTitles.push_back(QString::fromStdString(r.title));
                dialogFilters.push_back(r.filter);
                p = path.toStdString();
                return true;
            });
    }
    void TearDown() override {
        pxr::shell::SetFileDialogHook(previous_);
        PxrAppTest::TearDown();
    }

    // One section of 0.4 x 0.6 m with its boundary, into the project.
    static void PutSection() {
        SezGeoRecord section{};
        section.materialKind = 1;
        section.element.shapeType = 1001;
        section.element.vertexCount = 4;
        const double vertices[8] = {0, 0, 0.4, 0, 0.4, 0.6, 0, 0.6};
        std::memcpy(section.element.vertices, vertices, sizeof vertices);
        PutBoxPacket(&section, sizeof section, 0, 1001, 1);
        const int32_t edges[4] = {101, 102, 103, 102};
        PutBoxPacket(edges, sizeof edges, 4, 4001, 0);
    }
    // Writes a project of one named section as an exchange text from "Esporta file FdS...", then
    // starts a new project.
    void ExportProject() {
        const char16_t name[] = u"Trave di bordo";
        std::memcpy(DOC().documentName, name, sizeof name);
        PutSection();
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(21181, 0), 0); // "Esporta file FdS..."
        ASSERT_TRUE(QFile::exists(path));
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"
        ASSERT_EQ(DOC().documentName[0], u'\0');
    }

    // Answers the reading log's window, keeping its title and text, when it appears.
    void ReadLogWhenShown() {
        auto* poll = new QTimer(frame);
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            auto* dialog = dynamic_cast<pxr::app::CErrorMessageDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll->stop();
            poll->deleteLater();
            logTitle = dialog->windowTitle();
            logText = dialog->Editor()->toPlainText();
            dialog->EndDialog(IDOK);
        });
        poll->start(10);
    }

    // The lines of the exchange text "Esporta file FdS..." writes to path.
    void ExportLines(QList<QByteArray>& lines) {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(21181, 0), 0); // "Esporta file FdS..."
        QFile exported(path);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        lines = exported.readAll().split('\n');
        exported.close();
    }
    // The lines written to name in the test folder with the line at replaced (its line end kept),
    // and that file opened with "&Apri...".
    void OpenWithLine(const QList<QByteArray>& lines, qsizetype at, const QByteArray& line, const QString& name) {
        QList<QByteArray> damaged = lines;
        damaged[at] = line + (lines[at].endsWith('\r') ? "\r" : "");
        path = root.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged.join('\n'));
        file.close();
        boxes.clear();
        ReadLogWhenShown();
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
    }
    // The box that refuses the file at path for its row.
    std::string RowRefused(int row, const std::string& message) const {
        return path.toStdString() + "\nRigo " + std::to_string(row) + message +
               "\nSono stati riscontrati errori nel file dati";
    }

    QString path;
    QStringList dialogTitles;
    std::vector<std::vector<std::string>> dialogFilters;
    QString logTitle;
    QString logText;

  private:
    pxr::shell::FileDialogHook previous_;
};

TEST_F(FdsImportWindow, TheDataMenuMergesAnExchangeTextAndShowsItsLog) {
    StartChoosingPath();
    ExportProject();
    QAction* item = DataItem(frame, QStringLiteral("Importa file FdS"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    ReadLogWhenShown();
    item->trigger();

    EXPECT_EQ(dialogTitles.back(), QStringLiteral("IMPORTA DATI FILE DI SCAMBIO"));
    EXPECT_EQ(logTitle, QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO"));
    EXPECT_TRUE(logText.contains(QStringLiteral("SEZIONE GEOMETRICA"))) << logText.toStdString();
    EXPECT_TRUE(logText.contains(QStringLiteral("Riscontrati 0 errori nei dati"))) << logText.toStdString();
    EXPECT_EQ(std::u16string(DOC().documentName), u"Trave di bordo");
    int32_t size = 0, a = 0, b = 0;
    EXPECT_NE(GetBoxPacket(size, a, 1001, b), nullptr);
    EXPECT_EQ(DOC().savedFlag, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FdsImportWindow, OpeningAnExchangeTextMakesItTheProjectToSaveUnderANewName) {
    StartChoosingPath();
    ExportProject();
    ReadLogWhenShown();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."

    ASSERT_FALSE(dialogFilters.empty());
    const std::vector<std::string>& filter = dialogFilters.back();
    EXPECT_NE(std::find(filter.begin(), filter.end(), "File di scambio (*.FdS)"), filter.end());
    EXPECT_EQ(logTitle, QStringLiteral("CARICAMENTO DATI DAL FILE DI SCAMBIO"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Trave.FdS"));
    EXPECT_EQ(std::u16string(DOC().documentName), u"Trave di bordo");
    int32_t size = 0, a = 0, b = 0;
    EXPECT_NE(GetBoxPacket(size, a, 4001, b), nullptr);
    // The imported project is new to the document file: the engine asks for it to be saved.
    EXPECT_EQ(DOC().savedFlag, 0);
    EXPECT_TRUE(boxes.empty());
}

// A project opened from an exchange text has no document file yet: Ctrl+S, and Sì to the question
// when the window closes, save it as a document under the name the user gives in "Salva con nome"
// (proposed beside the text, with the document's extension), never over the text; the user may
// always leave without saving.
struct LeaveCase {
    const char* name;
    bool ctrlS;     // Ctrl+S first, then the window is closed; else only closed
    int32_t answer; // to "Salvare le modifiche a Trave.FdS?" when the window closes
    bool chooses;   // the user gives a name in the save dialog (else cancels it)
    bool saved;     // Trave.pxr holds the project afterwards
    bool closed;    // the window closed
};

void PrintTo(const LeaveCase& entry, std::ostream* out) {
    *out << entry.name;
}

class FdsProjectSave : public FdsImportWindow, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(FdsProjectSave, SavesAsADocumentUnderTheNameTheUserGivesAndLetsTheUserLeave) {
    const LeaveCase& entry = GetParam();
    StartChoosingPath();
    ExportProject();
    ReadLogWhenShown();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - Trave.FdS"));
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray exchange = text.readAll();
    text.close();
    const QString document = root.filePath(QStringLiteral("Trave.pxr"));

    std::vector<pxr::shell::FileDialogRequest> asked;
    pxr::shell::SetFileDialogHook([&](const pxr::shell::FileDialogRequest& request, std::string& chosen) {
        asked.push_back(request);
        chosen = document.toStdString();
        return entry.chooses;
    });
    size_t dialogs = 0;
    if (entry.ctrlS) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        ++dialogs;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Trave.pxr"));
    }
    answers.push_back(entry.answer);
    EXPECT_EQ(frame->close(), entry.closed);
    const std::vector<std::string> question{"Salvare le modifiche a Trave.FdS?"};
    EXPECT_EQ(boxes, entry.ctrlS ? std::vector<std::string>{} : question);
    if (!entry.ctrlS && entry.answer == kIdYes) ++dialogs;

    ASSERT_EQ(asked.size(), dialogs);
    for (const pxr::shell::FileDialogRequest& request : asked) {
        EXPECT_EQ(request.kind, 2);
        EXPECT_EQ(request.title, "Salva con nome");
        EXPECT_EQ(QString::fromStdString(request.proposed), document);
    }
    text.open(QIODevice::ReadOnly);
    EXPECT_EQ(text.readAll(), exchange) << "the exchange text was written over";
    ASSERT_EQ(QFile::exists(document), entry.saved);
    if (entry.saved) {
        // The document opens again and holds the project.
        boxes.clear();
        ASSERT_NE(app.OpenDocumentFile(document), nullptr);
        EXPECT_EQ(std::u16string(DOC().documentName), u"Trave di bordo");
        int32_t size = 0, a = 0, b = 0;
        EXPECT_NE(GetBoxPacket(size, a, 1001, b), nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, FdsProjectSave,
                         ::testing::Values(LeaveCase{"CtrlS", true, kIdOk, true, true, true},
                                           LeaveCase{"CloseYes", false, kIdYes, true, true, true},
                                           LeaveCase{"CloseYesDialogCancelled", false, kIdYes, false, false,
                                                     false},
                                           LeaveCase{"CloseNo", false, kIdNo, true, false, true},
                                           LeaveCase{"CloseCancel", false, kIdCancel, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// File > Apri of a file that cannot be read, with a changed project open: one box names the file
// (and for an exchange text the line and the reason), and the open project stays as it was: its
// name in the title, its data and its unsaved change.
TEST_F(FdsImportWindow, AFileThatCannotBeReadLeavesTheOpenProjectAsItWas) {
    StartChoosingPath();
    PutSection();
    DOC().meshSize[0] = DOC().meshSize[1] = 0.01;
    const QString project = root.filePath(QStringLiteral("col.pxr"));
    path = project;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57604, 0), 0); // "Sa&lva con nome..."
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("PXR - col.pxr"));

    // An exchange text of the project whose dx has a decimal comma.
    const QString text = root.filePath(QStringLiteral("rotto.FdS"));
    path = text;
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(21181, 0), 0); // "Esporta file FdS..."
    QFile exported(text);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    QByteArray bytes = exported.readAll();
    exported.close();
    const QByteArray dx = "0.01 !!! dx mesh";
    ASSERT_TRUE(bytes.contains(dx));
    const int row = bytes.left(bytes.indexOf(dx)).count('\n') + 1;
    // The same text with a dx beyond the reals a project keeps.
    const QString beyond = root.filePath(QStringLiteral("oltre.FdS"));
    QFile large(beyond);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(QByteArray(bytes).replace(dx, "1.0000E+400 !!! dx mesh"));
    large.close();
    bytes.replace(dx, "0,015 !!! dx mesh");
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly | QIODevice::Truncate));
    exported.write(bytes);
    exported.close();
    // The project's document cut in half.
    const QString cut = root.filePath(QStringLiteral("rotto.pxr"));
    QFile whole(project);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray document = whole.readAll();
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(document.left(document.size() / 2));
    half.close();

    // The project changed since it was saved, as a mask changes it.
    DOC().meshSize[0] = 0.02;
    DOC().savedFlag = 0;
    const std::string question = "Salvare le modifiche a col.pxr?";
    struct Case {
        QString file;
        std::string box;
    };
    const Case cases[] = {
        {text, text.toStdString() + "\nRigo " + std::to_string(row) +
                   ": valore reale errato\nSono stati riscontrati errori nel file dati"},
        {cut, cut.toStdString() + "\nFile incompatibile."},
        {beyond, beyond.toStdString() + "\nRigo " + std::to_string(row) +
                     ": valore reale oltre i limiti (da -1E+300 a 1E+300)\nSono stati riscontrati errori nel "
                     "file dati"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        boxes.clear();
        answers = {kIdNo};
        path = c.file;
        ReadLogWhenShown();
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(57601, 0), 0); // "&Apri..."
        EXPECT_EQ(boxes, (std::vector<std::string>{question, c.box}));
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - col.pxr"));
        EXPECT_DOUBLE_EQ(DOC().meshSize[0], 0.02);
        EXPECT_EQ(DOC().savedFlag, 0);
        int32_t size = 0, a = 0, b = 0;
        EXPECT_NE(GetBoxPacket(size, a, 1001, b), nullptr);
        EXPECT_NE(GetBoxPacket(size, a, 4001, b), nullptr);
    }
    // Still the changed col.pxr: leaving asks about it.
    boxes.clear();
    answers = {kIdNo};
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(boxes, std::vector<std::string>{question});
}

// A vertex of the base section that cannot be read is refused once, at its row, with the reason:
// a value that is not a number is named so, and no line about the vertex count follows.
TEST_F(FdsImportWindow, ARefusedVertexIsToldOnceAtItsRowWithItsReason) {
    StartChoosingPath();
    PutSection();
    QList<QByteArray> lines;
    ASSERT_NO_FATAL_FAILURE(ExportLines(lines));
    qsizetype shape = -1;
    for (qsizetype i = 0; i < lines.size() && shape < 0; ++i)
        if (lines[i].startsWith("SezioneGeometricaGenerica")) shape = i;
    ASSERT_GE(shape, 0);
    // The widths line, a heading line, then the first vertex.
    QList<int> widths;
    for (const QByteArray& width : lines[shape + 1].split('!').front().trimmed().split(','))
        widths << width.trimmed().toInt();
    ASSERT_EQ(widths.size(), 3);
    const qsizetype first = shape + 3;
    const int row = static_cast<int>(first) + 1;
    answers = {kIdNo};
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"

    struct Case {
        const char* x;
        std::string message;
    };
    const std::string notANumber = ": colonna 2, valore non numerico (NaN o infinito)";
    const Case cases[] = {
        {"abc", ": errore alla colonna 2"},
        {"nan", notANumber},
        {"INF", notANumber},
        {"-Infinity", notANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const QByteArray vertex = QByteArray("1").rightJustified(widths[0]) +
                                  QByteArray(c.x).rightJustified(widths[1]) +
                                  QByteArray("0.0").rightJustified(widths[2]);
        ASSERT_NO_FATAL_FAILURE(OpenWithLine(lines, first, vertex, QStringLiteral("Vertice.FdS")));
        EXPECT_EQ(boxes, std::vector<std::string>{RowRefused(row, c.message)});
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Senza nome"));
    }
}

// A verification action that cannot be read is refused at its row with its column and reason, as
// a vertex of a table row is.
TEST_F(FdsImportWindow, ARefusedActionIsToldAtItsRowWithItsColumnAndReason) {
    StartChoosingPath();
    PutSection();
    const double actions[2][19] = {{-1500.25, 83.5, 0.0}, {12345.5, -7.25, 3.0}};
    PutBoxPacket(actions, sizeof actions, 2, 4011, 0);
    QList<QByteArray> lines;
    ASSERT_NO_FATAL_FAILURE(ExportLines(lines));
    qsizetype second = -1;
    for (qsizetype i = 0; i < lines.size() && second < 0; ++i)
        if (lines[i].startsWith("12345.5,-7.25,3")) second = i;
    ASSERT_GE(second, 0);
    const int row = static_cast<int>(second) + 1;
    answers = {kIdNo};
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(57600, 0), 0); // "&Nuovo"

    struct Case {
        const char* line;
        std::string message;
    };
    const Case cases[] = {
        {"nan,-7.25,3", ": colonna 1, valore non numerico (NaN o infinito)"},
        {"12345.5,INF,3", ": colonna 2, valore non numerico (NaN o infinito)"},
        {"12345.5,-7.25,-Infinity", ": colonna 3, valore non numerico (NaN o infinito)"},
        {"12345.5,abc,3", ": errore alla colonna 2"},
        {"12345.5,-7.25,1E+301", ": colonna 3, valore reale oltre i limiti (da -1E+300 a 1E+300)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NO_FATAL_FAILURE(OpenWithLine(lines, second, c.line, QStringLiteral("Azioni.FdS")));
        EXPECT_EQ(boxes, std::vector<std::string>{RowRefused(row, c.message)});
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("PXR - Senza nome"));
    }
}

TEST_F(FdsImportWindow, PointingAtTheMergeItemShowsItsPrompt) {
    StartChoosingPath();
    QAction* item = DataItem(frame, QStringLiteral("Importa file FdS"));
    ASSERT_NE(item, nullptr);
    item->hover();
    EXPECT_EQ(frame->StatusBar()->GetPaneText(0), "READ FDS (MERGE)");
}

} // namespace

} // namespace fds_import_window_test
