/*
 * Reads string-table texts as QStrings, fills in their arguments and shows them through
 * DOCMessageBox, converting them back to ANSI on the way. The field limit functions end in the
 * same path, since WatchFieldLimit is given ShowShellFieldLimit as its callback.
 */
#include "analysis/app/shell_messages.h"

#include <QLineEdit>

#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/field_limit.h"
#include "platform/ui/resource_strings.h"

namespace pxr::app {
namespace {

constexpr uint32_t kMbYesNoCancel = 0x00000003;
constexpr int32_t kMsgCampoPieno = 20521;

} // namespace

QString ShellText(int32_t id) {
    const std::u16string wide = platform::AnsiToUtf16(DOCLoadString(id));
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

QString ShellText(int32_t id, const QStringList& arguments) {
    return platform::FillStringArguments(ShellText(id), arguments);
}

void ShowShellMessage(int32_t id, const QStringList& arguments) {
    ShowShellText(ShellText(id, arguments));
}

void ShowShellText(const QString& text) {
    DOCMessageBox(0, platform::QStringToAnsi(text).c_str(), "PXR", kMbOk | kMbIconExclamation);
}

int32_t AskShellQuestion(int32_t id, const QStringList& arguments) {
    const int32_t answer = DOCMessageBox(0, platform::QStringToAnsi(ShellText(id, arguments)).c_str(), "PXR",
                                         kMbYesNoCancel | kMbIconExclamation);
    // Any answer other than Yes or No counts as Cancel, so callers have just three cases to
    // handle.
    return answer == kIdYes || answer == kIdNo ? answer : kIdCancel;
}

void ShowShellFieldLimit(int32_t maximum) {
    ShowShellMessage(kMsgCampoPieno, {QString::number(maximum)});
}

void LimitShellTextField(QLineEdit* field, int32_t maximum) {
    // Tested before setMaxLength, because a limit of 0 would leave the field unable to hold text.
    // A valid limit shorter than the text already in the field cuts that text.
    if (!field || maximum < 1) return;
    field->setMaxLength(maximum);
    WatchShellTextFieldLimit(field);
}

void WatchShellTextFieldLimit(QLineEdit* field) { platform::WatchFieldLimit(field, ShowShellFieldLimit); }

} // namespace pxr::app
