#include "analysis/app/shell_messages.h"

#include <QEvent>
#include <QLineEdit>

#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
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
    return answer == kIdYes || answer == kIdNo ? answer : kIdCancel;
}

void ShowShellFieldLimit(int32_t maximum) {
    ShowShellMessage(kMsgCampoPieno, {QString::number(maximum)});
}

void LimitShellTextField(QLineEdit* field, int32_t maximum) {
    if (!field || maximum < 1) return;
    field->setMaxLength(maximum);
    WatchShellTextFieldLimit(field);
}

namespace {

// Said once for a field that fills up (a paste or a key held down is refused many times), and
// again once the text has been shortened and fills up anew, or the field has been closed and
// opened again (a grid's editor goes from cell to cell, often from one full cell to another).
// inputRejected also follows a key a validator refuses: only a full field is said so.
class FieldLimitWatch : public QObject {
  public:
    explicit FieldLimitWatch(QLineEdit* field) : QObject(field), field_(field) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::inputRejected, this, [this] {
            if (said_ || field_->text().size() < field_->maxLength()) return;
            said_ = true;
            ShowShellFieldLimit(field_->maxLength());
        });
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.size() < field_->maxLength()) said_ = false;
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::Hide) said_ = false;
        return false;
    }

  private:
    QLineEdit* field_;
    bool said_ = false;
};

} // namespace

void WatchShellTextFieldLimit(QLineEdit* field) {
    if (!field) return;
    static const char* const kWatched = "storeLimitWatched";
    if (field->property(kWatched).toBool()) return;
    field->setProperty(kWatched, true);
    new FieldLimitWatch(field);
}

} // namespace pxr::app
