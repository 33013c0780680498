/*
 * Carries lengths, angles and percentages between dialog controls and members, in the direction
 * the exchange object gives. Going out, a value is formatted with its unit and the call ends
 * there. Coming in, the text is read, stripped of the unit and parsed, and the member is assigned
 * last, so a refused text leaves it untouched. Linear and angle units come from the process-wide
 * records, which must be set up before the first exchange.
 */
#include "cad/shell/unit_exchange.h"

#include <algorithm>
#include <cmath>

#include "cad/shell/shell_message.h"
#include "cad/shell/unit_text.h"
#include "platform/core/c_number.h"
#include "platform/ui/dialog.h"
#include "platform/ui/whole_chars_text.h"

namespace {

constexpr int32_t kMsgNumeroNonValido = 244;
constexpr int32_t kMsgMinimo = 249;
constexpr int32_t kMsgAngoloNonValido = 253;
constexpr int kMaxUnitTextChars = 63;
constexpr int kMaxPercentChars = 31;

// The control's text for reading; false when the control is missing or disabled.
bool ReadableText(CDataExchange* pDX, int id, int maxChars, QString& text) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control || !control->isEnabled()) return false;
    text = platform::LeftWholeChars(GetWindowText(control), maxChars);
    return true;
}

// An empty mark has to be caught first: indexOf finds it at position 0, so a unit without an
// abbreviation would cut the whole text away.
QString CutAt(const QString& text, const QString& mark) {
    if (mark.isEmpty()) return text;
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.left(at);
}

// Shows text in the control when the exchange goes out to the controls; false when it reads.
bool Shown(CDataExchange* pDX, int id, const QString& text) {
    if (pDX->m_bSaveAndValidate) return false;
    // A missing control is skipped but still counts as shown, so the caller does not go on to read
    // during an outgoing exchange.
    if (QWidget* control = pDX->PrepareEditCtrl(id)) SetWindowText(control, text);
    return true;
}

// Callers rely on this not returning: the assignment after it would otherwise store the 0 their
// local number starts with.
[[noreturn]] void Refuse(CDataExchange* pDX, int32_t messageId, const QString& typed,
                         const std::function<bool(const QString&)>& reads) {
    ShellMessageBox(ShellString(messageId) + DecimalPointNote(typed, reads),
                    platform::MessageIcon::Exclamation);
    pDX->Fail();
}

bool ReadsAsNumber(const QString& text) {
    double unused = 0;
    return ParseNumber(text, unused);
}

// Matches the divisor in FormatLength, so shown and typed values agree. With millimetres and power
// 2 it is 0.001 squared, and a typed 5 becomes 0.000005 square metres.
double UnitPower(int32_t power) {
    return power >= 1 && power <= 3 ? std::pow(ApplicationUnits().m_unitLinear.m_dFactor, power) : 1.0;
}

} // namespace

void DDX_UnitLength(CDataExchange* pDX, int id, double& metres) {
    if (Shown(pDX, id, FormatLength(LengthPower, true, true, metres))) return;
    QString text;
    if (!ReadableText(pDX, id, kMaxUnitTextChars, text)) return;
    // The unit and the remainder in brackets are the program's own additions to a shown value.
    text = CutAt(CutAt(text, UnitAbbrev(ApplicationUnits().m_unitLinear)), QStringLiteral("["));
    // A shown "1.235 m [-0.00044]" has become "1.235 " here, and ParseNumber skips the trailing
    // blank. A blank text, or the unit alone, parses as 0 and is not refused.
    double number = 0;
    if (!ParseNumber(text, number)) Refuse(pDX, kMsgNumeroNonValido, text, ReadsAsNumber);
    metres = number * UnitPower(LengthPower);
}

void DDX_UnitAngle(CDataExchange* pDX, int id, double& radians) {
    const AngleUnit& unit = *g_pCurrentAngleUnit;
    if (Shown(pDX, id, FormatAngleUnit(unit, true, true, radians))) return;
    QString text;
    if (!ReadableText(pDX, id, kMaxUnitTextChars, text)) return;
    // The unit shown is that of the record the text is read in; in degrees, minutes and
    // seconds the abbreviation is part of the pattern itself.
    if (unit.m_nKind != kAngleDegMinSec) text = CutAt(text, UnitAbbrev(unit));
    double value = 0;
    // The final true makes the angle relative, adding the zero direction that FormatAngleUnit
    // subtracted. With radians from North, anticlockwise and not reduced, a typed 0 is stored as
    // pi/2.
    if (!ParseAngle(unit, text, value, true))
        Refuse(pDX, kMsgAngoloNonValido, text, [&unit](const QString& dotted) {
            double unused = 0;
            return ParseAngle(unit, dotted, unused, true) != 0;
        });
    radians = value;
}

// The number is not scaled: "12.5 %" is stored as 12.5, not 0.125.
void DDX_Percent(CDataExchange* pDX, int id, double& value) {
    if (Shown(pDX, id,
              QString::fromStdString(platform::FormatCNumber(value, 'g', 15)) + QStringLiteral(" %")))
        return;
    QString text;
    if (!ReadableText(pDX, id, kMaxPercentChars, text)) return;
    double number = 0;
    text = CutAt(text, QStringLiteral("%"));
    if (!ParseNumber(text, number)) Refuse(pDX, kMsgNumeroNonValido, text, ReadsAsNumber);
    value = number;
}

void DDX_PercentInt(CDataExchange* pDX, int id, int32_t& value) {
    if (Shown(pDX, id, QString::number(value) + QStringLiteral(" %"))) return;
    QString text;
    if (!ReadableText(pDX, id, kMaxPercentChars, text)) return;
    // The leading whole number, as the C library reads one; 0 when there is none.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // The sign is consumed even when no digit follows, so a lone "-" gives 0.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int64_t number = 0;
    // Stopping once the number reaches INT32_MAX keeps the next multiplication far inside 64 bits.
    // "99999999999" stops after ten digits and is then clamped to 2147483647, or to -2147483647
    // with a minus sign.
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') &&
           number < INT32_MAX)
        number = number * 10 + (text[i++].unicode() - '0');
    number = std::min<int64_t>(number, INT32_MAX);
    value = static_cast<int32_t>(negative ? -number : number);
}

// Belongs after the DDX call that fills the member, since value is passed as it stands at the
// call. A value equal to minimum passes.
void DDV_MinDouble(CDataExchange* pDX, double value, double minimum) {
    if (!pDX->m_bSaveAndValidate || !(minimum > value)) return;
    QString text = ShellString(kMsgMinimo);
    text.replace(QStringLiteral("%1"), QString::fromStdString(platform::FormatCNumber(minimum, 'g', 6)));
    ShellMessageBox(text, platform::MessageIcon::Exclamation);
    pDX->Fail();
}

// The dotted text is tried with the same reader that refused the original. "12,5" becomes "12.5"
// and earns the note; "1,234,5" becomes "1.234.5", still no number, and gets none.
QString DecimalPointNote(const QString& typed, const std::function<bool(const QString&)>& reads) {
    if (!typed.contains(QLatin1Char(','))) return QString();
    QString dotted = typed.trimmed();
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!reads(dotted)) return QString();
    return QStringLiteral("\nIl separatore decimale è il punto: \"%1\".").arg(dotted);
}

// Unlike Refuse, this returns after the box and fails no exchange, so the caller must reject the
// text itself.
void ShowNumberRefusal(int32_t messageId, const QString& typed) {
    ShellMessageBox(ShellString(messageId) + DecimalPointNote(typed, ReadsAsNumber),
                    platform::MessageIcon::Exclamation);
}
