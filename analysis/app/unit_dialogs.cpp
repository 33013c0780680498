/*
 * Shows and edits the engine's unit-of-measure records, with one dialog class for each base
 * category (length, angle, force, time, mass, temperature) and one shared by the derived
 * categories. The common base copies the record into m_record, turns it into radio indexes and
 * edit texts, and on OK writes it back. The classes below it supply the factors, names and symbols
 * of the fixed units and the values of the preview line. When another unit is clicked, the
 * controls are read into the members before the new unit overwrites both. The user's own unit is
 * held in separate members, so it survives a look at the fixed ones. The engine's record stays
 * unchanged until OK has accepted the input.
 */
#include "analysis/app/unit_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/number_exchange.h"
#include "analysis/app/shell_messages.h"
#include "analysis/app/units_menu.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/units.h"
#include "analysis/services/engine_callbacks.h"
#include "analysis/services/shell_text.h"
#include "platform/core/c_number.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/whole_chars_text.h"

namespace pxr::app {
namespace {

constexpr int kEditName = 1116;
constexpr int kEditSymbol = 1117;
constexpr int kEditFactor = 1121;
constexpr int kPreview = 1122;
constexpr int kFirstNumberType = 1111;
// In the order of the radios in NumberTypeAndSign. The ids skip 1112, which is a force unit, so a
// click is looked up in this list instead of being tested against a range.
constexpr int kNumberTypes[] = {1111, 1113, 1114};
constexpr int kFirstDecimals = 1124;
// Decimal 0 has its id apart from the others (1124), so a click on the decimals has to be tested
// against that id and this range.
constexpr int kOtherDecimals = 1136; // decimals 1-8: 1136-1143
constexpr int kLastDecimals = 1143;
constexpr int kPlusSign = 1342;
constexpr int kSystemSI = 1007;
constexpr int kSystemTechnical = 1008;
// The position in this list is the unit index, Newton 0, kiloNewton 1, Utente 2, while the ids run
// downwards. Turn an index into a radio through the list, never by adding it to the first id.
constexpr int kSIUnits[] = {1108, 1107, 1106};
constexpr int kTechnicalUnits[] = {1109, 1112, 1110};
constexpr int kEditKgfToN = 1127;

// The two "invalid" texts are shown as messages when OK refuses a number; kMsgFactorWrong takes
// the place of the preview line while the dialog stays in use.
constexpr int32_t kMsgFactorInvalid = 20237;
constexpr int32_t kMsgKgfToNInvalid = 20246;
constexpr int32_t kMsgFactorWrong = 20250;

// ---- templates ----

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kGroupBox = kChild | BS_GROUPBOX | WS_GROUP;
// WS_GROUP opens a radio group, which runs on to the next control that has the style. The later
// radios therefore go without it, and the controls that can follow a run of radios carry it;
// otherwise two groups would act as one.
constexpr uint32_t kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr uint32_t kCheck = kChild | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kEdit = kChild | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kText = kChild | SS_LEFT | WS_GROUP;
constexpr uint32_t kDefButton = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
// Shared by captions and group boxes, which are never looked up by id.
constexpr int32_t kNoId = -1;

using Item = DialogItemTemplate;

// Joins the parts of a dialog into one array at compile time. The order of the arguments is the
// order of the controls, so the radios of a group must stay next to each other in their part.
template <size_t... N> constexpr auto Join(const std::array<Item, N>&... parts) {
    std::array<Item, (N + ...)> all{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += N), ...);
    return all;
}

// A group box titled title at (x, y) with one radio per text below each other.
template <size_t N>
constexpr std::array<Item, N + 1> Radios(int16_t x, int16_t y, const char* title, const int (&ids)[N],
                                         const char* const (&texts)[N]) {
    std::array<Item, N + 1> items{};
    // The box grows with its radios: five units give 16 + 60 = 76 units of height, three give 52.
    items[0] = {kGroupBox, kNoId, x, y, 110, static_cast<int16_t>(16 + 12 * N), kClassButton, nullptr, title};
    for (size_t i = 0; i < N; ++i)
        items[i + 1] = {i == 0 ? kFirstRadio : kRadio, ids[i], static_cast<int16_t>(x + 7),
                        static_cast<int16_t>(y + 12 + 12 * i), 96, 10, kClassButton, nullptr, texts[i]};
    return items;
}

// Nine radios in rows of three. Decimal 5 lands in column 2 of row 1, at x = 132 + 72 = 204 and y
// + 24, with id 1136 + 4 = 1140.
constexpr std::array<Item, 10> Decimals(int16_t y) {
    std::array<Item, 10> items{};
    items[0] = {kGroupBox, kNoId, 125, y, 118, 50, kClassButton, nullptr, "Decimali"};
    constexpr const char* kTexts[] = {"&0", "&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8"};
    for (int i = 0; i < 9; ++i)
        items[static_cast<size_t>(i) + 1] = {i == 0 ? kFirstRadio : kRadio, i == 0 ? kFirstDecimals : kOtherDecimals + i - 1,
                                             static_cast<int16_t>(132 + 36 * (i % 3)),
                                             static_cast<int16_t>(y + 12 + 12 * (i / 3)), 32, 10, kClassButton,
                                             nullptr, kTexts[i]};
    return items;
}

// The ids must stay those of kNumberTypes, in the same order, because the index exchanged for this
// group becomes the record's number type less one.
constexpr std::array<Item, 5> NumberTypeAndSign(int16_t y) {
    return {{{kGroupBox, kNoId, 125, y, 118, 52, kClassButton, nullptr, "Formato"},
             {kFirstRadio, 1111, 132, static_cast<int16_t>(y + 12), 100, 10, kClassButton, nullptr, "&Decimale"},
             {kRadio, 1113, 132, static_cast<int16_t>(y + 24), 100, 10, kClassButton, nullptr, "Esponen&ziale"},
             {kRadio, 1114, 132, static_cast<int16_t>(y + 36), 100, 10, kClassButton, nullptr, "Mis&to"},
             {kCheck, kPlusSign, 132, static_cast<int16_t>(y + 56), 110, 10, kClassButton, nullptr, "&Forza segno +"}}};
}

constexpr std::array<Item, 6> Edits(int16_t y) {
    return {{{kText, kNoId, 7, static_cast<int16_t>(y + 2), 64, 8, kClassStatic, nullptr, "Fa&ttore di scala:"},
             {kEdit, kEditFactor, 72, y, 171, 12, kClassEdit, nullptr, nullptr},
             {kText, kNoId, 7, static_cast<int16_t>(y + 18), 64, 8, kClassStatic, nullptr, "&Abbreviazione:"},
             {kEdit, kEditSymbol, 72, static_cast<int16_t>(y + 16), 171, 12, kClassEdit, nullptr, nullptr},
             {kText, kNoId, 7, static_cast<int16_t>(y + 34), 64, 8, kClassStatic, nullptr, "N&ome unit\xc3\xa0:"},
             {kEdit, kEditName, 72, static_cast<int16_t>(y + 32), 171, 12, kClassEdit, nullptr, nullptr}}};
}

// The preview line and the buttons below it.
constexpr std::array<Item, 3> Bottom(int16_t y, const char* preview) {
    return {{{kText | SS_NOPREFIX, kPreview, 7, y, 236, 10, kClassStatic, nullptr, preview},
             {kDefButton, IDOK, 133, static_cast<int16_t>(y + 16), 50, 14, kClassButton, nullptr, "OK"},
             {kButton, IDCANCEL, 193, static_cast<int16_t>(y + 16), 50, 14, kClassButton, nullptr, "Annulla"}}};
}

constexpr int kLinearIds[] = {1500, 1501, 1502, 1503, 1504};
constexpr const char* kLinearTexts[] = {"&metri", "&centimetri", "m&illimetri", "&pollici", "&Utente"};
constexpr auto kLinearItems = Join(Radios(7, 4, "Unit\xc3\xa0", kLinearIds, kLinearTexts), Decimals(4),
                                   NumberTypeAndSign(58), Edits(128), Bottom(178, "%s metro = %s %s"));

constexpr int kTimeIds[] = {1500, 1501, 1502, 1503};
constexpr const char* kTimeTexts[] = {"&secondi", "m&inuti", "&ore", "&Utente"};
constexpr auto kTimeItems = Join(Radios(7, 4, "Unit\xc3\xa0", kTimeIds, kTimeTexts), Decimals(4),
                                 NumberTypeAndSign(58), Edits(128), Bottom(178, "%s %s = %s secondi"));

constexpr int kMassIds[] = {1500, 1501, 1502};
constexpr const char* kMassTexts[] = {"&kilogrammi", "&tonnellate", "&Utente"};
constexpr auto kMassItems = Join(Radios(7, 4, "Unit\xc3\xa0", kMassIds, kMassTexts), Decimals(4),
                                 NumberTypeAndSign(58), Edits(128), Bottom(178, "%s kg = %s %s"));

constexpr int kSystemIds[] = {kSystemSI, kSystemTechnical};
constexpr const char* kSystemTexts[] = {"Sistema &Internazionale", "Sistema &Tecnico"};
constexpr const char* kSITexts[] = {"&Newton", "&kiloNewton", "&Utente"};
constexpr const char* kTechnicalTexts[] = {"k&gf", "t&on", "Ut&ente"};
// Only the force dialog has this field: the newtons in one kgf, by which the technical system's
// factors are turned into newtons.
constexpr std::array<Item, 2> kKgfToNItems = {{
    {kText, kNoId, 7, 170, 40, 8, kClassStatic, nullptr, "kgfToN:"},
    {kEdit, kEditKgfToN, 50, 168, 67, 12, kClassEdit, nullptr, nullptr},
}};
// The three boxes on the left are stacked by their computed heights: two systems take 40 units
// from y = 4, so S.I. starts at 48; its 52 units end at 100, so Tecnico starts at 104 and ends at
// 156, above the kgfToN row.
constexpr auto kForceItems =
    Join(Radios(7, 4, "Sistema", kSystemIds, kSystemTexts), Radios(7, 48, "S.I.", kSIUnits, kSITexts),
         Radios(7, 104, "Tecnico", kTechnicalUnits, kTechnicalTexts), kKgfToNItems, Decimals(4),
         NumberTypeAndSign(58), Edits(188), Bottom(238, "%s N = %s %s"));

constexpr int kTemperatureIds[] = {1500, 1501};
constexpr const char* kTemperatureTexts[] = {"\xc2\xb0 &kelvin", "\xc2\xb0 &centigradi"};
// Without the edit fields: the two temperature units are fixed, and a missing factor field is what
// makes the common code skip its checks of the factor.
constexpr auto kTemperatureItems = Join(Radios(7, 4, "Unit\xc3\xa0", kTemperatureIds, kTemperatureTexts),
                                        Decimals(4), NumberTypeAndSign(58), Bottom(128, "%s \xc2\xb0K = %s %s"));

constexpr int kDerivedIds[] = {1000, 1001, 1002};
constexpr const char* kDerivedTexts[] = {"&Principali", "&Definite", "&Utente"};
// One template for every derived category; the "%s" in its caption is filled in when the dialog
// opens.
constexpr auto kDerivedItems = Join(Radios(7, 4, "Unit\xc3\xa0", kDerivedIds, kDerivedTexts), Decimals(4),
                                    NumberTypeAndSign(58), Edits(128), Bottom(178, "%s %s = %s %s"));

constexpr int kAngleIds[] = {1179, 1180, 1181};
constexpr const char* kAngleTexts[] = {"&radianti", "&sessadecimali", "&centesimali"};
constexpr std::array<Item, 3> kAngleSymbolItems = {{
    {kText, kNoId, 7, 68, 56, 8, kClassStatic, nullptr, "A&bbreviazione:"},
    {kEdit, kEditSymbol, 64, 66, 53, 12, kClassEdit, nullptr, nullptr},
    {kCheck, kPlusSign, 132, 62, 110, 10, kClassButton, nullptr, "&Forza segno +"},
}};
constexpr auto kAngleItems = Join(Radios(7, 4, "Unit\xc3\xa0", kAngleIds, kAngleTexts), kAngleSymbolItems,
                                  Decimals(4), Bottom(88, "1 angolo giro = %s"));

template <size_t N>
constexpr DialogTemplate Dialog(int32_t id, int16_t height, const char* caption, const std::array<Item, N>& items) {
    // The template points into items and does not copy them, so the array must have static
    // storage, as the namespace-level arrays above have.
    return {id, DS_SETFONT, 250, height, caption, 8, "MS Sans Serif", items.data(), static_cast<int32_t>(N)};
}

const DialogTemplate kTemplates[] = {
    Dialog(20000, 218, "Unit\xc3\xa0 di Misura Lineare", kLinearItems),
    Dialog(20001, 124, "Unit\xc3\xa0 di Misura Angolare", kAngleItems),
    Dialog(20002, 278, "Unit\xc3\xa0 di Misura Forza", kForceItems),
    Dialog(20003, 218, "Unit\xc3\xa0 di Misura %s", kDerivedItems),
    Dialog(20013, 218, "Unit\xc3\xa0 di Misura Tempo", kTimeItems),
    Dialog(20014, 218, "Unit\xc3\xa0 di Misura Massa", kMassItems),
    Dialog(20015, 168, "Unit\xc3\xa0 di Misura Temperatura", kTemperatureItems),
};

} // namespace

