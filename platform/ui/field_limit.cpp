#include "platform/ui/field_limit.h"

#include <QEvent>
#include <QLineEdit>
#include <utility>

namespace platform {

namespace {

// Set on a field while its keeper takes a half character out again.
const char* const kDroppingHalf = "wholeCharsDropping";

class WholeCharacterKeeper : public QObject {
  public:
    explicit WholeCharacterKeeper(QLineEdit* field) : QObject(field), field_(field) {
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString& text) { DropHalfCharacters(text); });
    }

  private:
    // The field cuts a paste, a key or a text set into it at its limit in units, which can keep
    // the first half of a character of two units (a surrogate pair) without its second half: such
    // a half is taken out again, the caret kept where it was among the whole characters. A text
    // shorter than the limit was not cut and is left as it is.
    void DropHalfCharacters(const QString& text) {
        if (text.size() < field_->maxLength() || field_->property(kDroppingHalf).toBool()) return;
        QString whole;
        int caret = field_->cursorPosition();
        const int before = caret;
        for (qsizetype at = 0; at < text.size(); ++at) {
            const bool half =
                text[at].isHighSurrogate() && (at + 1 == text.size() || !text[at + 1].isLowSurrogate());
            if (!half)
                whole += text[at];
            else if (at < before)
                --caret;
        }
        if (whole.size() == text.size()) return;
        field_->setProperty(kDroppingHalf, true);
        field_->setText(whole);
        field_->setCursorPosition(caret);
        field_->setProperty(kDroppingHalf, false);
    }

    QLineEdit* field_;
};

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
            // The half of a character that a cut kept, taken out again, is no shortening by the
            // user: a paste or a key held down past the limit is still said once.
            if (field_->property(kDroppingHalf).toBool()) return;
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

void KeepWholeCharacters(QLineEdit* field) {
    if (!field) return;
    static const char* const kKept = "wholeCharsKept";
    if (field->property(kKept).toBool()) return;
    field->setProperty(kKept, true);
    new WholeCharacterKeeper(field);
}

void WatchFieldLimit(QLineEdit* field, std::function<void(int32_t maximum)> say) {
    if (!field || !say) return;
    KeepWholeCharacters(field);
    static const char* const kWatched = "storeLimitWatched";
    if (field->property(kWatched).toBool()) return;
    field->setProperty(kWatched, true);
    new FieldLimitWatch(field, std::move(say));
}

} // namespace platform
