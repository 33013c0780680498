#include "cad/app/doc_manager.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "cad/shell/file_dialog.h"

namespace doc_manager_test {

namespace {

FileDialogRequest gAsked;
QString gAnswer; // empty: the user cancels
bool Answer(const FileDialogRequest& request, FileDialogAnswer& answer) {
    // Recorded before the reply, so a cancelled prompt can be inspected too.
    gAsked = request;
    answer.path = gAnswer;
    return !gAnswer.isEmpty();
}

class DocManager : public ::testing::Test {
  protected:
    DocManager() {
        SetFileDialogRunner(&Answer);
        // The answer is a global that outlives a test; without this, a path set by one would turn
        // the next one's cancel into a choice.
        gAnswer.clear();
        // The template with an empty extension is there to be left out of the filters.
        manager.m_aTemplates = {{"Documenti (*.grc)", ".grc"}, {"Senza estensione", ""}, {"Modelli", ".grt"}};
    }
    ~DocManager() override { SetFileDialogRunner(nullptr); }
    CLVDocManager manager;
};

TEST_F(DocManager, PromptsStartInTheDefaultFolderAndMoveItToTheChosenFilesFolder) {
    // The trailing slash is dropped when the folder is read back.
    manager.SetDefaultFolder("/home/anna/progetti/");
    EXPECT_EQ(manager.DefaultFolder(), "/home/anna/progetti");

    QString name = "Casa.grc";
    EXPECT_FALSE(manager.DoPromptFileName(name, 0, true, nullptr));
    EXPECT_EQ(gAsked.folder, "/home/anna/progetti");
    EXPECT_EQ(gAsked.fileName, "Casa.grc");
    EXPECT_EQ(name, "Casa.grc");
    EXPECT_EQ(manager.DefaultFolder(), "/home/anna/progetti"); // a cancel changes nothing

    gAnswer = "/srv/lavori/Ponte.grc";
    EXPECT_TRUE(manager.DoPromptFileName(name, 0, false, nullptr));
    EXPECT_EQ(name, gAnswer);
    EXPECT_FALSE(gAsked.open);
    EXPECT_EQ(manager.DefaultFolder(), "/srv/lavori");
}

TEST_F(DocManager, FiltersAreTheTemplatesThenAllFiles) {
    struct Case {
        const CLVDocFilter* only;
        QStringList filters;
        QString suffix;
    };
    const CLVDocFilter templ{"Modelli", ".grt"};
    const Case cases[] = {
        {nullptr, {"Documenti (*.grc)", "Modelli (*.grt)", "Tutti i file (*)"}, "grc"},
        {&templ, {"Modelli (*.grt)", "Tutti i file (*)"}, "grt"},
    };
    for (const Case& c : cases) {
        QString name;
        // gAnswer is empty here, so each prompt is cancelled; only the recorded request matters.
        manager.DoPromptFileName(name, 0, true, c.only);
        EXPECT_EQ(gAsked.filters, c.filters);
        EXPECT_EQ(gAsked.defaultSuffix, c.suffix);
        EXPECT_EQ(gAsked.filterIndex, 1);
    }
}

} // namespace

} // namespace doc_manager_test
