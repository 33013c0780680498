// The print-text editor and the message-list window as a user meets them: the text they show,
// what OK and Cancel leave in the file, the window size they remember, and the print font size.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "analysis/app/tests/app_fixture.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/engine/store/project_record.h"
#include "platform/gdi/font_records.h"

namespace text_dialogs_test {

namespace {

using pxr::app::CEditTextDlg;
using pxr::app::CErrorMessageDlg;

// Heights come in tenths of a point, so the pixels are tenths * dpi / 720: 120 at 96 gives 16, and
// 100 at 96 gives 13.33, rounded to 13. The case 45 at 8 is exactly 0.5 and must give -1, so a
// half rounds away from zero.
TEST(PrintFontPixelHeight, IsTheNegativeRoundedMultiplyDivideByTheScreenResolution) {
    struct Case {
        int32_t tenths, dpi, pixels;
    };
    for (const Case& c : {Case{120, 96, -16}, Case{100, 96, -13}, Case{90, 96, -12}, Case{80, 120, -13},
                          Case{45, 8, -1}, Case{0, 96, 0}}) {
        EXPECT_EQ(pxr::app::PrintFontPixelHeight(c.tenths, c.dpi), c.pixels) << c.tenths << " at " << c.dpi;
    }
}

// Each test runs with the program started and a path in the fixture's temporary root. The path is
// only a name until WriteFile creates the file.
class TextDialogsTest : public pxrtest::PxrAppTest {
  protected:
    void SetUp() override {
        PxrAppTest::SetUp();
        Start();
        path = root.filePath(QStringLiteral("part.txt"));
    }