// Hands the id back so that a constructor can call it inside the base-class initialiser, which
// puts the registration before CDialog is built. The static makes it happen once, however many
// dialogs are opened.
int32_t RegisterUnitTemplates(int32_t id) {
    static const bool registered = [] {
        RegisterDialogTemplates(kTemplates);
        return true;
    }();
    (void)registered;
    return id;
}

namespace {

// ---- records and values ----

bool IsWideCategory(int32_t category) {
    // Angles and forces carry a second real: for forces the newtons in one kgf, for angles an
    // amount taken off the full turn in the preview.
    return category == 1000 || category == 1400;
}

// The narrow record's fields after its value sit where the wide one has them after its second
// real.
constexpr size_t kNarrowTail = sizeof(UnitRecord) - 8;

// Gives every category the wide shape, so the dialogs handle a single record type. For a narrow
// category the second real stays 0.
UnitRecordWide FetchRecord(int32_t category) {
    UnitRecordWide wide{};
    if (IsWideCategory(category)) {
        GetValueGV(&wide, category);
    } else {
        UnitRecord narrow{};
        GetValueGV(&narrow, category);
        wide.value = narrow.value;
        // Copies everything from kind to the end of the narrow record in one go. This holds only
        // while both records lay out the fields from kind on alike and the narrow one starts with
        // its 8-byte value.
        std::memcpy(&wide.kind, &narrow.kind, kNarrowTail);
    }
    return wide;
}

// The reverse of FetchRecord. The record must go back in the size the engine keeps for its
// category, so the second real is dropped for a narrow one.
void StoreRecordInEngine(int32_t category, const UnitRecordWide& wide) {
    if (IsWideCategory(category)) {
        PutValueGV(&wide, category);
        return;
    }
    UnitRecord narrow{};
    narrow.value = wide.value;
    std::memcpy(&narrow.kind, &wide.kind, kNarrowTail);
    PutValueGV(&narrow, category);
}

QString RecordText(const char16_t* field, uint8_t length, int capacity) {
    // The length comes from the record, so it is capped at the field's size: a stored length of 40
    // in a 16-character symbol reads 16 characters.
    return platform::AnsiToQString(DOCWideToAnsi(field, std::min<int>(length, capacity)));
}

QString Text(int32_t id) {
    return ShellText(id);
}

// As the masks show the value: with the point whatever the user's locale.
QString FormatNumber(const QString& format, double value) {
    // The format has to hold exactly one conversion for a real, as the PreviewFormat methods build
    // it: "%.2f" with 39.3701 gives "39.37".
    return QString::fromStdString(platform::FormatCPrintf(format.toLatin1().constData(), value));
}

} // namespace

