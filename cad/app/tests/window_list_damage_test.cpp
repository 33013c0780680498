// A document whose stored list of module windows names a window the program cannot open (a module
// the document does not hold, a kind no window shows, a module named twice), opened with File > Apri
// and by a second start given the file: the document opens with the windows it can have and the
// notice of what was left out, and nothing ends the program. Saved again, it opens without a
// notice and with the same windows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QProcess>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cad/app/cad_doc.h"
#include "cad/app/fuzz/document_open_fuzz.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/app/tests/program_process.h"
#include "cad/engine/database/module_record.h"
#include "cad/shell/file_dialog.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/fuzz_inputs.h"

namespace window_list_damage_test {

namespace {

using apptest::RunningApp;

// Where the file's window list holds the entry of kind and code: the offset of its kind word.
qsizetype EntryAt(const QByteArray& file, int32_t kind, int32_t code) {
    const int32_t start = docfiletest::GetI32({file.begin(), file.end()}, 36) - 1;
    char pair[8];
    std::memcpy(pair, &kind, 4);
    std::memcpy(pair + 4, &code, 4);
    return file.indexOf(QByteArray(pair, 8), start);
}

QByteArray WithWord(QByteArray file, qsizetype at, int32_t value) {
    std::memcpy(file.data() + at, &value, 4);
    return file;
}

// The program after saving "Finestre.grc", a document of a drawing "Pianta" and a procedure
// "Calcolo" whose windows are both open; the file's bytes and where its procedure window's entry
// is.
class DamagedWindowList : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(run.started());
        drawing_ = run.OpenModule("Pianta", kModuloDisegno);
        procedure_ = run.OpenModule("Calcolo", kModuloProcedura);
        ASSERT_TRUE(drawing_ && procedure_);
        drawingCode = drawing_->m_nModuleCode;
        procedureCode = procedure_->m_nModuleCode;
        saved = QString::fromStdString(run.folder()) + "/Finestre.grc";
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(saved));
        savedBytes = apptest::FileBytes(saved);
        entry = EntryAt(savedBytes, kModuloProcedura, procedureCode);
        ASSERT_GT(entry, 0);
        ASSERT_GT(EntryAt(savedBytes, kModuloDisegno, drawingCode), 0);
        run.app().OnFileNew();
        run.Idle();
    }

    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (CCADFrame* frame : run.frame().GetModuleFrames())
            titles.push_back(frame->GetWindowText().toStdString());
        return titles;
    }
    void OpenWithMenu(const QString& path) { apptest::OpenWithMenu(run, prompt, path); }

    apptest::FilePromptAnswer prompt;
    RunningApp run;
    docfiletest::MessageObserver messages;
    QString saved;
    QByteArray savedBytes;
    qsizetype entry = 0;
    int32_t drawingCode = 0;
    int32_t procedureCode = 0;

  private:
    CCADFrame* drawing_ = nullptr;
    CCADFrame* procedure_ = nullptr;
};

// One damaged word in the procedure window's entry: its code, or its kind.
struct Damage {
    const char* what;
    int word; // 0: the kind, 1: the code
    int32_t value;
};

std::vector<Damage> Damages(int32_t drawingCode) {
    return {
        {"code 3", 1, 3},
        {"code 2", 1, 2},
        {"code 4", 1, 4},
        {"code 99", 1, 99},
        {"code 0", 1, 0},
        {"code -7", 1, -7},
        {"kind 99", 0, 99},
        {"kind of the global variables", 0, kModuloVariabili},
        {"kind of a block", 0, kModuloBlocco},
        {"the drawing's window again", 0, kModuloDisegno},
        {"code of the drawing", 1, drawingCode},
    };
}

TEST_F(DamagedWindowList, FileApriLeavesTheWindowOutWithTheNoticeAndKeepsTheOthers) {
    const QString path = QString::fromStdString(run.folder()) + "/Danneggiato.grc";
    const std::vector<std::string> drawingOnly{"Modulo Disegno: Pianta"};
    for (const Damage& d : Damages(drawingCode)) {
        // A code that is the procedure's own is no damage.
        if (d.word == 1 && d.value == procedureCode) continue;
        SCOPED_TRACE(d.what);
        const QByteArray bytes = WithWord(savedBytes, entry + 4 * d.word, d.value);
        ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
        testsupport::FatalErrorRecorder fatal;
        const size_t shown = messages.texts().size();
        OpenWithMenu(path);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        const std::vector<std::string> since(messages.texts().begin() + static_cast<long>(shown),
                                             messages.texts().end());
        EXPECT_EQ(since, std::vector<std::string>{apptest::DamagedDocumentNotice(path, "Finestre di moduli tralasciate: 1")});
        ASSERT_NE(run.app().m_pCurrentDoc, nullptr);
        EXPECT_EQ(run.app().m_pCurrentDoc->GetPathName(), path);
        EXPECT_EQ(Titles(), drawingOnly);
        EXPECT_EQ(apptest::FileBytes(path), bytes) << "the file is as it was";
        EXPECT_TRUE(run.frame().isVisible());

        // Saved, closed and opened again: the window list holds what was opened.
        ASSERT_TRUE(run.app().m_pCurrentDoc->DoSave(path));
        run.app().OnFileNew();
        run.Idle();
        const size_t before = messages.texts().size();
        OpenWithMenu(path);
        EXPECT_EQ(messages.texts().size(), before) << messages.texts().back();
        EXPECT_EQ(Titles(), drawingOnly);
        EXPECT_FALSE(run.app().m_pCurrentDoc->IsModified());
        run.app().OnFileNew();
        run.Idle();
    }
    // The file as saved opens both windows without a word.
    const size_t before = messages.texts().size();
    OpenWithMenu(saved);
    EXPECT_EQ(messages.texts().size(), before);
    EXPECT_EQ(Titles().size(), 2u);
}

