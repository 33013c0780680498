/*
 * Checks that drawing objects copied from one document can be pasted into another through the
 * system clipboard and a file in the temporary folder, and that a replaced clipboard or a damaged
 * file adds nothing. The fixture prepares a source document with two lines and a target without
 * objects, both with the standard styles. Copy must come before PasteAt, which loads what was
 * copied, places it at a point and ends the paste documents again. One input record carries the
 * state between those paste steps.
 */
#include "cad/app/drawing_clipboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstring>
#include <vector>

#include "cad/app/engine_document_callbacks.h"
#include "cad/app/tests/document_test_support.h"
#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/paste.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/services/document_callbacks.h"
#include "cad/shell/temp_folder.h"

namespace drawing_clipboard_test {

namespace {

using docfiletest::Document;
using docfiletest::File;
using docfiletest::MessageObserver;
using docfiletest::Sandbox;

// The first drawing module of a document.
RecordModulo& Drawing(Document& d) {
    // The document must already hold a drawing module: the table and its element 1 are used
    // without a check, and positions count from 1.
    Box* table = nullptr;
    GetPointerBoxModuli(d.record, kModuloDisegno, table);
    return *reinterpret_cast<const ElementModulo*>(BoxElement(*table, 1, 16))->modulo;
}

// The origin of the object at position of module.
Vettore3 Origin(const RecordModulo& module, int32_t position) {
    // The point is copied out before TerminateOggetto, since the expanded object's data is not to
    // be used after it.
    OggettoEspanso o{};
    CreateOggetto(o);
    EspandiOggettoModulo(module, position, o);
    Vettore3 p{};
    std::memcpy(&p, o.fissa, sizeof p);
    TerminateOggetto(o);
    return p;
}

// Two documents as two windows (or two running programs of one user) hold them: the copy is
// made in the first and pasted into the second through the system clipboard and the user's
// temporary folder.
class DrawingClipboard : public ::testing::Test {
  protected:
    DrawingClipboard() {
        InstallDocumentCallbacks();
        // The modules come before the styles, because Drawing looks up the module the styles are
        // added to.
        from.Add(kModuloDisegno, u"Pianta");
        into.Add(kModuloDisegno, u"Tavola");
        AddStandardStiliModulo(Drawing(from));
        AddStandardStiliModulo(Drawing(into));
        // The lines run from x = 1 to 3 and from x = 4 to 6, both at y = 2. Each code is read only
        // after the insertion, and Copy later selects the objects by these codes.
        for (const Vettore3& p : {Vettore3{1, 2, 0}, Vettore3{4, 2, 0}}) {
            geotest::Curva line(kTipoRetta, p);
            geotest::Retta(line, {2, 0, 0});
            AccessMDOgg(from.record, Drawing(from), line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
            codes.push_back(line.o.codice);
        }
        input.assign(sizeof(RecordInput), 0);
        // Room for exactly one point entry, the only one PasteAt fills.
        Allocate(record().pointBuffer, static_cast<int32_t>(sizeof(VocePuntoInput)));
        record().pointBufferBytes = static_cast<int32_t>(sizeof(VocePuntoInput));
    }
    ~DrawingClipboard() override {
        // This also runs when PasteAt has already ended the documents, or was never called, and it
        // comes before the point buffer is released.
        IncollaTerminaDocumenti(record());
        Deallocate(record().pointBuffer);
        SetSaveDocToTempFileHandler(nullptr);
        SetImportDocFileHandler(nullptr);
    }
    RecordInput& record() { return *reinterpret_cast<RecordInput*>(input.data()); }
    void Copy() {
        // The base is the first line's origin, so the paste point is where that origin lands.
        const double base[3] = {1, 2, 0};
        EsportaClipboard(from.record, Drawing(from), codes.data(), static_cast<int32_t>(codes.size()), base);
    }
    // Loads the clipboard into the second document and, when it is ready, pastes it at point.
    int32_t PasteAt(Vettore3 point) {
        IncollaCreaDocumenti(record());
        int32_t result = -1;
        IncollaCarica(into.record, Drawing(into), record(), result);
        if (result == kIncollaPronto) {
            record().pointBuffer[0].puntoModello = point;
            IncollaStore(into.record, Drawing(into), record());
        }
        // Reached whether or not the load was ready, so that a later PasteAt can create its
        // documents afresh.
        IncollaTerminaDocumenti(record());
        return result;
    }

    // Declared first, so it is destroyed last and outlives both documents.
    Sandbox sandbox;
    MessageObserver messages;
    Document from, into;
    std::vector<int32_t> codes;
    std::vector<uint8_t> input;
};

TEST_F(DrawingClipboard, CopyInOneDocumentPastesIntoAnotherThroughTheSystemClipboard) {
    Copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(DrawingClipboardMimeType()));
    // Entry counts taken before the paste; equal counts afterwards show that no style was added
    // twice.
    std::vector<int32_t> styles;
    for (const StiliModulo& table : Drawing(into).stili)
        styles.push_back(table.voci.count);
    EXPECT_EQ(PasteAt({10, 5, 0}), kIncollaPronto);
    for (size_t k = 0; k < styles.size(); ++k)
        EXPECT_EQ(Drawing(into).stili[k].voci.count, styles[k]) << "equal styles are shared, table " << k;
    const RecordModulo& pasted = Drawing(into);
    // Must hold before Origin reads positions 1 and 2.
    ASSERT_EQ(pasted.oggetti.count, 2);
    const Vettore3 first = Origin(pasted, 1), second = Origin(pasted, 2);
    EXPECT_NEAR(first.x, 10, 1e-12);
    EXPECT_NEAR(first.y, 5, 1e-12);
    // Pasting at (10, 5) with base (1, 2) shifts everything by (9, 3), so the second origin goes
    // from x = 4 to 13.
    EXPECT_NEAR(second.x, 13, 1e-12);
    EXPECT_EQ(Drawing(from).oggetti.count, 2) << "the copied document is unchanged";
    EXPECT_EQ(into.Count(kModuloDisegno), 1) << "no module came along with plain lines";

