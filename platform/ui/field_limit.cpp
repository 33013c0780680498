#include "platform/ui/field_limit.h"

#include <QEvent>
#include <QLineEdit>
#include <utility>

namespace platform {

namespace {

class FieldLimitWatch : public QObject {
  public:
    FieldLimitWatch(QLineEdit* field, std::function<void(int32_t)> say)
        : QObject(field), field_(field), say_(std::move(say)) {
        field->installEventFilter(this);
        connect(field, &QLineEdit::inputRejected, this, [this] {
            // inputRejected also follows a key a validator refuses: only a full field is said so.
            if (said_ || field_->text().size() < field_->maxLength()) return;
            said_ = true;
            say_(field_->maxLength());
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
    std::function<void(int32_t)> say_;
    bool said_ = false;
};

} // namespace

void WatchFieldLimit(QLineEdit* field, std::function<void(int32_t maximum)> say) {
    if (!field || !say) return;
    static const char* const kWatched = "storeLimitWatched";
    if (field->property(kWatched).toBool()) return;
    field->setProperty(kWatched, true);
    new FieldLimitWatch(field, std::move(say));
}

} // namespace platform