// ---- common behaviour ----

CUnitaMisuraDlg::CUnitaMisuraDlg(int32_t templateId, int32_t category, QWidget* parent)
    : CDialog(RegisterUnitTemplates(templateId), parent), m_nCategory(category) {}

// LoadRecord comes before the base call so that the members are filled by the time the controls
// are set up. ApplyUnitChoice comes after it because it changes controls, which must exist by
// then.
BOOL CUnitaMisuraDlg::OnInitDialog() {
    m_record = FetchRecord(m_nCategory);
    LoadRecord();
    CDialog::OnInitDialog();
    LimitShellTextField(qobject_cast<QLineEdit*>(GetDlgItem(kEditName)), 32);
    LimitShellTextField(qobject_cast<QLineEdit*>(GetDlgItem(kEditSymbol)), 16);
    // Has to be taken before the first UpdatePreview, which overwrites the control's text and with
    // it the "%s" marks.
    m_strPreviewTemplate = GetWindowText(GetDlgItem(kPreview));
    ApplyUnitChoice();
    UpdateData(FALSE);
    UpdatePreview();
    return TRUE;
}

void CUnitaMisuraDlg::LoadRecord() {
    m_nDecimals = std::clamp<int32_t>(m_record.decimals, 0, 8);
    // Stored types 1 and 2 become radios 0 and 1, and any other value becomes radio 2, the mixed
    // format.
    m_nNumberType = m_record.numberType == 1 ? 0 : m_record.numberType == 2 ? 1 : 2;
    // Kinds count from 1 and radios from 0, so kind 2 of a length selects centimetres. A kind
    // outside the dialog's units goes to the nearest one; kind 0 selects the first.
    m_nUnit = std::clamp<int32_t>(m_record.kind - 1, 0, UnitCount() - 1);
    m_bSign = (m_record.signFlag & 1) ? 1 : 0;
    // The stored values become the user's unit even when the record holds a fixed one, so a first
    // click on Utente starts from the unit in use and not from blank fields.
    m_dUserFactor = m_record.value;
    m_strUserName = RecordText(m_record.name, m_record.nameLength, 32);
    m_strUserSymbol = RecordText(m_record.symbol, m_record.symbolLength, 16);
}

