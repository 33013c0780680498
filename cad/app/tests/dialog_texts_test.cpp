// Every dialog of Torvelimax's templates, built in the desktop's font: no label, check box,
// radio button, push button or group box cuts its text.
#include <gtest/gtest.h>

#include "cad/app/dialog_templates.h"
#include "platform/ui/dialog.h"
#include "testsupport/dialog_fit.h"

namespace {

TEST(DialogTexts, NoTemplateOfTheProgramCutsATextOfItsControls) {
    RegisterCadDialogTemplates();
    const std::vector<int32_t> ids = RegisteredDialogTemplateIds();
    ASSERT_FALSE(ids.empty());
    for (const int32_t id : ids) {
        CDialog dialog(id);
        ASSERT_TRUE(dialog.Create()) << id;
        const QStringList cut = testsupport::CutTexts(dialog);
        EXPECT_TRUE(cut.isEmpty()) << "template " << id << " \"" << dialog.windowTitle().toStdString()
                                   << "\":\n  " << cut.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace
