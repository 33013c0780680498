#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <cstring>

#include "analysis/app/select_list_dialog.h"
#include "analysis/app/shell_callbacks.h"
#include "analysis/services/engine_callbacks.h"

namespace select_list_dialog_test {

namespace {

using pxr::app::CSelectListDlg;

// Answers the list dialog once it is open: what it showed, and the chosen way out.
struct Answer {
    int clickRow = -1; // a row to choose first, -1 to leave the selection as it is
    bool ok = true;
    QString caption;
    QStringList items;
    int shownRow = -2;
};

void AnswerWhenOpen(Answer& answer) {
    QTimer::singleShot(0, [&answer] {
        auto* dialog = dynamic_cast<CSelectListDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer.caption = dialog->windowTitle();
        for (int i = 0; i < dialog->List()->count(); ++i)
            answer.items << dialog->List()->item(i)->text();
        answer.shownRow = dialog->Selected();
        if (answer.clickRow >= 0) dialog->List()->setCurrentRow(answer.clickRow);
        answer.ok ? dialog->accept() : dialog->reject();
    });
}

// Items of 128 UTF-16 units (a 256-byte stride), padded with blanks as the engine stores them.
std::vector<char16_t> Items(std::initializer_list<const char16_t*> texts) {
    std::vector<char16_t> block(texts.size() * 128, u' ');
    size_t i = 0;
    for (const char16_t* text : texts) {
        std::memcpy(block.data() + i * 128, text, std::char_traits<char16_t>::length(text) * 2);
        block[i * 128 + 127] = u'\0';
        ++i;
    }
    return block;
}

TEST(SelectList, OpensOnTheGivenItemAndAnswersTheChoiceOneBased) {
    auto previous = pxr::shell::SetSelectListHook(&pxr::app::ShowSelectList);
    struct Case {
        int32_t selection;
        int clickRow;
        bool ok;
        int shownRow;
        int32_t answer;
    };
    const Case cases[] = {
        {3, -1, true, 2, 3}, // OK without a change keeps the item
        {3, 0, true, 2, 1},  // another item chosen
        {3, -1, false, 2, 0}, // "Annulla"
        {0, -1, true, -1, 0}, // nothing selected, nothing chosen
    };
    const std::vector<char16_t> items = Items({u"C20/25", u"C25/30", u"C28/35", u"C30/37"});
    for (const Case& c : cases) {
        Answer answer;
        answer.clickRow = c.clickRow;
        answer.ok = c.ok;
        AnswerWhenOpen(answer);
        int32_t count = 4, stride = 256, title = 16571, selection = c.selection;
        DOCSelectList(items.data(), count, stride, title, selection);
        EXPECT_EQ(answer.caption, "Italiano");
        EXPECT_EQ(answer.items, (QStringList{"C20/25", "C25/30", "C28/35", "C30/37"}));
        EXPECT_EQ(answer.shownRow, c.shownRow);
        EXPECT_EQ(selection, c.answer);
    }
    pxr::shell::SetSelectListHook(previous);
}

} // namespace

} // namespace select_list_dialog_test