// A window whose stored place is no place on any screen (its sides at the ends of the range, or
// turned inside out) opens with both windows and no notice, each within the area that shows it
// and no larger than that area or the screen.
TEST_F(DamagedWindowList, AWindowStoredWhereNoScreenReachesOpensInsideTheArea) {
    const QString path = QString::fromStdString(run.folder()) + "/Fuori.grc";
    const qsizetype rect = entry + 8 + 28; // the procedure window's normal rectangle
    const struct Case {
        const char* what;
        int32_t left, top, right, bottom;
    } cases[] = {
        {"the whole range", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {"a billion pixels wide", 0, 0, 1 << 30, 1 << 30},
        {"far to the right and below", 1 << 30, 1 << 30, (1 << 30) + 300, (1 << 30) + 200},
        {"inside out", 400, 300, -400, -300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown as a window of its own, not maximised (show command 1).
        QByteArray bytes = WithWord(savedBytes, entry + 8 + 8, 1);
        for (const auto& [offset, value] :
             {std::pair{0, c.left}, std::pair{4, c.top}, std::pair{8, c.right}, std::pair{12, c.bottom}})
            bytes = WithWord(bytes, rect + offset, value);
        ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
        testsupport::FatalErrorRecorder fatal;
        const size_t shown = messages.texts().size();
        OpenWithMenu(path);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(messages.texts().size(), shown);
        EXPECT_EQ(Titles().size(), 2u);
        const QRect area = run.frame().MDIClient()->viewport()->rect();
        const QSize room = area.size().expandedTo(QGuiApplication::primaryScreen()->size());
        for (CCADFrame* frame : run.frame().GetModuleFrames()) {
            const QRect placed = frame->geometry();
            const std::string title = frame->GetWindowText().toStdString();
            EXPECT_LE(placed.width(), room.width()) << title;
            EXPECT_LE(placed.height(), room.height()) << title;
            EXPECT_TRUE(placed.intersects(QRect(QPoint(0, 0), room))) << title;
        }
        run.app().OnFileNew();
        run.Idle();
    }
}

// A second start given the damaged file opens it the same way and ends as a program ends.
TEST_F(DamagedWindowList, ASecondStartGivenTheFileOpensItWithTheNotice) {
    const QString path = QString::fromStdString(run.folder()) + "/Danneggiato.grc";
    const QByteArray bytes = WithWord(savedBytes, entry + 4, procedureCode == 3 ? 4 : 3);
    ASSERT_TRUE(apptest::WriteFileBytes(path, bytes));
    QString output;
    ASSERT_NO_FATAL_FAILURE(apptest::SecondStartOpensDamaged(QString::fromStdString(run.folder()), path,
                                                             "Finestre di moduli tralasciate: 1", output));
    EXPECT_EQ(apptest::FileBytes(path), bytes);
}

// The inputs kept from the fuzzer of File > Apri (among them a document whose procedure window
// names a module code the document does not hold) open in the running program and close again
// without a fatal error; the sound one opens its two windows.
TEST(DocumentOpenFuzz, KeptInputsOpenWithTheirWindowsOrAreRefusedWithoutTheFatalPath) {
    RunningApp run;
    ASSERT_TRUE(run.started());
    const QString path = QString::fromStdString(run.folder()) + "/Documento.grc";
    testsupport::FatalErrorRecorder fatal;
    for (const testsupport::FuzzInput& input : testsupport::FuzzInputs("app/document-open")) {
        SCOPED_TRACE(input.name);
        openfuzz::OpenAnyDocument(run.app(), path, input.bytes.data(), input.bytes.size());
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        fatal.clear();
    }
    const std::vector<testsupport::FuzzInput> inputs = testsupport::FuzzInputs("app/document-open");
    const auto sound = std::find_if(inputs.begin(), inputs.end(), [](const testsupport::FuzzInput& i) {
        return i.name == "windows_drawing_and_procedure.grc";
    });
    ASSERT_NE(sound, inputs.end());
    ASSERT_TRUE(apptest::WriteFileBytes(path, QByteArray(reinterpret_cast<const char*>(sound->bytes.data()),
                                                         static_cast<qsizetype>(sound->bytes.size()))));
    docfiletest::MessageObserver messages;
    ASSERT_NE(run.app().OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(run.frame().GetModuleFrames().size(), 2u);
}

} // namespace

} // namespace window_list_damage_test
