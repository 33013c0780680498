// Every dialog of PXR's templates, built in the desktop's font: no label, check box, radio
// button, push button or group box cuts its text.
#include <gtest/gtest.h>

#include "analysis/app/mask_dialog_templates.h"
#include "analysis/app/text_dialogs.h"
#include "analysis/app/unit_dialogs.h"
#include "platform/ui/dialog_template.h"
#include "testsupport/dialog_fit.h"

namespace dialog_texts_test {

namespace {

TEST(DialogTexts, NoTemplateOfTheProgramCutsATextOfItsControls) {
    RegisterMaskDialogTemplates();
    pxr::app::RegisterTextTemplates();
    pxr::app::RegisterUnitTemplates(0);
    ASSERT_FALSE(RegisteredDialogTemplateIds().empty());
    const QStringList cut = testsupport::CutTextsOfEveryTemplate();
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace

} // namespace dialog_texts_test
