// Every file filter the CAD program keeps, shown in its real file dialog over a folder that holds
// files of each extension the filter names (in any case) and one it does not: the dialog lists
// exactly the files the filter names. The filters come from the string table, the style files,
// the plug-ins and the commands that pass their own pairs.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <cstring>

#include "cad/app/plugin_host.h"
#include "cad/app/tests/app_test_support.h"
#include "cad/engine/database/style_files.h"
#include "cad/engine/database/style_table.h"
#include "cad/shell/file_dialog.h"
#include "platform/ui/resource_strings.h"
#include "testsupport/file_dialog_listing.h"
#include "testsupport/modal_test_support.h"

namespace stored_file_filters_test {

namespace {

struct Filter {
    QString where; // who keeps it
    QString description;
    QString patterns;
    QStringList extensions; // what it names; "*" every file
};

TEST(StoredFileFilters, EachFilterOfTheProgramListsTheFilesItNames) {
    apptest::RunningApp run;
    ASSERT_TRUE(run.started());
    const QStringList document = platform::LoadResourceString(128).split(QLatin1Char('\n'));
    std::vector<Filter> filters = {
        {"document template", document.value(3), document.value(4), {"grc"}},
        {"every file", platform::LoadResourceString(61442), "*.*", {"*"}},
        // The pairs the commands pass themselves.
        {"picture", "Metafiles (*.wmf,*.emf) ", "*.wmf;*.emf", {"wmf", "emf"}},
        {"picture", "Bitmap (*.dib,*.bmp) ", "*.dib;*.bmp", {"dib", "bmp"}},
        {"picture", "TIFF files (*.tif) ", "*.tif", {"tif"}},
        {"picture", "JPEG files (*.jpg,*.jpe) ", "*.jpg;*.jpe", {"jpg", "jpe"}},
        {"background bitmap", "Bitmap files (*.dib, *.bmp) ", "*.dib;*.bmp", {"dib", "bmp"}},
        {"document model", "Modello di documento (*.gmd) ", "*.gmd", {"gmd"}},
        {"module model", "Modello di modulo (*.gmm) ", "*.gmm", {"gmm"}},
        {"document import, autosave copy", "CAD files (*.grc) ", "*.grc", {"grc"}},
        {"metafile export", "Enhanced Metafiles (*.emf) ", "*.emf", {"emf"}},
        {"print to file", "PDF", "*.pdf", {"pdf"}},
    };
    const QStringList styleExtensions{"gsc", "gsl", "gst", "gsq", "gsf", "gsp"};
    for (int32_t kind = kStileColore; kind <= kStilePunto; ++kind)
        filters.push_back({"style file",
                           QString::fromUtf8(FiltroFileStili(kind)),
                           QStringLiteral("*") + QString::fromLatin1(EstensioneFileStili(kind)),
                           {styleExtensions[kind - kStileColore]}});
    ASSERT_GT(run.app().m_aPlugins.GetSize(), 0);
    for (int32_t i = 0; i < run.app().m_aPlugins.GetSize(); ++i) {
        const QByteArray& pair = run.app().m_aPlugins.GetAt(i)->m_filter;
        const char* description = pair.constData();
        filters.push_back(
            {"plug-in " + run.app().m_aPlugins.GetAt(i)->m_strName,
             QString::fromLocal8Bit(description),
             QString::fromLocal8Bit(description + std::strlen(description) + 1),
             {QString(run.app().m_aPlugins.GetAt(i)->m_strExtension).remove(QLatin1Char('.'))}});
    }

    int key = 0;
    for (const Filter& filter : filters) {
        SCOPED_TRACE((filter.where + ": " + filter.description + " | " + filter.patterns).toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QStringList expected = filedialogtest::MakeFilesForFilter(folder.path(), filter.extensions);

        // A key of its own: the dialog starts in the folder remembered under its key, else in this one.
        CLVFileDialog dialog(true, QStringLiteral("FiltriProva%1").arg(++key), folder.path(), QString(),
                             QString());
        dialog.m_aFilterNames << filter.description;
        dialog.m_aFilterExts << filter.patterns;
        QStringList listed;
        modaltest::WhenModal<QFileDialog>([&](QFileDialog& shown) {
            listed = filedialogtest::ListedFiles(shown, expected);
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), kFileDialogCancel);
        EXPECT_EQ(listed.join(u','), expected.join(u','));
    }
}

} // namespace

} // namespace stored_file_filters_test