    // Opened without QIODevice::Text, so line ends reach the disk exactly as the test spells them.
    void WriteFile(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The raw bytes, so a changed line end shows up too. The marker keeps a file that can't be
    // opened apart from an empty one.
    QByteArray FileBytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs the dialog modally; act gets it once it is up and must close it.
    template <class Dialog> int Run(Dialog& dialog, std::function<void(Dialog&)> act) {
        // DoModal blocks until the dialog closes, so the call is queued first and the dialog's own
        // event loop runs it. That blocking also keeps act, captured by reference, alive while it
        // is used.
        QTimer::singleShot(0, &dialog, [&] { act(dialog); });
        return dialog.DoModal();
    }

    static QPlainTextEdit* EditorOf(QWidget& dialog) {
        return dialog.findChild<QPlainTextEdit*>(QStringLiteral("editor"));
    }
    static void Click(CDialog& dialog, int id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
    }

    QString path;
};

// The editor shows CRLF as a single line feed and OK turns it back into CRLF. The typed last line
// has no line end and gets none in the file.
TEST_F(TextDialogsTest, EditorShowsThePlainTextAndOkWritesTheEditsBack) {
    WriteFile("Riga 1\r\nRiga 2\r\n");
    CEditTextDlg dialog;
    dialog.m_strPath = path;
    dialog.m_strTitle = "Parte 1";
    QString shown;
    const int result = Run<CEditTextDlg>(dialog, [&](CEditTextDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Parte 1");
        shown = EditorOf(d)->toPlainText();
        EditorOf(d)->moveCursor(QTextCursor::End);
        QTest::keyClicks(EditorOf(d), "Riga 3");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, "Riga 1\nRiga 2\n");
    EXPECT_EQ(FileBytes(), "Riga 1\r\nRiga 2\r\nRiga 3");
}

TEST_F(TextDialogsTest, EditorTakesThePrintFontAtScreenResolution) {
    WriteFile("x");
    CEditTextDlg dialog;
    dialog.m_strPath = path;
    LOGFONTA record{};
    int32_t code = pxr::app::kValuePrintFont;
    GetValueGV(&record, code);
    int pixels = 0;
    Run<CEditTextDlg>(dialog, [&](CEditTextDlg& d) {
        pixels = EditorOf(d)->font().pixelSize();
        Click(d, IDCANCEL);
    });
    // The record's lfHeight is in tenths of a point and PrintFontPixelHeight answers a negative
    // height, while pixelSize is positive, hence the sign change.
    EXPECT_EQ(-pixels, pxr::app::PrintFontPixelHeight(record.lfHeight, ScreenDotsPerInch()));
}

TEST_F(TextDialogsTest, EditorLetsATextGrowByAtMostFiveThousandCharacters) {
    WriteFile(QByteArray(100000, 'a'));
    CEditTextDlg dialog;
    dialog.m_strPath = path;
    qsizetype length = 0;
    Run<CEditTextDlg>(dialog, [&](CEditTextDlg& d) {
        EditorOf(d)->moveCursor(QTextCursor::End);
        // One character short of the allowance, so the typed keys meet the limit: 100000 + 4999
        // leaves room for "c" only, and "d" and "e" are dropped.
        EditorOf(d)->insertPlainText(QString(4999, QLatin1Char('b')));
        QTest::keyClicks(EditorOf(d), "cde");
        length = EditorOf(d)->toPlainText().size();
        Click(d, IDOK);
    });
    EXPECT_EQ(length, 105000);
    EXPECT_TRUE(FileBytes().endsWith("bbbc"));
}

TEST_F(TextDialogsTest, CancelAndTheNoEditorFlagLeaveTheFileAlone) {
    for (const bool noEditor : {false, true}) {
        WriteFile("Testo");
        CEditTextDlg dialog;
        dialog.m_strPath = path;
        dialog.m_bNoEditor = noEditor;
        // Without an editor the window is closed with OK, the button that would otherwise write,
        // so the unchanged file is owed to the flag and not to a cancel.
        const int button = noEditor ? IDOK : IDCANCEL;
        Run<CEditTextDlg>(dialog, [&](CEditTextDlg& d) {
            EXPECT_EQ(EditorOf(d)->isVisible(), !noEditor);
            QTest::keyClicks(EditorOf(d), "altro");
            Click(d, button);
        });
        EXPECT_EQ(FileBytes(), "Testo") << "no editor " << noEditor;
    }
}

TEST_F(TextDialogsTest, UnreadableTextIsNotOpened) {
    CEditTextDlg dialog;
    dialog.m_strPath = root.filePath(QStringLiteral("missing.txt"));
    // Called directly and not through Run, since no window comes up for a callback to close.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(TextDialogsTest, TextThatCannotBeWrittenIsReportedAndTheEditsStay) {
    WriteFile("Testo");
    CEditTextDlg dialog;
    dialog.m_strPath = path;
    QString report;
    bool stillOpen = false;
    QString kept;
    const int result = Run<CEditTextDlg>(dialog, [&](CEditTextDlg& d) {
        QTest::keyClicks(EditorOf(d), "Nuovo ");
        // The file's place is taken by a folder: no one can write it.
        QFile::remove(path);
        // A folder can't be opened for writing by any user, root included, which permission bits
        // would not ensure.
        QDir().mkdir(path);
        // Queued before the click on OK, because that click does not return until the message box
        // it raises is closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            report = box->text();
            box->accept();
        });
        Click(d, IDOK);
        stillOpen = d.isVisible();
        kept = EditorOf(d)->toPlainText();
        // The failed save left the dialog open, so it needs a second way out for DoModal to
        // return, and IDCANCEL is then the result.
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(report.contains(path)) << report.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, "Nuovo Testo");
}

TEST_F(TextDialogsTest, EachWindowReopensWithTheSizeItWasClosedWith) {
    WriteFile("Testo");
    const QSize size(520, 410);
    auto resizeAndClose = [&](CDialog& d) {
        d.resize(size);
        Click(d, IDOK);
    };
    auto sizeOnOpen = [&](CDialog& d, QSize& seen) {
        seen = d.size();
        Click(d, IDOK);
    };
    // A default QSize is invalid, so a callback that never ran can't pass for a remembered size.
    QSize editSeen, errorSeen;
    {
        CEditTextDlg first;
        first.m_strPath = path;
        Run<CEditTextDlg>(first, [&](CEditTextDlg& d) { resizeAndClose(d); });
        // A new object, so the size it opens with can't come from the first dialog's own state.
        CEditTextDlg second;
        second.m_strPath = path;
        Run<CEditTextDlg>(second, [&](CEditTextDlg& d) { sizeOnOpen(d, editSeen); });
    }
    {
        CErrorMessageDlg first(nullptr);
        first.m_strPath = path;
        Run<CErrorMessageDlg>(first, [&](CErrorMessageDlg& d) { resizeAndClose(d); });
        CErrorMessageDlg second(nullptr);
        second.m_strPath = path;
        Run<CErrorMessageDlg>(second, [&](CErrorMessageDlg& d) { sizeOnOpen(d, errorSeen); });
    }
    EXPECT_EQ(editSeen, size);
    EXPECT_EQ(errorSeen, size);
}

// Unlike the editor, this window still opens when its file is missing, with its title and an empty
// text.
TEST_F(TextDialogsTest, MessageWindowShowsTheFileUnderItsTitleOrNothingWhenItIsMissing) {
    WriteFile("Errore 1\r\nErrore 2\r\n");
    for (const bool present : {true, false}) {
        CErrorMessageDlg dialog(nullptr);
        dialog.m_nTitleId = 18111;
        dialog.m_strPath = present ? path : root.filePath(QStringLiteral("missing.txt"));
        QString title, text;
        Run<CErrorMessageDlg>(dialog, [&](CErrorMessageDlg& d) {
            title = d.windowTitle();
            text = EditorOf(d)->toPlainText();
            Click(d, IDOK);
        });
        EXPECT_EQ(title, "CONTROLLO DATI");
        EXPECT_EQ(text, present ? "Errore 1\nErrore 2\n" : "");
    }
}

// The file is handed over as an open descriptor already moved past the first line: "saltato" and
// its CRLF are 9 bytes, so only "mostrato" is shown.
TEST_F(TextDialogsTest, EngineFileIsShownFromItsCurrentPosition) {
    WriteFile("saltato\r\nmostrato\r\n");
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 9, SEEK_SET);
    QString text;
    // DOCShowErrorFile creates the dialog itself and blocks on it, so the test finds it as the
    // active modal window from a timer queued beforehand.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CErrorMessageDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        text = EditorOf(*dialog)->toPlainText();
        Click(*dialog, IDOK);
    });
    // The engine's file number is the descriptor plus one: descriptor 5 is passed as 6.
    int32_t file = fd + 1;
    int32_t title = 18111;
    DOCShowErrorFile(file, title);
    ::close(fd);
    EXPECT_EQ(text, "mostrato\n");
}

} // namespace

} // namespace text_dialogs_test
