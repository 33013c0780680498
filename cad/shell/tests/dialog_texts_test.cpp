// Every dialog of Torvelimax's templates, built in the desktop's font: no label, check box,
// radio button, push button or group box cuts its text.
#include <gtest/gtest.h>

#include "cad/shell/dialog_templates.h"
#include "platform/ui/dialog_template.h"
#include "testsupport/dialog_fit.h"

namespace dialog_texts_test {

namespace {

TEST(DialogTexts, NoTemplateOfTheProgramCutsATextOfItsControls) {
    RegisterCadDialogTemplates();
    ASSERT_FALSE(RegisteredDialogTemplateIds().empty());
    const QStringList cut = testsupport::CutTextsOfEveryTemplate();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace

} // namespace dialog_texts_test