// Runs in both directions. Reading can stop part of the way with some members already changed, so
// a caller that carries on after a failure has to restore the ones it relies on.
void CUnitaMisuraDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, FirstUnitId(), m_nUnit);
    DDX_Radio(pDX, kFirstNumberType, m_nNumberType);
    DDX_Radio(pDX, kFirstDecimals, m_nDecimals);
    DDX_Check(pDX, kPlusSign, m_bSign);
    DDX_Text(pDX, kEditName, m_strName);
    DDX_Text(pDX, kEditSymbol, m_strSymbol);
    // Last, so that a factor that cannot be read leaves every other choice read.
    DDX_Real(pDX, kEditFactor, m_dFactor);
}

void CUnitaMisuraDlg::SetEditable(int id, bool editable) {
    // Read-only rather than disabled, so the text of a fixed unit can still be selected and
    // copied. A dialog without the field is passed over.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setReadOnly(!editable);
}

// Sets the members and the edit locks but not the texts on screen; UpdateData(FALSE) has to
// follow. Anything typed must have been read and kept before, since it is overwritten here.
void CUnitaMisuraDlg::ApplyUnitChoice() {
    const bool user = m_nUnit == UserUnit();
    if (user) {
        m_dFactor = m_dUserFactor;
        m_strName = m_strUserName;
        m_strSymbol = m_strUserSymbol;
    } else {
        // Factor and symbol go in with their present values, which the derived categories pass on
        // to DOCDerivedUnit.
        FixedUnit(m_nUnit, m_dFactor, m_strName, m_strSymbol);
    }
    // 16 and 32 are the sizes of the record's symbol and name fields, so what is shown is no
    // longer than what StoreRecord can put away.
    m_strSymbol = platform::LeftWholeChars(m_strSymbol, 16);
    m_strName = platform::LeftWholeChars(m_strName, 32);
    for (int id : {kEditName, kEditSymbol, kEditFactor})
        SetEditable(id, user);
}

// Call it when the user's unit is being left, after the controls have been read and before
// ApplyUnitChoice replaces the members.
void CUnitaMisuraDlg::KeepUserUnit() {
    m_dUserFactor = m_dFactor;
    m_strUserName = m_strName;
    m_strUserSymbol = m_strSymbol;
}

// Builds a printf format from the three format choices: exponential with 3 decimals and a forced
// sign gives "%+.3e".
QString CUnitaMisuraDlg::PreviewFormat() const {
    static const char kLetters[] = {'f', 'e', 'g'};
    return QStringLiteral("%") + (m_bSign ? QStringLiteral("+") : QString()) + QStringLiteral(".") +
           QString::number(m_nDecimals) + QLatin1Char(kLetters[std::clamp(m_nNumberType, 0, 2)]);
}

