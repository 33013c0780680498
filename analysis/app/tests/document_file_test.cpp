// The document's save and open over the engine's own document file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "analysis/app/document.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/tests/engine_fixture.h"

namespace document_file_test {

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so callers check
// for emptiness before comparing two results.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DocumentFileTest : public pxrtest::EngineTest {};

TEST_F(DocumentFileTest, NewSaveOpenSaveGivesIdenticalBytes) {
    QTemporaryDir dir;
    const QString first = dir.filePath("Trave.pxr");
    const QString second = dir.filePath("Copia.pxr");
    pxr::app::CDOCDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    // Some data of each kind: a name, a section packet, a changed default.
    const char16_t name[] = u"Trave di prova";
    // The end of the array lies past its terminating zero, so 15 units are copied: 14 characters
    // and the terminator.
    std::copy(std::begin(name), std::end(name), DOC().documentName);
    uint8_t* section = NewBoxPacket(64, 3, 1001, 1);
    ASSERT_NE(section, nullptr);
    section[0] = 1;
    DOC().fireCurve = 2;

    ASSERT_TRUE(document.DoSave(first)) << (boxes.empty() ? std::string() : boxes.front().text);
    // Reading the first file back before the second save makes the second file depend on what the
    // open restored, so the byte comparison covers both directions.
    ASSERT_TRUE(document.OpenDocumentFile(first));
    EXPECT_EQ(DOC().fireCurve, 2);
    ASSERT_TRUE(document.DoSave(second));
    const QByteArray saved = Bytes(first);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved, Bytes(second));
    // The title follows the latest save, not the file that was opened.
    EXPECT_EQ(document.GetTitle(), "Copia.pxr");
    EXPECT_TRUE(boxes.empty());
}

} // namespace

} // namespace document_file_test
