/*
 * Drives the message functions with the platform's message box handler replaced by a recorder, so
 * no window opens and a preset button comes back as the user's answer. Each test places an
 * observer in scope, makes one call, then reads from the recorded request which text, title,
 * buttons, icon and owner were asked for. The recorder keeps its state in static members, so one
 * observer at a time may be alive. The owner window comes from the program-wide values, which have
 * to be set before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_values.h"
#include "platform/core/message_box.h"

namespace engine_messages_test {

namespace {

// Records every message box asked for and answers with a preset button.
class MessageBoxObserver {
  public:
    // The list is shared by successive observers, so it is emptied here; otherwise the tests that
    // expect exactly one request would also count earlier ones.
    explicit MessageBoxObserver(int32_t answer) {
        answer_ = answer;
        requests_.clear();
        previous_ = platform::SetMessageBoxHandler(&Record);
    }
    ~MessageBoxObserver() { platform::SetMessageBoxHandler(previous_); }
    struct Seen {
        std::string text, title;
        platform::MessageButtons buttons;
        platform::MessageIcon icon;
        void* owner;
    };
    const std::vector<Seen>& requests() const { return requests_; }

  private:
    // Copies text and title into strings of its own, so that they can be compared after the
    // request is gone. The returned answer is what the message function sees as the pressed
    // button.
    static int32_t Record(const platform::MessageBoxRequest& r) {
        requests_.push_back({std::string(r.text), std::string(r.title), r.buttons, r.icon, r.owner});
        return answer_;
    }
    // Static because the handler is registered without an object to call it on.
    static inline int32_t answer_ = 0;
    static inline std::vector<Seen> requests_;
    platform::MessageBoxHandler previous_;
};

using platform::MessageButtons;
using platform::MessageIcon;

// The table walks the code ranges: 144xx is a notice, 145xx a warning, 146xx a question with OK
// and Cancel, 147xx and 148xx errors. The result depends on the answer only in the question rows:
// answer 1 gives 0 for 14606 and answer 2 gives 1 for 14601. Code 13190 has no text, yet an error
// box still appears and the result is 1.
TEST(Messages, RangeOfTheCodeChoosesTitleButtonsIconAndPreset) {
    struct Case {
        int32_t code, answer;
        std::string text, title;
        MessageButtons buttons;
        MessageIcon icon;
        int32_t result;
    } cases[] = {
        {14401, 1, "Avviso", "Avviso", MessageButtons::Ok, MessageIcon::None, 0},
        {14508, 1, "Oggetto non selezionato", "Attenzione", MessageButtons::Ok, MessageIcon::Exclamation, 0},
        {14606, 1,
         "File dati di versione precedente. Continuando\nil file non sarà più compatibile con vecchie "
         "versioni.\nSalvare?",
         "Attenzione", MessageButtons::OkCancel, MessageIcon::None, 0},
        {14601, 2, "Attenzione", "Attenzione", MessageButtons::OkCancel, MessageIcon::None, 1},
        {14702, 1, "File incompatibile", "Errore", MessageButtons::Ok, MessageIcon::Error, 1},
        {14715, 1, "L'oggetto introduce ricorsività", "Errore", MessageButtons::Ok, MessageIcon::Error, 1},
        {14801, 1, "Errore", "Errore", MessageButtons::Ok, MessageIcon::Error, 1},
        {13190, 1, "", "Errore", MessageButtons::Ok, MessageIcon::Error, 1},
    };
    InitValuePRO(nullptr);
    int owner = 0;
    void* window = &owner;
    // Code 6 takes the address of a variable holding the window pointer, not the window pointer
    // itself.
    StoreValuePRO(&window, 6);
    for (const auto& c : cases) {
        MessageBoxObserver observer(c.answer);
        // No row expects -5, so a call that left the result untouched would fail.
        int32_t result = -5;
        EXPECT_EQ(MessageCode(c.code, result), c.answer);
        ASSERT_EQ(observer.requests().size(), 1u) << c.code;
        const auto& seen = observer.requests()[0];
        EXPECT_EQ(seen.text, c.text) << c.code;
        EXPECT_EQ(seen.title, c.title) << c.code;
        EXPECT_EQ(seen.buttons, c.buttons) << c.code;
        EXPECT_EQ(seen.icon, c.icon) << c.code;
        EXPECT_EQ(seen.owner, &owner);
        EXPECT_EQ(result, c.result) << c.code;
    }
    // The stored owner points to a local of this test, so the program values are initialised again
    // before it goes.
    InitValuePRO(nullptr);
}

// The preset answer is 1, so a return of 0 shows that it did not come from the handler. The 9 must
// also be overwritten.
TEST(Messages, CodeZeroShowsNothing) {
    MessageBoxObserver observer(1);
    int32_t result = 9;
    EXPECT_EQ(MessageCode(0, result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(observer.requests().empty());
}

// The kind overrides what the code's range would choose: 14519 lies among the warnings, yet kind 2
// shows it as an error.
TEST(Messages, NameFollowsTheTextAndKindChoosesTheTitle) {
    struct Case {
        int32_t kind;
        std::string title;
        MessageIcon icon;
    } cases[] = {{1, "Attenzione", MessageIcon::Exclamation},
                 {2, "Errore", MessageIcon::Error},
                 {3, "Avviso", MessageIcon::None}};
    for (const auto& c : cases) {
        MessageBoxObserver observer(1);
        // The leading blank belongs to the name; text and name are joined without a separator.
        char16_t name[16] = u" Città";
        EXPECT_EQ(MessageCodeNome(14519, c.kind, name, 16), 1);
        ASSERT_EQ(observer.requests().size(), 1u);
        EXPECT_EQ(observer.requests()[0].text, "Oggetto non trovato Città");
        EXPECT_EQ(observer.requests()[0].title, c.title);
        EXPECT_EQ(observer.requests()[0].icon, c.icon);
    }
}

TEST(Messages, NameIsCutSoTextAndNameStayWithinTheirLimit) {
    MessageBoxObserver observer(1);
    // The message text has 19 characters, so 492 of the 600 letters remain to make 511 in all.
    std::u16string name(600, u'n');
    name.push_back(0);
    MessageCodeNome(14519, 1, name.data(), 601);
    EXPECT_EQ(observer.requests()[0].text.size(), 511u);
}

TEST(Messages, LineNumberStandsOnItsOwnLineInASixCharacterField) {
    {
        MessageBoxObserver observer(1);
        // The last argument is the code of a second message to put after the number; 0 means none.
        // The text then ends with the line break that follows the padded number.
        MessageCodeLine(14702, 2, 12, 0);
        ASSERT_EQ(observer.requests().size(), 1u);
        EXPECT_EQ(observer.requests()[0].text, "File incompatibile\n12    \n");
        EXPECT_EQ(observer.requests()[0].title, "Errore");
        EXPECT_EQ(observer.requests()[0].icon, MessageIcon::Error);
    }
    {
        MessageBoxObserver observer(1);
        MessageCodeLine(15001, 2, 12, 0);
        EXPECT_EQ(observer.requests()[0].text, "Errore alla riga numero:\n12    \n");
    }
    {
        // A number longer than the field takes the digits it needs, rather than question marks.
        MessageBoxObserver observer(1);
        // Seven digits overrun the six-character field, so no padding follows them. Kind 1 gives
        // the warning title although 14703 alone would lie in the error range.
        MessageCodeLine(14703, 1, 1234567, 14704);
        EXPECT_EQ(observer.requests()[0].text,
                  "Lunghezza file errata\n1234567\nCodice di controllo file errato");
        EXPECT_EQ(observer.requests()[0].title, "Attenzione");
        EXPECT_EQ(observer.requests()[0].icon, MessageIcon::Exclamation);
    }
}

} // namespace

} // namespace engine_messages_test