void CUnitaMisuraDlg::UpdatePreview() {
    QWidget* preview = GetDlgItem(kPreview);
    if (!preview) return;
    // Tested before PreviewValues, which in several classes divides by the factor. Temperature and
    // angle dialogs have no factor field and skip the test; for kelvin the factor is rightly 0.
    if (GetDlgItem(kEditFactor) && !IsUnitFactorKept(m_dFactor)) {
        SetWindowText(preview, Text(kMsgFactorWrong));
        return;
    }
    const QString format = PreviewFormat();
    QString text = m_strPreviewTemplate;
    qsizetype from = 0;
    // Fills the "%s" marks from left to right and stops when the template has none left. With
    // factor 0.01 and two decimals, "%s metro = %s %s" becomes "1.00 metro = 100.00" followed by
    // the symbol.
    for (const PreviewItem& item : PreviewValues()) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        const QString value = item.number ? FormatNumber(format, item.value) : item.text;
        text.replace(at, 2, value);
        // The search goes on behind the inserted text, so a symbol in which the user typed "%s" is
        // not taken for the next mark.
        from = at + value.size();
    }
    SetWindowText(preview, text);
}

QString CUnitaMisuraDlg::PreviewText() const {
    return GetWindowText(GetDlgItem(kPreview));
}

bool CUnitaMisuraDlg::ReadFactor(double& factor) const {
    int32_t position = 0;
    return pxr::shell::ParseMaskReal(platform::QStringToAnsi(GetWindowText(GetDlgItem(kEditFactor))), factor,
                                     position);
}

bool CUnitaMisuraDlg::TakeOver() {
    return UpdateData(TRUE);
}

// Handles three kinds of event: a new unit reads and rewrites every field, a format choice reads
// only the format controls, and leaving the symbol or factor field refreshes the preview.
// Everything else goes to CDialog.
BOOL CUnitaMisuraDlg::OnCommand(int id, UINT notifyCode) {
    const bool clicked = notifyCode == BN_CLICKED;
    if (clicked && id >= FirstUnitId() && id < FirstUnitId() + UnitCount()) {
        // Still the old unit here: the click has changed the radio on screen but not the member,
        // which TakeOver is about to read.
        const int32_t before = m_nUnit;
        if (!TakeOver()) {
            // What was typed is to be corrected before another unit is shown.
            if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(FirstUnitId() + before))) radio->setChecked(true);
            // The exchange reads the unit radio before the factor, so a refused factor leaves the
            // new index in m_nUnit. Without this line the member and the radio just set back would
            // disagree.
            m_nUnit = before;
            return TRUE;
        }
        if (before == UserUnit()) KeepUserUnit();
        ApplyUnitChoice();
        UpdateData(FALSE);
        UpdatePreview();
        return TRUE;
    }
    const bool format = std::find(std::begin(kNumberTypes), std::end(kNumberTypes), id) != std::end(kNumberTypes) ||
                        id == kFirstDecimals || (id >= kOtherDecimals && id <= kLastDecimals) || id == kPlusSign;
    if (clicked && format) {
        // A partial exchange: the factor is not read, so a half-typed number does not get in the
        // way of changing the format.
        CDataExchange exchange(this, TRUE);
        DDX_Radio(&exchange, kFirstNumberType, m_nNumberType);
        DDX_Radio(&exchange, kFirstDecimals, m_nDecimals);
        DDX_Check(&exchange, kPlusSign, m_bSign);
        UpdatePreview();
        return TRUE;
    }
    // The name field is left out because the preview does not use it.
    if (notifyCode == EN_KILLFOCUS && (id == kEditSymbol || id == kEditFactor) && isVisible()) {
        m_strSymbol = GetWindowText(GetDlgItem(kEditSymbol));
        // 0 replaces the earlier factor, so the preview does not go on showing a number that the
        // field no longer holds.
        if (GetDlgItem(kEditFactor) && !ReadFactor(m_dFactor)) m_dFactor = 0;
        UpdatePreview();
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

// Checks the factor before touching m_record, so a refusal leaves the record as it was. The
// indexes go back by the reverse of LoadRecord: radio 0 of the units is stored as kind 1.
bool CUnitaMisuraDlg::StoreRecord() {
    if (QWidget* factor = GetDlgItem(kEditFactor); factor && !IsUnitFactorKept(m_dFactor)) {
        ShowShellMessage(kMsgFactorInvalid);
        if (m_nCategory != 1100) SelectRefusedValue(factor);
        return false;
    }
    SetUnitText(platform::QStringToAnsi(m_strName), m_record.nameLength, m_record.name, 32);
    SetUnitText(platform::QStringToAnsi(m_strSymbol), m_record.symbolLength, m_record.symbol, 16);
    m_record.decimals = static_cast<uint8_t>(m_nDecimals);
    m_record.value = m_dFactor;
    m_record.numberType = static_cast<uint8_t>(m_nNumberType + 1);
    m_record.kind = static_cast<uint8_t>(m_nUnit + 1);
    m_record.signFlag = m_bSign ? 1 : 0;
    return true;
}

// A refused value returns without closing, so the user can correct it in place.
void CUnitaMisuraDlg::OnOK() {
    if (!UpdateData(TRUE) || !StoreRecord()) return;
    // Must come before the update of the derived units, which is given no argument and so can
    // learn of the new base unit only from the stored records.
    StoreRecordInEngine(m_nCategory, m_record);
    if (UpdatesDerivedUnits()) DOCUpdateDerivedUnits();
    EndDialog(IDOK);
}

// ---- lengths, time, mass ----

CUnitaMisuraLin::CUnitaMisuraLin(QWidget* parent) : CUnitaMisuraDlg(20000, 1100, parent) {}

// The factor is the length of one unit in metres. Only indexes 0 to 3 have an entry; Utente takes
// the other branch in ApplyUnitChoice. Centimetres, index 1, take the name 20230 and the symbol
// 20234.
void CUnitaMisuraLin::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    static constexpr double kFactors[] = {1.0, 0.01, 0.001, 0.0254};
    factor = kFactors[index];
    name = Text(20229 + index);
    symbol = Text(20233 + index);
}

