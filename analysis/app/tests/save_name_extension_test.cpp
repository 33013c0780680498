// A name typed in the save dialog without an extension takes that of the file type chosen in the
// dialog, as File > Apri then lists it: Salva con nome and Esporta file FdS, on the real dialog.
// A new project proposes its whole title.
#include <QDir>

#include "analysis/app/document.h"
#include "app_fixture.h"
#include "testsupport/file_dialog_listing.h"

namespace save_name_extension_test {
namespace {

struct Case {
    const char* name;
    UINT command;
    int filter;          // the file type the user chooses, 0-based (-1: the one shown)
    const char* typed;   // what the user types as the file name
    const char* written; // the file that results
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SaveNameExtension : public pxrtest::PxrAppTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SaveNameExtension, TheChosenTypesExtensionIsAddedToANameWithoutOne) {
    const Case& c = GetParam();
    Start();
    QDir(root.path()).mkpath("progetti");
    const QString folder = root.filePath("progetti");
    filedialogtest::SaveDialogUser user(folder, c.filter, QString::fromUtf8(c.typed));
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 0), 0);

    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromUtf8(c.written)});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (c.command == 57604) {
        EXPECT_EQ(user.Proposed(), QStringLiteral("Senza nome.pxr"));
        EXPECT_EQ(app.Document()->GetPathName(), QDir(folder).filePath(QString::fromUtf8(c.written)));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, SaveNameExtension,
                         ::testing::Values(Case{"SaveAs", 57604, -1, "trave", "trave.pxr"},
                                           Case{"SaveAsWithAnExtension", 57604, -1, "trave.v2", "trave.v2"},
                                           Case{"SaveAsUnderEveryFile", 57604, 1, "trave", "trave.pxr"},
                                           Case{"ExportFdS", 21181, -1, "trave", "trave.FdS"},
                                           Case{"ExportFdSUnderEveryFile", 21181, 1, "colonna",
                                                "colonna.FdS"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace save_name_extension_test
