/*
 * Builds and shows the engine's message boxes. The text is loaded by message code, and a BoxStyle
 * is chosen either from the range the code lies in or from the caller's kind. A name, or a line
 * number with a second text, may be added before Show loads the title, cuts both strings to their
 * byte capacities and opens the box. Only MessageCode turns the pressed button into a separate 0
 * or 1 result.
 */
#include "cad/engine/database/engine_messages.h"

#include <algorithm>
#include <string>

#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/number_text.h"
#include "platform/core/codepage.h"
#include "platform/core/message_box.h"
#include "platform/core/whole_chars.h"

namespace {

constexpr int32_t kTitoloAvviso = 14401;
constexpr int32_t kTitoloAttenzione = 14501;
constexpr int32_t kTitoloConferma = 14601;
constexpr int32_t kTitoloErrore = 14701;
constexpr int32_t kTitoloErroreGrave = 14801;

// Capacities of the loaded texts (characters) and of their single-byte forms (bytes, NUL included).
constexpr int32_t kMaxTitleChars = 256;
constexpr int32_t kMaxTextChars = 512;
constexpr int32_t kMaxTitleBytes = 512;
constexpr int32_t kMaxTextBytes = 1024;
constexpr int32_t kMaxNameTextChars = 511;
constexpr int32_t kLineField = 6;

struct BoxStyle {
    int32_t title;
    platform::MessageButtons buttons;
    platform::MessageIcon icon;
    // The result MessageCode reports when the box has no Cancel button: 1 for the error styles, 0
    // for the others.
    int32_t preset;
};

// Codes from 14700 to 14799 have no test of their own: they, like any code outside the tested
// ranges, take the plain error style at the end.
BoxStyle StyleOfCode(int32_t code) {
    using platform::MessageButtons;
    using platform::MessageIcon;
    if (code >= 14400 && code <= 14499) return {kTitoloAvviso, MessageButtons::Ok, MessageIcon::None, 0};
    if (code >= 14500 && code <= 14599)
        return {kTitoloAttenzione, MessageButtons::Ok, MessageIcon::Exclamation, 0};
    if (code >= 14600 && code <= 14699)
        return {kTitoloConferma, MessageButtons::OkCancel, MessageIcon::None, 0};
    if (code >= 14800 && code <= 14899)
        return {kTitoloErroreGrave, MessageButtons::Ok, MessageIcon::Error, 1};
    return {kTitoloErrore, MessageButtons::Ok, MessageIcon::Error, 1};
}

// Any kind other than 1 and 3 is shown as an error.
BoxStyle StyleOfKind(int32_t kind) {
    using platform::MessageButtons;
    using platform::MessageIcon;
    if (kind == 1) return {kTitoloAttenzione, MessageButtons::Ok, MessageIcon::Exclamation, 0};
    if (kind == 3) return {kTitoloAvviso, MessageButtons::Ok, MessageIcon::None, 0};
    return {kTitoloErrore, MessageButtons::Ok, MessageIcon::Error, 1};
}

// The single-byte form of text cut to fit `bytes` with its NUL, handed on as UTF-8.
std::string ForBox(const std::u16string& text, int32_t bytes) {
    // One byte is kept for the NUL, so a message of 1100 characters is cut to 1023.
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(text.size()), bytes - 1);
    std::string ansi(static_cast<size_t>(n), '\0');
    UCStringToString(text.data(), ansi.data(), n);
    return platform::Utf16ToUtf8(platform::AnsiToUtf16(ansi));
}

int32_t Show(const std::u16string& text, const BoxStyle& style) {
    const std::string title = ForBox(LoadUCText(style.title, kMaxTitleChars), kMaxTitleBytes);
    const std::string body = ForBox(text, kMaxTextBytes);
    return platform::ShowMessageBox({body, title, style.buttons, style.icon, ValoriPRO().finestraPrincipale});
}

} // namespace

int32_t MessageCode(int32_t code, int32_t& result) {
    if (code == 0) {
        result = 0;
        return 0;
    }
    const BoxStyle style = StyleOfCode(code);
    const int32_t pressed = Show(LoadUCText(code, kMaxTextChars), style);
    result = style.preset;
    // Anything but OK counts as a refusal, including a box closed in some other way.
    if (style.buttons == platform::MessageButtons::OkCancel) result = pressed == platform::kMessageOk ? 0 : 1;
    return pressed;
}

int32_t MessageCodeNome(int32_t code, int32_t kind, const char16_t* name, int32_t capacity) {
    std::u16string text = LoadUCText(code, kMaxTextChars);
    const int32_t n = name ? LenUCString(name, capacity) : 0;
    // The loaded text may already be longer than the limit, hence the floor of 0. A text of 500
    // characters leaves room for 11 characters of the name.
    const int32_t room = std::max<int32_t>(0, kMaxNameTextChars - static_cast<int32_t>(text.size()));
    text.append(
        platform::WholeCharsLeft({name ? name : u"", static_cast<size_t>(n)}, static_cast<size_t>(room)));
    return Show(text, StyleOfKind(kind));
}

int32_t MessageCodeLine(int32_t code, int32_t kind, int32_t line, int32_t extra) {
    // The message is loaded whole, as every other box's text is: a capacity of 80 characters cut
    // the longer notices (the pictures left out of an export) in the middle of a word.
    std::u16string text = LoadUCText(code, kMaxTextChars);
    // Six characters at least; a row of a long file takes the digits it needs rather than
    // overflowing the field.
    char field[12];
    const int32_t width = std::max<int32_t>(kLineField, static_cast<int32_t>(std::to_string(line).size()));
    Int4ToString(line, field, width, 1);
    text += u'\n';
    for (int32_t i = 0; i < width; ++i)
        text += static_cast<char16_t>(field[i]);
    text += u'\n';
    if (extra != 0) {
        const std::u16string more = LoadUCText(extra, kMaxTextChars);
        // The second text gets what the first leaves of 1023 characters: after a message of 100
        // and the line field with its two breaks (108 in all), 915 remain. Cutting here keeps
        // whole characters, which the plain cut in ForBox does not look at.
        const int32_t room = std::max<int32_t>(0, kMaxTextBytes - 1 - static_cast<int32_t>(text.size()));
        text.append(platform::WholeCharsLeft(more, static_cast<size_t>(room)));
    }
    // A notice (kind 3) is not available here and would appear as an error.
    return Show(text, StyleOfKind(kind == 1 ? 1 : 2));
}
