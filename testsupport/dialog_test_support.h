// Helpers of the dialog tests: a recorder of message boxes, clicks and typing into controls, and
// a dialog with edits 100-103 whose data exchange the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/ui/dialog.h"

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace dialogtest {

// Records every message box shown while alive and answers OK.
class MessageRecorder {
  public:
    MessageRecorder() { previous_ = platform::SetMessageBoxHandler(&Record); }
    ~MessageRecorder() {
        platform::SetMessageBoxHandler(previous_);
        Texts().clear();
        Titles().clear();
        Icons().clear();
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    // The title of each box, in the order of Texts().
    static std::vector<std::string>& Titles() {
        static std::vector<std::string> titles;
        return titles;
    }
    // The icon of each box, in the order of Texts().
    static std::vector<platform::MessageIcon>& Icons() {
        static std::vector<platform::MessageIcon> icons;
        return icons;
    }

  private:
    static int32_t Record(const platform::MessageBoxRequest& request) {
        Texts().emplace_back(request.text);
        Titles().emplace_back(request.title);
        Icons().push_back(request.icon);
        return platform::kMessageOk;
    }
    platform::MessageBoxHandler previous_;
};

// Clicks a dialog's control near its left edge (on a radio or check box, its box).
inline void ClickControl(CDialog& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

// Keys that type each character of text into the widget, as an input method hands over letters
// that no key of the keyboard carries (QTest's key clicks know only ASCII).
inline void TypeText(QWidget* field, const QString& text) {
    field->setFocus();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the basic plane comes as its two units together.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, units);
        i += units - 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(field, &release);
    }
}

// Replaces the text of a dialog's edit by typing.
inline void TypeInto(CDialog& dialog, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline constexpr int32_t kEditsTemplate = 9101;

inline void RegisterEditsTemplate() {
    static const DialogItemTemplate items[] = {
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 5, 5, 80, 12, kClassEdit, nullptr, nullptr},
        {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 101, 5, 20, 80, 12, kClassEdit, nullptr, nullptr},
    };
    static const DialogTemplate templates[] = {
        {kEditsTemplate, DS_SETFONT, 100, 40, "Prova", 8, "DejaVu Sans", items, 2},
    };
    RegisterDialogTemplates(templates);
}

// A dialog whose exchange is a function of the test.
class ExchangeDialog : public CDialog {
  public:
    explicit ExchangeDialog(std::function<void(CDataExchange*)> exchange)
        : CDialog((RegisterEditsTemplate(), kEditsTemplate)), exchange_(std::move(exchange)) {}
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }

  protected:
    void DoDataExchange(CDataExchange* pDX) override { exchange_(pDX); }

  private:
    std::function<void(CDataExchange*)> exchange_;
};

} // namespace dialogtest
