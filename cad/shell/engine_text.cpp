/*
 * Converts texts between the forms used by the shell, its edit fields and the engine, and refuses
 * typed text that could not be kept. SplitTextForEngine and JoinEngineText share one table layout,
 * so a change to it in one must be made in the other. The name and field checks report through a
 * message box; the DDX functions also throw, which ends the exchange under way.
 */
#include "cad/shell/engine_text.h"

#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "cad/shell/shell_message.h"
#include "platform/core/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/field_limit.h"
#include "platform/ui/whole_chars_text.h"

namespace {

constexpr int32_t kMsgNomeVuoto = 997;
constexpr int32_t kNameNull = 2002;
constexpr int32_t kLengthFieldSize = 2;

struct TypeName {
    int32_t code;
    int32_t id;
};
// Ordered by code.
constexpr TypeName kTypeNames[] = {
    {0, 2001},      {10101, 2017},  {10201, 2018},  {10301, 2019},  {10401, 2020},  {200100, 2003},
    {200200, 2004}, {201100, 2005}, {201210, 2006}, {201220, 2021}, {201260, 2023}, {201270, 2024},
    {201300, 2007}, {201400, 2008}, {201450, 2025}, {202100, 2009}, {202200, 2010}, {202300, 2011},
    {202350, 2026}, {202400, 2012}, {203100, 2013}, {204100, 2014}, {205110, 2027}, {205120, 2015},
    {205130, 2029}, {205140, 2030}, {205600, 2028}, {206110, 2016}, {206120, 2022}, {302100, 2033},
    {303100, 2034}, {303200, 2031}, {303300, 2032},
};

// Table bytes are copied out, not read through a cast pointer, since a byte buffer promises no
// alignment for wider integers.
int32_t ReadInt32(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

int16_t ReadInt16(const uint8_t* at) {
    int16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

} // namespace

void WideToCString(int32_t length, const char16_t* text, QString& out) {
    out.clear();
    if (!text) return;
    int32_t n = 0;
    // The length test comes first, so with a length given no unit at or past it is read.
    while ((length < 0 || n < length) && text[n] != u'\0')
        ++n;
    out = QString::fromUtf16(text, n);
}

// For "ab", CR LF, "c" this yields "abc", lengths 4 and 2, byteLength 6 and a table of 4 + 8 + 4 =
// 16 bytes.
void SplitTextForEngine(const QString& text, std::u16string& out, int32_t& byteLength,
                        std::vector<uint8_t>& table, int32_t& tableSize) {
    out.clear();
    std::vector<int16_t> lengths;
    int32_t lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        // Skips the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        lengths.push_back(static_cast<int16_t>((static_cast<int32_t>(out.size()) - lineStart) * 2));
        lineStart = static_cast<int32_t>(out.size());
    }
    // The last line has no break to close it; a text that ends in a break gets a final line of
    // length 0, and an empty text one such line.
    lengths.push_back(static_cast<int16_t>((static_cast<int32_t>(out.size()) - lineStart) * 2));
    byteLength = static_cast<int32_t>(out.size() * 2);

    const int32_t n = static_cast<int32_t>(lengths.size());
    tableSize = 4 + n * 4 + n * 2;
    table.assign(static_cast<size_t>(tableSize), 0);
    std::memcpy(table.data(), &n, 4);
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(table.data() + 4 + i * 4, &kLengthFieldSize, 4);
        std::memcpy(table.data() + 4 + n * 4 + i * 2, &lengths[static_cast<size_t>(i)], 2);
    }
}

void JoinEngineText(QString& out, const char16_t* text, int32_t byteLength, const uint8_t* table,
                    int32_t tableSize) {
    out.clear();
    if (!text || byteLength <= 0) return;
    const int32_t characters = byteLength / 2;
    const int32_t n = table && tableSize >= 4 ? ReadInt32(table) : 0;
    // A table that does not describe itself within its size is no table: the text is one line.
    if (n <= 0 || n > (tableSize - 4) / 6) {
        out = QString::fromUtf16(text, characters);
        return;
    }
    // The lengths start after the count and n four-byte words: at offset 12 for n = 2. The check
    // above divides the size rather than multiplying n, so a huge count cannot overflow it.
    const uint8_t* lengths = table + 4 + n * 4;
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A negative length gives an empty line and an excessive one stops at the text's end. As
        // at never passes characters, the upper bound stays at 0 or more, as std::clamp requires.
        const int32_t count = std::clamp(ReadInt16(lengths + i * 2) / 2, 0, characters - at);
        if (i > 0) out += QLatin1Char('\n');
        out += QString::fromUtf16(text + at, count);
        at += count;
    }
}