std::vector<PreviewItem> CUnitaMisuraLin::PreviewValues() const {
    // How many units make one metre: for inches 1 / 0.0254, about 39.37.
    return {{true, 1.0, {}}, {true, 1.0 / m_dFactor, {}}, {false, 0, m_strSymbol}};
}

CUnitaMisuraTempo::CUnitaMisuraTempo(QWidget* parent) : CUnitaMisuraDlg(20013, 1200, parent) {}

void CUnitaMisuraTempo::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    static constexpr double kFactors[] = {1.0, 60.0, 3600.0};
    factor = kFactors[index];
    name = Text(20259 + index);
    symbol = Text(20262 + index);
}

std::vector<PreviewItem> CUnitaMisuraTempo::PreviewValues() const {
    // Reads the other way round from lengths, one unit in seconds, so the factor is shown as it
    // is: an hour gives 3600.
    return {{true, 1.0, {}}, {false, 0, m_strSymbol}, {true, m_dFactor, {}}};
}

CUnitaMisuraMassa::CUnitaMisuraMassa(QWidget* parent) : CUnitaMisuraDlg(20014, 1300, parent) {}

void CUnitaMisuraMassa::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    static constexpr double kFactors[] = {1.0, 1000.0};
    factor = kFactors[index];
    name = Text(20265 + index);
    symbol = Text(20267 + index);
}

std::vector<PreviewItem> CUnitaMisuraMassa::PreviewValues() const {
    // How many units make one kilogram: for tonnes 1 / 1000 = 0.001, which takes three decimals to
    // show in the fixed format.
    return {{true, 1.0, {}}, {true, 1.0 / m_dFactor, {}}, {false, 0, m_strSymbol}};
}

// ---- forces ----

CUnitaMisuraForza::CUnitaMisuraForza(QWidget* parent) : CUnitaMisuraDlg(20002, 1400, parent) {}

int CUnitaMisuraForza::FirstUnitId() const {
    // The S.I. ids descend from here, so the base's test for ids counting upwards from the first
    // does not fit them. This class's OnCommand takes the clicks on both unit groups before the
    // base sees them.
    return kSIUnits[0];
}

void CUnitaMisuraForza::LoadRecord() {
    CUnitaMisuraDlg::LoadRecord();
    // The tens digit of the kind is the system and the units digit the unit: kind 2 is kiloNewton,
    // kind 12 is ton. This replaces the index the base took from the whole kind.
    m_nSystem = m_record.kind / 10 == 1 ? 1 : 0;
    m_nUnit = m_nTechnicalUnit = std::clamp(m_record.kind % 10 - 1, 0, 2);
    // The record holds a user unit for one system only; the other system's starts from a factor of
    // 1.
    m_dOtherUserFactor = 1.0;
    m_dKgfToN = m_record.second;
}

void CUnitaMisuraForza::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kSystemSI, m_nSystem);
    DDX_Radio(pDX, kTechnicalUnits[0], m_nTechnicalUnit);
    DDX_Real(pDX, kEditKgfToN, m_dKgfToN);
    CUnitaMisuraDlg::DoDataExchange(pDX);
}

// In newtons for the S.I. and in kgf for the technical system, so 1000 serves both kiloNewton and
// ton. Only indexes 0 and 1 have texts of their own here.
void CUnitaMisuraForza::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    factor = index == 0 ? 1.0 : 1000.0;
    name = Text((m_nSystem == 0 ? 20238 : 20240) + index);
    symbol = Text((m_nSystem == 0 ? 20242 : 20244) + index);
}

void CUnitaMisuraForza::ApplyUnitChoice() {
    // The base works on the radio of the system shown.
    const int32_t siUnit = m_nUnit;
    // Lends the technical index to m_nUnit for the length of the base call.
    if (m_nSystem == 1) m_nUnit = m_nTechnicalUnit;
    CUnitaMisuraDlg::ApplyUnitChoice();
    // Put back before the controls are written, or the S.I. group would take over the technical
    // choice.
    m_nUnit = siUnit;
    // The conversion counts only in the technical system: the S.I. preview and the check on OK
    // leave it out.
    SetEditable(kEditKgfToN, m_nSystem == 1);
    for (int id : kSIUnits)
        if (QWidget* radio = GetDlgItem(id)) radio->setEnabled(m_nSystem == 0);
    for (int id : kTechnicalUnits)
        if (QWidget* radio = GetDlgItem(id)) radio->setEnabled(m_nSystem == 1);
}

