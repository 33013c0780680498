// The sample documents kept under testdata/ (the seeds of the document fuzzers, the document
// entries, the documents of the file tests) are read as the program reads a file of their kind:
// documents through File > Apri, document templates through "Carica modello di documento", the
// clipboard document through the paste's reader. Each opens whole and without a message; only a
// file named "damaged_..." may be refused or damaged, on purpose. scripts/make-sample-documents
// writes the samples again with the program's writer.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <cstring>

#include "cad/app/cad_doc.h"
#include "cad/app/drawing_clipboard.h"
#include "cad/app/engine_document_callbacks.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/temp_folder.h"
#include "testsupport/fatal_recorder.h"

namespace sample_documents_test {

namespace {

QString gChosen;
bool Choose(const FileDialogRequest&, FileDialogAnswer& answer) {
    answer.path = gChosen;
    return true;
}

// The file kind its header names (0 when it has none).
int32_t KindOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray header = file.read(kSizeCodiciFile1);
    if (header.size() < kSizeCodiciFile1) return 0;
    int32_t kind = 0;
    std::memcpy(&kind, header.constData() + offsetof(CodiciFile2, tipo), sizeof kind);
    return kind;
}

TEST(SampleDocuments, EveryKeptSampleOpensWholeWithoutAMessage) {
    apptest::RunningApp run;
    ASSERT_TRUE(run.started());
    const FileDialogRunner previous = SetFileDialogRunner(&Choose);
    int32_t samples = 0;
    for (const char* folder : {"render/fuzz-repaint", "app/document-entries", "database/files"}) {
        QDirIterator files(QString::fromStdString(testsupport::TestDataPath(folder)),
                           {QStringLiteral("*.grc")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (files.fileName().startsWith(QStringLiteral("damaged_"))) continue;
            SCOPED_TRACE(path.toStdString());
            ++samples;
            docfiletest::MessageObserver messages;
            testsupport::FatalErrorRecorder fatal;
            switch (KindOf(path)) {
            case kFileDocumento: {
                CDocument* opened = run.app().OpenDocumentFile(path);
                ASSERT_NE(opened, nullptr);
                EXPECT_EQ(opened->GetPathName(), path);
                break;
            }
            case kFileTemplateDocumento:
                gChosen = path;
                run.frame().SendMessage(WM_COMMAND, kCmdLoadDocTemplate, 0);
                break;
            case kFileAppunti: {
                // The clipboard document as a copy leaves it: in the temporary folder, with the
                // program's mark on the system clipboard.
                const QString clipboard =
                    QString::fromStdString(CadTempFolder()) + QStringLiteral("CADCLIP.GRC");
                QFile::remove(clipboard);
                ASSERT_TRUE(QFile::copy(path, clipboard));
                PublishDrawingClipboard();
                RecordDocumento document;
                CreateDocumento(document);
                int32_t failed = 1;
                ShellImportDocFile(document, kFileAppunti, failed);
                EXPECT_EQ(failed, 0);
                TerminateDocumento(document);
                break;
            }
            default:
                ADD_FAILURE() << "not a document file";
            }
            EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
            EXPECT_TRUE(fatal.empty()) << fatal.last();
        }
    }
    SetFileDialogRunner(previous);
    EXPECT_GT(samples, 0);
}

} // namespace

} // namespace sample_documents_test