QString TrimmedNameText(const QString& name, int32_t maxLength) {
    QString taken = platform::LeftWholeChars(name.trimmed(), maxLength);
    // The cut can expose a space inside the name: "ab cd" cut to 3 is "ab ", which ends as "ab".
    while (!taken.isEmpty() && taken.back().isSpace())
        taken.chop(1);
    return taken;
}

BOOL ValidateNameText(QString& name, int32_t maxLength) {
    name = TrimmedNameText(name, maxLength);
    if (!name.isEmpty()) return TRUE;
    ShellMessageBox(kMsgNomeVuoto, platform::MessageIcon::Exclamation);
    return FALSE;
}

namespace {

constexpr int32_t kMsgCampoPieno = 14743;
constexpr int32_t kMsgCarattereCampo = 14762;

void ShowFieldLimit(int32_t maximum) {
    ShellMessageBox(ShellString(kMsgCampoPieno).arg(maximum), platform::MessageIcon::Exclamation);
}

} // namespace

void WatchTextFieldLimit(QWidget* field) {
    platform::WatchFieldLimit(qobject_cast<QLineEdit*>(field), ShowFieldLimit);
}

void LimitTextField(QWidget* field, int32_t maximum) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit || maximum < 1) return;
    edit->setMaxLength(maximum);
    WatchTextFieldLimit(edit);
}

BOOL CheckTextFits(qsizetype length, int32_t maximum) {
    if (length <= maximum) return TRUE;
    ShowFieldLimit(maximum);
    return FALSE;
}

void DDX_AnsiText(CDataExchange* pDX, int id, QString& value) {
    DDX_Text(pDX, id, value);
    if (!pDX->m_bSaveAndValidate) return;
    for (qsizetype at = 0; at < value.size(); ++at) {
        const char16_t c = value[at].unicode();
        // A typed "?" is valid in itself; from any other character, "?" is the sign that the code
        // page lacks it.
        if (c == u'?' || platform::UnicodeToAnsi(c) != '?') continue;
        // A character beyond the basic plane is two units: both are named and selected.
        const qsizetype length = value[at].isHighSurrogate() && at + 1 < value.size() ? 2 : 1;
        ShellMessageBox(ShellString(kMsgCarattereCampo).arg(value.mid(at, length)),
                        platform::MessageIcon::Exclamation);
        if (auto* edit = qobject_cast<QLineEdit*>(pDX->m_pDlgWnd->GetDlgItem(id))) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->setSelection(static_cast<int>(at), static_cast<int>(length));
        }
        throw CUserException();
    }
}

void DDX_AnsiText(CDataExchange* pDX, int id, QString& value, int32_t maximum) {
    // The character check runs first and may throw, so a text failing both tests reports the
    // character, not the length.
    DDX_AnsiText(pDX, id, value);
    if (!pDX->m_bSaveAndValidate || value.size() <= maximum) return;
    ShowFieldLimit(maximum);
    if (auto* edit = qobject_cast<QLineEdit*>(pDX->m_pDlgWnd->GetDlgItem(id))) {
        edit->setFocus(Qt::OtherFocusReason);
        // With maximum 8 and 11 units typed, selects 3 units from position 8.
        edit->setSelection(maximum, static_cast<int>(value.size()) - maximum);
    }
    throw CUserException();
}

int32_t ObjectTypeNameId(int32_t code) {
    // The binary search needs kTypeNames ascending by code. It stops at the first entry not below
    // code, so the equality test matters: 10150 lands on 10201 and gives 2002.
    const auto it = std::lower_bound(std::begin(kTypeNames), std::end(kTypeNames), code,
                                     [](const TypeName& entry, int32_t value) { return entry.code < value; });
    return it != std::end(kTypeNames) && it->code == code ? it->id : kNameNull;
}