BOOL CUnitaMisuraForza::OnCommand(int id, UINT notifyCode) {
    if (notifyCode != BN_CLICKED) return CUnitaMisuraDlg::OnCommand(id, notifyCode);
    const bool system = id == kSystemSI || id == kSystemTechnical;
    const bool si = std::find(std::begin(kSIUnits), std::end(kSIUnits), id) != std::end(kSIUnits);
    const bool technical =
        std::find(std::begin(kTechnicalUnits), std::end(kTechnicalUnits), id) != std::end(kTechnicalUnits);
    if (!system && !si && !technical) return CUnitaMisuraDlg::OnCommand(id, notifyCode);
    const int32_t beforeSystem = m_nSystem;
    const int32_t beforeSI = m_nUnit;
    const int32_t beforeTechnical = m_nTechnicalUnit;
    // The unit shown until this click, taken from the group of the system that was active then.
    const int32_t before = beforeSystem == 0 ? beforeSI : beforeTechnical;
    if (!TakeOver()) {
        // The system and both unit radios are read before the numbers, so all three may have
        // changed by the time a number is refused. Screen and members are set back together.
        const int restore[] = {beforeSystem == 0 ? kSystemSI : kSystemTechnical, kSIUnits[beforeSI],
                               kTechnicalUnits[beforeTechnical]};
        for (int radio : restore)
            if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(radio))) button->setChecked(true);
        m_nSystem = beforeSystem;
        m_nUnit = beforeSI;
        m_nTechnicalUnit = beforeTechnical;
        return TRUE;
    }
    // Before the swap below, while m_dUserFactor and its texts still belong to the system being
    // left. A factor of 5 typed for the S.I. moves to the "other" members on a change to Tecnico
    // and returns on the way back.
    if (before == UserUnit()) KeepUserUnit();
    if (m_nSystem != beforeSystem) {
        // Each system keeps its own user unit.
        std::swap(m_dUserFactor, m_dOtherUserFactor);
        std::swap(m_strUserName, m_strOtherUserName);
        std::swap(m_strUserSymbol, m_strOtherUserSymbol);
    }
    ApplyUnitChoice();
    UpdateData(FALSE);
    UpdatePreview();
    return TRUE;
}

std::vector<PreviewItem> CUnitaMisuraForza::PreviewValues() const {
    // A technical factor counts kgf. With 10 N to the kgf, a ton is 1000 * 10 = 10000 N, and one
    // newton shows as 0.0001 ton.
    const double newtons = m_nSystem == 1 ? m_dFactor * m_dKgfToN : m_dFactor;
    return {{true, 1.0, {}}, {true, 1.0 / newtons, {}}, {false, 0, m_strSymbol}};
}

bool CUnitaMisuraForza::StoreRecord() {
    // Checked first, so that a refusal comes before the base has written anything into the record.
    if (m_nSystem == 1 && !IsUnitFactorKept(m_dKgfToN)) {
        ShowShellMessage(kMsgKgfToNInvalid);
        SelectRefusedValue(GetDlgItem(kEditKgfToN));
        return false;
    }
    if (!CUnitaMisuraDlg::StoreRecord()) return false;
    // Replaces the kind the base stored, which knows nothing of the system: kgf, ton and Utente
    // become 11, 12 and 13, as LoadRecord takes them apart.
    m_record.kind = static_cast<uint8_t>(m_nSystem == 1 ? m_nTechnicalUnit + 11 : m_nUnit + 1);
    m_record.second = m_dKgfToN;
    return true;
}

// ---- temperature ----

CUnitaMisuraTemperatura::CUnitaMisuraTemperatura(QWidget* parent) : CUnitaMisuraDlg(20015, 1500, parent) {}

void CUnitaMisuraTemperatura::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    // An offset in kelvin, not a multiplier.
    factor = index == 0 ? 0.0 : 273.15;
    name = Text(20289 + index);
    symbol = Text(20318 + index);
}

std::vector<PreviewItem> CUnitaMisuraTemperatura::PreviewValues() const {
    // Shows where absolute zero lies on the chosen scale: -273.15 for centigrade.
    return {{true, 0.0, {}}, {true, -m_dFactor, {}}, {false, 0, m_strSymbol}};
}

// ---- derived categories ----

CUnitaMisuraDerivata::CUnitaMisuraDerivata(int32_t category, QWidget* parent)
    : CUnitaMisuraDlg(20003, category, parent) {}

BOOL CUnitaMisuraDerivata::OnInitDialog() {
    CUnitaMisuraDlg::OnInitDialog();
    QString caption = windowTitle();
    // Done after the base call, when the dialog has the template's caption with its "%s".
    caption.replace(QLatin1String("%s"), Text(UnitCategoryTitleId(m_nCategory)));
    setWindowTitle(caption);
    return TRUE;
}

void CUnitaMisuraDerivata::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    // A derived unit is named after its category, whether it is the principal one or the one made
    // of the base units.
    name = Text(UnitCategoryNameId(m_nCategory));
    if (index == 0) {
        factor = 1.0;
        symbol = Text(UnitPrincipalSymbolId(m_nCategory));
        return;
    }
    std::string label = platform::QStringToAnsi(symbol);
    // The unit that follows from the current base units. Factor and label go in with their present
    // values and come back as the result.
    DOCDerivedUnit(m_nCategory, factor, label);
    symbol = platform::AnsiToQString(label);
}