    // The clipboard document stays: a second paste adds the objects again.
    EXPECT_EQ(PasteAt({0, 0, 0}), kIncollaPronto);
    EXPECT_EQ(Drawing(into).oggetti.count, 4);
}

TEST_F(DrawingClipboard, AnotherProgramsCopyLeavesNothingToPaste) {
    Copy();
    // Setting text replaces the whole clipboard content, including the format that Copy had put
    // there.
    QApplication::clipboard()->setText(QStringLiteral("testo di un altro programma"));
    EXPECT_FALSE(DrawingClipboardAvailable());
    EXPECT_EQ(PasteAt({10, 5, 0}), kIncollaNonCaricato);
    EXPECT_EQ(Drawing(into).oggetti.count, 0);
}

TEST_F(DrawingClipboard, DamagedClipboardDocumentIsRefusedWithoutChange) {
    Copy();
    std::vector<uint8_t> whole;
    {
        // The inner scope closes the file before the paste opens it; the same holds for the
        // rewrite in the loop.
        File file(CadTempFolder() + "CADCLIP.GRC", platform::OpenMode::ReadWrite);
        whole = file.Bytes();
    }
    // Ensures there are bytes beyond offset 224 for the cut and flipped cases to damage.
    ASSERT_GT(whole.size(), 300u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = whole;
    // The first 224 bytes stay intact. XOR with a nonzero value changes every byte it touches:
    // 224, 231, 238 and so on.
    for (size_t i = 224; i < flipped.size(); i += 7)
        flipped[i] ^= 0x5A;
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(whole.begin(), whole.begin() + 224)},
        {"cut in half", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)},
        {"garbage", std::vector<uint8_t>(whole.size(), 0xEE)},
        {"flipped body", flipped},
    };
    // Only the file is rewritten, while the clipboard keeps its format from the single Copy. The
    // target is shared by the cases, so anything left by one would also show in the next.
    for (const Case& c : cases) {
        {
            File file(CadTempFolder() + "CADCLIP.GRC", platform::OpenMode::ReadWrite);
            file.Set(c.bytes);
        }
        // Any result other than ready will do, since the kind of damage may decide which one is
        // returned.
        EXPECT_NE(PasteAt({10, 5, 0}), kIncollaPronto) << c.name;
        EXPECT_EQ(Drawing(into).oggetti.count, 0) << c.name;
        EXPECT_EQ(into.Count(kModuloDisegno), 1) << c.name;
    }
}

} // namespace

} // namespace drawing_clipboard_test
