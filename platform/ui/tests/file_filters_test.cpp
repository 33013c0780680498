// Stored file filters turned into the toolkit's filters: the text the dialog's list of file types
// shows, and the files the real dialog then lists in a folder.
#include "platform/ui/file_filters.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "testsupport/file_dialog_listing.h"

namespace file_filters_test {

namespace {

struct Case {
    const char* description;
    const char* patterns;
    const char* shown;  // the toolkit's filter text
    QStringList listed; // files of the folder below that the dialog lists
};

// The folder every case is listed in.
const QStringList kFolder{"pianta.wmf",  "PIANTA.EMF", "foto.jpe", "foto.JPG",
                          "Sezione.sez", "nota.txt",   "LEGGIMI"};

TEST(FileFilters, StoredPairsBecomeToolkitFiltersThatListTheFilesTheyName) {
    const Case cases[] = {
        // Commas inside the description's own list and semicolons between the patterns.
        {"Metafiles (*.wmf,*.emf) ", "*.wmf;*.emf", "Metafiles (*.wmf *.emf)", {"PIANTA.EMF", "pianta.wmf"}},
        {"JPEG files (*.jpg,*.jpe) ", "*.jpg;*.jpe", "JPEG files (*.jpg *.jpe)", {"foto.JPG", "foto.jpe"}},
        {"Bitmap files (*.dib, *.bmp) ", "*.dib, *.bmp", "Bitmap files (*.dib *.bmp)", {}},
        // Upper-case patterns of files written elsewhere list lower-case names too.
        {"Sezioni in c.a. (*.SEZ)", "*.SEZ", "Sezioni in c.a. (*.SEZ)", {"Sezione.sez"}},
        // Every file, also those without an extension.
        {"Tutti i file (*.*)", "*.*", "Tutti i file (*)", kFolder},
        // An extension alone, and a pattern with an asterisk put before it.
        {"Torvelimax Files (*.grc)", ".grc", "Torvelimax Files (*.grc)", {}},
        {"CAD files", "**.wmf", "CAD files (*.wmf)", {"pianta.wmf"}},
        // A pair without patterns takes the description's own; one without either lists all.
        {"Testi (*.txt)", "", "Testi (*.txt)", {"nota.txt"}},
        {"PDF", "*.pdf", "PDF (*.pdf)", {}},
        {"", "*.txt", "*.txt", {"nota.txt"}},
        // Brackets that hold no patterns are part of the description.
        {"Modello (vuoto)", "*.gmd", "Modello (vuoto) (*.gmd)", {}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    filedialogtest::MakeFiles(folder.path(), kFolder);
    QStringList filters;
    for (const Case& c : cases) {
        const QString shown =
            ToolkitNameFilter(QString::fromUtf8(c.description), QString::fromUtf8(c.patterns));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.description;
        filters << shown;
    }

    // The real dialog, each filter chosen in turn from its list of file types.
    QFileDialog dialog(nullptr, QStringLiteral("Apri"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    QTimer::singleShot(0, &dialog, [&] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(filters[static_cast<qsizetype>(i)].toStdString());
            filedialogtest::ChooseFilter(dialog, static_cast<int>(i));
            QStringList expected = cases[i].listed;
            expected.sort();
            EXPECT_EQ(filedialogtest::ListedFiles(dialog, expected).join(u','), expected.join(u','));
        }
        dialog.reject();
    });
    dialog.exec();
}

TEST(FileFilters, PatternListsAcceptEverySeparator) {
    const QStringList expected{"*.wmf", "*.emf"};
    for (const char* list : {"*.wmf;*.emf", "*.wmf,*.emf", "*.wmf *.emf", " *.wmf ; *.emf ;", ".wmf;.emf",
                             "wmf,emf", "*.wmf;*.emf;*.wmf"})
        EXPECT_EQ(FilterPatterns(QString::fromUtf8(list)), expected) << list;
    EXPECT_TRUE(FilterPatterns(QStringLiteral(" ; ")).isEmpty());
}

TEST(FileFilters, ASaveFilterAddsTheExtensionOfItsFirstPatternNamingOne) {
    const struct {
        const char* filter;
        const char* suffix;
    } cases[] = {
        {"PXR Files (*.pxr *.PXR)", "pxr"},
        {"File di scambio (*.FdS)", "FdS"},
        {"Metafiles (*.wmf *.emf)", "wmf"},
        {"Tutti i file (*)", ""},
        {"Qualsiasi (*.* *.grc)", "grc"},
        {"Modelli (modello?.g* *.gmd)", "gmd"},
        {"*.pdf", "pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterSuffix(QString::fromUtf8(c.filter)), QString::fromUtf8(c.suffix)) << c.filter;
}

} // namespace

} // namespace file_filters_test