QString CUnitaMisuraDerivata::PreviewFormat() const {
    if (m_nNumberType != 2) return CUnitaMisuraDlg::PreviewFormat();
    // The "#" keeps the trailing zeros that "g" drops: with precision 3 the value 1 shows as
    // "1.00" and not "1". In this format the precision counts significant digits, not decimals.
    return QString::asprintf(m_bSign ? "%%#+.%dg" : "%%#.%dg", m_nDecimals);
}

std::vector<PreviewItem> CUnitaMisuraDerivata::PreviewValues() const {
    // One principal unit expressed in the chosen one: a moment unit with factor 1000 gives 0.001.
    return {{true, 1.0, {}},
            {false, 0, Text(UnitPrincipalSymbolId(m_nCategory))},
            {true, 1.0 / m_dFactor, {}},
            {false, 0, m_strSymbol}};
}

// ---- angles ----

CUnitaMisuraAng::CUnitaMisuraAng(QWidget* parent) : CUnitaMisuraDlg(20001, 1000, parent) {}

void CUnitaMisuraAng::LoadRecord() {
    // First, because the lines below need the unit index and the stored symbol it sets.
    CUnitaMisuraDlg::LoadRecord();
    m_aSymbols[0] = QStringLiteral("rad");
    m_aSymbols[1] = QStringLiteral("GssD");
    m_aSymbols[2] = QStringLiteral("GcsD");
    // The record's own symbol stays with its unit.
    m_aSymbols[m_nUnit] = m_strUserSymbol;
}

void CUnitaMisuraAng::FixedUnit(int index, double& factor, QString& name, QString& symbol) const {
    // Radians in one unit, half a turn being 180 sexagesimal or 200 centesimal degrees.
    static constexpr double kFactors[] = {1.0, std::numbers::pi / 180, std::numbers::pi / 200};
    factor = kFactors[index];
    name = Text(20254 + index);
    symbol = m_aSymbols[index];
}

void CUnitaMisuraAng::ApplyUnitChoice() {
    // The base locks the symbol field for a fixed unit, so the unlocking has to come after it.
    CUnitaMisuraDlg::ApplyUnitChoice();
    // The symbol of every unit may be typed.
    SetEditable(kEditSymbol, true);
}

BOOL CUnitaMisuraAng::OnCommand(int id, UINT notifyCode) {
    // Saved before the base handles the click, while m_nUnit is still the old unit; afterwards the
    // field shows the symbol of the new one.
    if (notifyCode == BN_CLICKED && id >= FirstUnitId() && id < FirstUnitId() + UnitCount()) {
        // A symbol typed for one unit stays with it.
        m_aSymbols[m_nUnit] = GetWindowText(GetDlgItem(kEditSymbol));
    }
    return CUnitaMisuraDlg::OnCommand(id, notifyCode);
}

QString CUnitaMisuraAng::PreviewFormat() const {
    // Sign and number type play no part for angles. The blank at the end separates the number from
    // the symbol appended to it.
    return QStringLiteral("%.") + QString::number(m_nDecimals) + QStringLiteral("f ");
}

std::vector<PreviewItem> CUnitaMisuraAng::PreviewValues() const {
    // The full turn in the chosen unit: with a second real of 0 it gives 360 for sexagesimal and
    // 400 for centesimal degrees. Number and symbol go out as one text because the template has a
    // single "%s".
    const double turn = (2 * std::numbers::pi - m_record.second) / m_dFactor;
    return {{false, 0, FormatNumber(PreviewFormat(), turn) + m_strSymbol}};
}

bool CUnitaMisuraAng::StoreRecord() {
    // Put aside because the base overwrites it from m_nNumberType, for which this dialog has no
    // radios.
    const uint8_t numberType = m_record.numberType;
    if (!CUnitaMisuraDlg::StoreRecord()) return false;
    // Angles are always shown fixed-point: the number type is kept as it is.
    m_record.numberType = numberType;
    return true;
}

// ---- commands ----

bool UnitCommandHasDialog(uint32_t command) {
    // 0 means that the command belongs to no unit category.
    const int32_t category = UnitCategoryOfCommand(command);
    if (category == 0) return false;
    // Derived categories of the shell only have no record in the engine.
    return !IsDerivedUnitCategory(category) || UnitRecordSize(category) != 0;
}

// Returns a new dialog for the command, or nullptr where there is none, which the caller has to
// test for.
CUnitaMisuraDlg* CreateUnitDialog(uint32_t command, QWidget* parent) {
    switch (command) {
    case 21110: return new CUnitaMisuraLin(parent);
    case 21111: return new CUnitaMisuraAng(parent);
    case 21112: return new CUnitaMisuraForza(parent);
    case 21130: return new CUnitaMisuraMassa(parent);
    case 21131: return new CUnitaMisuraTempo(parent);
    case 21132: return new CUnitaMisuraTemperatura(parent);
    default: break;
    }
    // Needed because the switch names only the base categories: without it, any other command
    // would open the derived dialog, even one whose category has no record to edit.
    if (!UnitCommandHasDialog(command)) return nullptr;
    return new CUnitaMisuraDerivata(UnitCategoryOfCommand(command), parent);
}

} // namespace pxr::app
