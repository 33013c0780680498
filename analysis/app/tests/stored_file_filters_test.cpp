// Every file filter PXR keeps, shown in its real file dialog over a folder that holds files of
// each extension the filter names (in any case) and one it does not: the dialog lists exactly
// the files the filter names. The filters come from the string table (the engine's dialogs name
// them by id) and from the commands that pass their own pairs.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>

#include "analysis/app/tests/app_fixture.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "testsupport/file_dialog_listing.h"
#include "testsupport/modal_test_support.h"

namespace stored_file_filters_test {

namespace {

struct Filter {
    std::string description, patterns; // ANSI, as the engine hands them over
    QStringList extensions;            // what it names; "*" every file
};

class StoredFileFilters : public pxrtest::PxrAppTest {};

TEST_F(StoredFileFilters, EachFilterOfTheProgramListsTheFilesItNames) {
    Start();
    std::vector<Filter> filters;
    // The engine's dialogs: a pair of string ids each, then every file (17089, 17090).
    const struct {
        int32_t description, patterns;
        QStringList extensions;
    } byId[] = {{17061, 17062, {"sez"}}, {16974, 16975, {"arm"}}, {16976, 16977, {"cav"}},
                {18151, 18152, {"fds"}}, {18155, 18156, {"wqn"}}, {17089, 17090, {"*"}}};
    for (const auto& pair : byId)
        filters.push_back({DOCLoadString(pair.description), DOCLoadString(pair.patterns), pair.extensions});
    // The pairs the commands pass themselves: File > Apri, the load of units, print to file and
    // the save of a document.
    filters.push_back({"PXR Files", "*.pxr;*.PXR", {"pxr"}});
    filters.push_back({DOCLoadString(18151), DOCLoadString(18152) + ";*.fds", {"fds"}});
    filters.push_back({"Tutti i file", "*", {"*"}});
    filters.push_back({"Unit\xe0 di Misura (*.UdM) ", "*.UDM", {"udm"}});
    filters.push_back({"PDF", "*.pdf", {"pdf"}});
    filters.push_back({"PXR Files (*.pxr)", "*.pxr;*.PXR", {"pxr"}});

    for (const Filter& filter : filters) {
        SCOPED_TRACE(filter.description + " | " + filter.patterns);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QStringList expected = filedialogtest::MakeFilesForFilter(folder.path(), filter.extensions);

        pxr::shell::FileDialogRequest request;
        request.kind = 1;
        request.title = "Apri";
        request.filter = {filter.description, filter.patterns};
        request.proposed = folder.path().toStdString() + "/";
        QStringList listed;
        modaltest::WhenModal<QFileDialog>([&](QFileDialog& shown) {
            listed = filedialogtest::ListedFiles(shown, expected);
            shown.reject();
        });
        std::string chosen;
        EXPECT_FALSE(pxr::shell::RunFileDialog(request, chosen));
        EXPECT_EQ(listed.join(u','), expected.join(u','));
    }
}

} // namespace

} // namespace stored_file_filters_test
