/*
 * Lets the user edit the properties of a drawing object, or of one of its elements, working
 * directly on the record the caller passes in. A fixed set of row controls acts as a window onto a
 * longer property table: control row i shows parameter m_nFirst + i of whichever table Current()
 * selects. Data passes both ways through UpdateData and ExchangeRow, so a change of scroll place
 * or element first saves the visible rows, then rewrites names, variable lists and enabling, and
 * loads the fields last. A row may also be bound to a module variable, with array indices packed
 * into integer links. OnApply checks the values before the dialog closes with IDOK.
 */
#include "cad/views/property_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "cad/engine/commands/element_rows.h"
#include "cad/engine/commands/property_rows.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/dialog_lists.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"
#include "cad/views/color_style_table.h"
#include "cad/views/spin_button.h"
#include "cad/views/style_select_dialogs.h"
#include "cad/views/style_table_base.h"
#include "cad/views/style_tables.h"
#include "cad/views/text_input_dialogs.h"
#include "cad/views/value_dialogs.h"
#include "platform/ui/status_bar.h"
#include "uilib/window_placement.h"

namespace {

// The characters a text row's field and the object's text behind it keep: its value slot less
// the terminating zero.
int32_t TextRowLimit(const RigaProprieta& row) {
    // The slot is counted in bytes and a character takes two, so 128 bytes give 64 - 1 = 63
    // characters. A slot of 0 bytes would give -1, which the maximum turns into 0.
    return std::max(row.valueBytes / 2 - 1, 0);
}

// Controls of template 190.
constexpr int kIdColourStyle = 1406;
constexpr int kIdSwatch = 1405;
constexpr int kIdColourAttribute = 1414;
constexpr int kIdOtherStyle = 1381;
constexpr int kIdStyleAttribute = 1415;
constexpr int kIdDisplayControl = 1478;
constexpr int kIdLayer = 1555;
constexpr int kIdRowsGroup = 1411;
constexpr int kIdNameLabel = 1412;
constexpr int kIdValueLabel = 1413;
constexpr int kIdSpin = 1418;
constexpr int kIdParametersGroup = 1410;
constexpr int kIdVariableLabel = 1416;
constexpr int kIdDefaultLabel = 1417;
constexpr int kIdScroll = 1379;
constexpr int kIdOk = 101;
constexpr int kIdCancel = 1564;
constexpr int kIdExpand = 1408;
// The five controls of row i are these ids + i.
constexpr int kIdName = 10000;
constexpr int kIdValue = 11000;
constexpr int kIdVariable = 12000;
constexpr int kIdIndexButton = 13000;
constexpr int kIdDefault = 14000;
// CreateRow sizes its item array for these five bases, so a sixth control per row means enlarging
// that array too.
constexpr int kRowIds[5] = {kIdName, kIdValue, kIdVariable, kIdIndexButton, kIdDefault};

// Controls of templates 302 and 297.
constexpr int kIdForceColour = 1721;
constexpr int kIdForceThickness = 1724;
constexpr int kIdForceZoom = 1727;
constexpr int kIdArrayName = 1701;
constexpr int kIdIndexGroup[2] = {1702, 1712};
constexpr int kIdIndexDirect[2] = {1703, 1713};
constexpr int kIdIndexByVariable[2] = {1704, 1714};
constexpr int kIdIndexLabel[2] = {1705, 1715};
constexpr int kIdIndexEdit[2] = {1706, 1716};
constexpr int kIdIndexVariable[2] = {1707, 1717};

// Strings.
constexpr int32_t kStrTitolo = 2000;           // "Proprietà %s"
constexpr int32_t kStrAltroStile = 2100;       // "Stile &Linea" .. "Stile &Punto" (2100-2104)
constexpr int32_t kStrParametroAssente = 2110; // "Parametro assente"
constexpr int32_t kStrParametriAperto = 372;   // "<<  &Parametri"
constexpr int32_t kStrParametriChiuso = 373;   // "&Parametri  >>"
constexpr int32_t kMsgDiversoDaZero = 2106;
constexpr int32_t kMsgMaggioreUguale = 2107;
constexpr int32_t kMsgMaggiore = 2108;
constexpr int32_t kMsgLati = 2109;
constexpr int32_t kMsgOrigine = 2113;
constexpr int32_t kMsgTestoVuoto = 2114;
constexpr int32_t kPropertyMsgNumeroNonValido = 244;
constexpr int32_t kNomeImmagine = 11923;

// The first two flags decide whether a row can be typed in or bound to a variable. The value rules
// from kFlagNonZero on are tested as an else-if chain in CheckParameter, apart from the multi-line
// flag, which turns a click on the row into the text editor.
constexpr int32_t kFlagSolaLettura = 0x1;
constexpr int32_t kFlagNonLegabile = 0x2;
constexpr int32_t kFlagNonZero = 0x10;
constexpr int32_t kFlagNonNegativo = 0x20;
constexpr int32_t kFlagPositivo = 0x40;
constexpr int32_t kFlagLati = 0x80;
constexpr int32_t kFlagOrigine = 0x100;
constexpr int32_t kFlagTestoMultiriga = 0x200;
constexpr int32_t kFlagTestoVisibile = 0x400;

constexpr int32_t kUnitLength = 101;
constexpr int32_t kUnitVolume = 103;
constexpr int32_t kUnitAngle = 201;

constexpr int32_t kValueBackground = 101;
constexpr int32_t kValueVariableCount = 12;
constexpr int32_t kAccessGet = 11;
constexpr int32_t kColoreSostitutivo = 20; // the colour style shown for "the objects differ"
constexpr int32_t kLayerNessuno = 128;
// Offset that pushes a directly given array index far below zero, so that one integer can hold
// either a variable's code (positive) or an index.
constexpr int32_t kIndiceDirettoBase = 1000000001;
constexpr int32_t kElementiModo1 = 1;
constexpr int32_t kElementiModo2 = 2;
constexpr int kMaxTextChars = 63;

// BuildRows reads the window place under this name and done() writes it, so both must keep using
// the same one.
const QString kPropertySection = QStringLiteral("InputProperty");

// The other style's kinds in the order they are looked for, with their index in the style codes.
constexpr int32_t kOtherKinds[5] = {kStileLinea, kStileTesto, kStileQuota, kStileCampitura, kStilePunto};
// The display-control bits each kind allows (bit 0 colour, 1 thickness, 2 style zoom).
constexpr int32_t kOtherKindMask[5] = {6, 4, 7, 6, 6};

// Position of a kind in the record's styleCodes array, where the colour style sits at 0.
int32_t CodeIndex(int32_t kind) {
    return kind - kStileColore;
}

// A code of -1 or -3 means there is no style to show. The other values count as present, including
// 0 (the object's own data) and -2 (the selected objects differ).
bool Present(int32_t code) {
    return code != -1 && code != -3;
}

// Show, Enable, Checked and SetChecked tolerate an id that has no control, so callers need not
// test for it.
void Show(CDialog& dialog, int id, bool visible) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setVisible(visible);
}

void Enable(CDialog& dialog, int id, bool enable) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enable);
}

int32_t Checked(CDialog& dialog, int id) {
    auto* box = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
    return box && box->isChecked() ? 1 : 0;
}

void SetChecked(CDialog& dialog, int id, bool checked) {
    if (auto* box = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))) box->setChecked(checked);
}

// The variable with that code, found by walking the module's table so that a binding to a
// variable deleted since never reaches a failing lookup. The name is given when asked for.
bool FindVariable(const RecordModulo& module, int32_t code, VoceVariabile& entry, const uint8_t*& value,
                  QString* name = nullptr) {
    // Unbound rows hold 0 and direct index links are negative, so both leave here before the table
    // is walked.
    if (code <= 0) return false;
    int32_t count = 0;
    LoadValueMD(const_cast<RecordModulo&>(module), &count, kValueVariableCount);
    for (int32_t position = 1; position <= count; ++position) {
        ElementoNomeVariabile nameElement{};
        const char16_t* characters = nullptr;
        // The negated position asks for the entry by its place in the table instead of by its
        // code; the code is compared afterwards.
        GetVariabile(module, entry, value, nameElement, characters, -position);
        if (entry.codice != code) continue;
        // The name's length is in bytes, hence the halving. Without characters the length is
        // forced to 0 and the name comes out empty.
        if (name) *name = QString::fromUtf16(characters, characters ? nameElement.lunghezza / 2 : 0);
        // A variable that exists but has no value counts as not found, although entry and name
        // have been filled in by then.
        return value != nullptr;
    }
    return false;
}

// Lengths, areas and volumes by their power, angles, or plain numbers.
class LengthPowerScope {
  public:
    // LengthPower is global state that the length exchange relies on. Putting the old power back
    // in the destructor covers every way out of the scope, including an exception thrown by the
    // exchange.
    explicit LengthPowerScope(int32_t power) : saved_(LengthPower) { LengthPower = power; }
    ~LengthPowerScope() { LengthPower = saved_; }

  private:
    int32_t saved_;
};

// Lengths and angles in the user's units and their format; a plain number (a scale factor, a
// count) in the fewest digits that give back exactly the value held.
QString RealText(int32_t unit, double value) {
    // Units 101 to 103 become powers 1 to 3, so 103 is formatted as a volume with power 3.
    if (unit >= kUnitLength && unit <= kUnitVolume)
        return FormatLength(unit - kUnitLength + 1, true, false, value);
    if (unit == kUnitAngle) return FormatAngle(true, true, value);
    // Comparing with 0 turns a negative zero into a plain one, so the field does not show "-0".
    return QString::number(value == 0 ? 0.0 : value, 'g', QLocale::FloatingPointShortest);
}

// Reads by the unit kind; shows as RealText does, without the rounding remainder that the
// exchange routines add: an untouched field keeps the value's every digit anyway.
void ExchangeRealInUnit(CDataExchange* pDX, int id, int32_t unit, double& value) {
    if (!pDX->m_bSaveAndValidate) {
        if (QWidget* control = pDX->PrepareEditCtrl(id)) SetWindowText(control, RealText(unit, value));
        return;
    }
    if (unit >= kUnitLength && unit <= kUnitVolume) {
        LengthPowerScope power(unit - kUnitLength + 1);
        DDX_UnitLength(pDX, id, value);
    } else if (unit == kUnitAngle) {
        DDX_UnitAngle(pDX, id, value);
    } else {
        DDX_Number(pDX, id, value);
    }
}

// Zero characters are left out as well as spaces, so an empty text, a blank one and one made of
// terminators all give false.
bool HasVisibleCharacter(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return !QChar(c).isSpace() && c != 0; });
}

} // namespace

// ---- reading a module's style records --------------------------------------------------------------

bool ReadModuleStyle(RecordModulo& module, int32_t kind, int32_t code, uint8_t* record) {
    // Copies the expanded style into the caller's record, which must have room for
    // DimensioneStileEspanso(kind) bytes. On false the record is left as it was, so callers that
    // ignore the result should initialise it first, as ShowSwatch does.
    StiliModulo* table = PointerStiliModulo(module, kind);
    // The code is looked up before AccessStiEdit is called, so a style that is missing from the
    // table ends in false and not in a failed access.
    if (!table || code <= 0 || BoxElementFind(table->voci, code) <= 0) return false;
    BoxElementHead entry{};
    entry.code = code;
    // The buffer is large enough for the biggest style kind and is aligned for its doubles; just
    // the part that belongs to this kind is copied out below.
    alignas(8) uint8_t buffer[kDimStileMassima] = {};
    DescrittoreNomeStile name{};
    char16_t units[kSlotNomeStile] = {};
    AccessStiEdit(module, *table, entry, buffer, name, units, 0, kAccessGet);
    std::memcpy(record, buffer, static_cast<size_t>(DimensioneStileEspanso(kind)));
    return true;
}

// ---- index links ----------------------------------------------------------------------------------

int32_t CodificaIndiceDiretto(int32_t lower, int32_t index) {
    // With lower 1 and index 5 the link is 1 - 5 - 1000000001 = -1000000005. An index not below
    // lower gives at most -1000000001, so it cannot be mistaken for a variable code. The distance
    // index - lower must stay within 1147483647, or the 32-bit result overflows.
    return lower - index - kIndiceDirettoBase;
}

// Turns a link back into an index. A positive link is the code of an integer variable, whose first
// four bytes are read; if it is missing or of another type, the index stays at lower.
int32_t IndiceDaLegame(const RecordModulo& module, int32_t link, int32_t lower, int32_t upper) {
    int32_t index = lower;
    if (link > 0) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        if (FindVariable(module, link, entry, value) && entry.tipo == kVariabileIntera &&
            entry.lunghezza >= 4)
            std::memcpy(&index, value, 4);
    } else {
        // Reverses CodificaIndiceDiretto: with lower 1 the link -1000000005 gives 1 + 1000000005 -
        // 1000000001 = 5. The sum runs in 64 bits because lower - link can exceed the 32-bit
        // range. A link of 0 lands far below lower and is clamped to it.
        index = static_cast<int32_t>(static_cast<int64_t>(lower) - link - kIndiceDirettoBase);
    }
    // A variable can hold a value outside the array, so the result is forced into the bounds. The
    // inner maximum keeps the clamp valid when upper is less than lower, where std::clamp would be
    // undefined.
    return std::clamp(index, lower, std::max(lower, upper));
}

// ---- CControlloAttributi ---------------------------------------------------------------------------

CControlloAttributi::CControlloAttributi(QWidget* parent) : CDialog(CadTemplate(302), parent) {}

// The caller sets m_nEnableMask before DoModal. Bit 0 governs the colour group, bit 1 the
// thickness and bit 2 the style zoom, so a mask of 6 greys out the three colour controls and
// leaves the other six usable.
BOOL CControlloAttributi::OnInitDialog() {
    const int groups[3][3] = {{1720, 1721, 1722}, {1723, 1724, 1725}, {1726, 1727, 1728}};
    for (int bit = 0; bit < 3; ++bit)
        for (int id : groups[bit])
            Enable(*this, id, (m_nEnableMask >> bit) & 1);
    return CDialog::OnInitDialog();
}

// DDX_Radio takes the first button of a group and exchanges the position of the checked one, so
// these members hold positions and not control ids.
void CControlloAttributi::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kIdForceColour, m_nColour);
    DDX_Radio(pDX, kIdForceThickness, m_nThickness);
    DDX_Radio(pDX, kIdForceZoom, m_nStyleZoom);
}

// ---- CInputPropArrayIndex --------------------------------------------------------------------------

CInputPropArrayIndex::CInputPropArrayIndex(RecordModulo& module, int32_t variable, QWidget* parent)
    : CDialog(CadTemplate(297), parent), m_module(module), m_nVariable(variable) {}

// Loads the array's bounds and splits each link into a choice (direct or by variable) plus the
// value to show for it. The caller must have filled m_nLink beforehand.
BOOL CInputPropArrayIndex::OnInitDialog() {
    VoceVariabile entry{};
    const uint8_t* value = nullptr;
    QString name;
    if (FindVariable(m_module, m_nVariable, entry, value, &name)) {
        m_nDimensions = entry.dimensioni;
        m_nLower[0] = entry.inferiore1;
        m_nUpper[0] = entry.superiore1;
        m_nLower[1] = entry.inferiore2;
        m_nUpper[1] = entry.superiore2;
    }
    SetWindowText(GetDlgItem(kIdArrayName), name);
    for (int g = 0; g < 2; ++g) {
        SetWindowText(GetDlgItem(kIdIndexLabel[g]),
                      QStringLiteral("Indice (%1 ÷ %2):").arg(m_nLower[g]).arg(m_nUpper[g]));
        m_nByVariable[g] = m_nLink[g] > 0 ? 1 : 0;
        // A link by variable has no typed index, so the edit field starts at the lower bound,
        // ready in case the user switches to a direct index.
        const int32_t index =
            m_nLink[g] > 0 ? m_nLower[g] : IndiceDaLegame(m_module, m_nLink[g], m_nLower[g], m_nUpper[g]);
        m_strIndex[g] = QString::number(std::max(index, m_nLower[g]));
        auto* box = qobject_cast<QComboBox*>(GetDlgItem(kIdIndexVariable[g]));
        const int32_t found = FillVariableList(m_module, box, m_nLink[g], kVariabileIntera, 1);
        if (box) box->setCurrentIndex(found);
        // A one-dimensional array uses just group 0; the controls of the second index are then
        // greyed out.
        const bool used = g < m_nDimensions;
        for (int id : {kIdIndexGroup[g], kIdIndexDirect[g], kIdIndexByVariable[g], kIdIndexLabel[g]})
            Enable(*this, id, used);
    }
    // The base call moves the members prepared above into the controls, so it has to come after
    // them. EnableIndex follows, to set the edit field and the list according to the radio choice.
    const BOOL result = CDialog::OnInitDialog();
    EnableIndex(0);
    EnableIndex(1);
    return result;
}

// For a used index exactly one of the edit field and the variable list is enabled. It reads
// m_nByVariable, so the radio buttons must have been exchanged before the call.
void CInputPropArrayIndex::EnableIndex(int group) {
    const bool used = group < m_nDimensions;
    Enable(*this, kIdIndexEdit[group], used && m_nByVariable[group] == 0);
    Enable(*this, kIdIndexVariable[group], used && m_nByVariable[group] == 1);
}

BOOL CInputPropArrayIndex::OnCommand(int id, UINT notifyCode) {
    for (int g = 0; g < 2; ++g) {
        if (notifyCode == BN_CLICKED && (id == kIdIndexDirect[g] || id == kIdIndexByVariable[g])) {
            // Brings the new radio choice into m_nByVariable, which EnableIndex reads next.
            UpdateData(TRUE);
            EnableIndex(g);
            return TRUE;
        }
    }
    return CDialog::OnCommand(id, notifyCode);
}

// The index is exchanged as text, so a half-typed number does not stop a switch between the radio
// buttons. OnOK does the parsing, and it also reads the variable list, which is not exchanged
// here.
void CInputPropArrayIndex::DoDataExchange(CDataExchange* pDX) {
    for (int g = 0; g < 2; ++g) {
        DDX_Radio(pDX, kIdIndexDirect[g], m_nByVariable[g]);
        DDX_Text(pDX, kIdIndexEdit[g], m_strIndex[g]);
    }
}

// Converts the choices back into links. A wrong entry beeps, gets the focus and keeps the dialog
// open.
void CInputPropArrayIndex::OnOK() {
    if (!UpdateData(TRUE)) return;
    // Links are gathered in a local copy so that a refusal at the second index leaves both members
    // unchanged. An index the array does not use keeps the link it came with.
    int32_t links[2] = {m_nLink[0], m_nLink[1]};
    for (int g = 0; g < m_nDimensions && g < 2; ++g) {
        if (m_nByVariable[g] == 0) {
            bool ok = false;
            const int32_t index = m_strIndex[g].trimmed().toInt(&ok);
            // A typed index outside the bounds is refused and not clamped, unlike a variable's
            // value in IndiceDaLegame.
            if (!ok || index < m_nLower[g] || index > m_nUpper[g]) {
                QApplication::beep();
                SelectRefusedValue(GetDlgItem(kIdIndexEdit[g]));
                return;
            }
            links[g] = CodificaIndiceDiretto(m_nLower[g], index);
        } else {
            auto* box = qobject_cast<QComboBox*>(GetDlgItem(kIdIndexVariable[g]));
            if (!box || box->currentIndex() < 0) {
                QApplication::beep();
                if (box) box->setFocus();
                return;
            }
            links[g] = box->currentData().toInt();
        }
    }
    m_nLink[0] = links[0];
    m_nLink[1] = links[1];
    EndDialog(IDOK);
}

// ---- CInputPropertyDlg -----------------------------------------------------------------------------

CInputPropertyDlg::CInputPropertyDlg(RecordModulo& module, RecordInput& record, QWidget* parent)
    : CDialog(CadTemplate(190), parent), m_module(module), m_record(record), m_swatch(this) {}

CInputPropertyDlg::~CInputPropertyDlg() = default;

// Element 0 stands for the object itself and a higher number for one of its elements. All elements
// share the one element table, which StepElement refills, so references to its rows must not be
// kept across a step.
TabellaProprieta& CInputPropertyDlg::Current() const {
    return m_nElement > 0 ? m_record.properties.element : m_record.properties.object;
}

// A table without rows counts as empty whatever its rowCount says, and a negative count becomes 0,
// so loops over the result need no further test.
int32_t CInputPropertyDlg::ParameterCount() const {
    const TabellaProprieta& table = Current();
    return table.rows ? std::max(table.rowCount, 0) : 0;
}

// The parameter is zero-based and unchecked; it must be below ParameterCount(). The value
// functions used in ExchangeRow and CheckParameter take the same number plus one.
const RigaProprieta& CInputPropertyDlg::Row(int32_t parameter) const {
    return Current().rows[parameter];
}

LegameRiga& CInputPropertyDlg::Binding(int32_t parameter) const {
    return Current().bindings[parameter];
}

bool CInputPropertyDlg::Bindable(const RigaProprieta& row) {
    return (row.flags & (kFlagSolaLettura | kFlagNonLegabile)) == 0;
}

int32_t CInputPropertyDlg::RowsShown() const {
    int32_t shown = 0;
    // Tests isHidden and not isVisible, because a control of a dialog that is not on screen yet is
    // not visible although its row is in use.
    for (int32_t i = 0; i < m_nRowsCreated; ++i)
        if (QWidget* value = GetDlgItem(kIdValue + i); value && !value->isHidden()) ++shown;
    return shown;
}

QString CInputPropertyDlg::StatusText() const {
    return m_pStatus ? m_pStatus->GetPaneText(0) : QString();
}

// Gives null for a row that has not been created, which callers use as the end of the visible
// range.
QLineEdit* CInputPropertyDlg::ValueField(int32_t row) const {
    return row >= 0 && row < m_nRowsCreated ? qobject_cast<QLineEdit*>(GetDlgItem(kIdValue + row)) : nullptr;
}

// Order matters here: the rows are built first, then their names and variable lists, then the
// style state that EnableControls depends on, and the values are loaded last.
BOOL CInputPropertyDlg::OnInitDialog() {
    DatiProprieta& p = m_record.properties;
    AttachSpinButtons(*this);
    m_pStatus = new CStatusBar(this);
    const UINT panes[] = {ID_SEPARATOR};
    m_pStatus->SetIndicators(panes, 1);

    QWidget* body = GetDlgItem(kIdOk)->parentWidget();
    // The template's own size is the starting point for the later layout. BuildRows adds to or
    // takes from the height, and PlaceWindow picks one of the two widths.
    m_nFullWidth = body->width();
    m_nBodyHeight = body->height();
    // The narrow form ends just left of the variable column. Without parameters no scroll bar is
    // needed, so its width is taken off as well.
    m_nReducedWidth = GetDlgItem(kIdParametersGroup)->x() - 1;
    if (ParameterCount() == 0) m_nReducedWidth -= GetDlgItem(kIdScroll)->width();
    // The template already contains row 0, so one row counts as created, and BuildRows is told
    // that the layout has room for one.
    m_nRowsCreated = 1;
    m_nPitch = GetDlgItem(kIdValue)->height() + 2;
    for (int id : kRowIds)
        GetDlgItem(id)->installEventFilter(this);
    BuildRows(1, true);

    // The record carries a single multi-line text, so the search stops at the first row flagged
    // for it. The text is edited in m_strText and goes back in OnApply.
    for (int32_t k = 0; k < ParameterCount(); ++k) {
        if ((Row(k).flags & kFlagTestoMultiriga) == 0) continue;
        m_strText = QString::fromStdU16String(TestoMultiriga(m_record));
        break;
    }
    Show(*this, kIdSpin, p.elementCount > 0);
    m_swatch.SubclassDlgItem(GetDlgItem(kIdSwatch));

    m_nTitleId = p.object.captionId;
    WriteNames();
    FillVariableBoxes();
    // Opens the gate that DoDataExchange and eventFilter test; before this point the rows have no
    // names or lists to work with.
    m_bRowsBuilt = true;

    SetupOtherStyle();
    // A colour code of 0 means that the object carries its own colour instead of a module style.
    m_bColourAttribute = p.styleCodes[0] == 0 ? 1 : 0;
    m_nSavedColour = p.styleCodes[0];
    m_nLayerIndex = FillLayerCombo(qobject_cast<QComboBox*>(GetDlgItem(kIdLayer)), m_module, p.dialogLayer);
    EnableControls();
    UpdateData(FALSE);
    ShowSwatch();

    // The dialog opens wide when a row in view is bound to a variable, so the binding is noticed
    // at once. Bound rows further down the table do not widen it.
    for (int32_t i = 0; i < RowsWanted(); ++i) {
        const int32_t k = m_nFirst + i;
        if (Bindable(Row(k)) && Binding(k).variabile != 0) m_bExpanded = true;
    }
    PlaceWindow();

    QString caption = ShellString(kStrTitolo);
    caption.replace(caption.indexOf(QStringLiteral("%s")), 2, ShellString(p.typeNameId));
    if (p.typeNameId == kNomeImmagine && p.pictureData) {
        int32_t kind = 0;
        // The picture data begins with a 32-bit kind; 1 to 4 select the suffix, so 2 adds "
        // (Bitmap)". Another number leaves the title as it is.
        std::memcpy(&kind, p.pictureData, 4);
        static const char* const kinds[] = {" (Metafile)", " (Bitmap)", " (TIFF)", " (JPEG)"};
        if (kind >= 1 && kind <= 4) caption += QString::fromLatin1(kinds[kind - 1]);
    }
    setWindowTitle(caption);

    if (ParameterCount() > 0) {
        // With no value field focused yet, OnOK moves to the first row. Returning FALSE tells the
        // framework that the focus has been set and must not be moved.
        OnOK();
        return FALSE;
    }
    return TRUE;
}

// ---- rows and layout -------------------------------------------------------------------------------

void CInputPropertyDlg::CreateRow(int32_t row) {
    // A copy of the template's row, moved down by a pitch per row.
    DialogItemTemplate items[5];
    // The template is walked again for each new row, and the five matching items are copied with
    // their ids shifted by the row number. The array has one slot per base id, so template 190
    // must hold each of them once.
    CDlgTemplate source(190);
    int32_t made = 0;
    while (const DialogItemTemplate* item = source.NextItem()) {
        for (int base : kRowIds) {
            if (item->id != base) continue;
            items[made] = *item;
            items[made].id = base + row;
            ++made;
        }
    }
    // The header is copied by value but points at the local item array, so the controls have to be
    // created before this function returns.
    DialogTemplate rowTemplate = *source.m_pTemplate;
    rowTemplate.items = items;
    rowTemplate.itemCount = made;
    CDlgTemplate copy(&rowTemplate);
    // Row 0 sits at the template's place; with a pitch of 22, row 3 is created 66 units lower.
    CreateControls(copy, 0, row * m_nPitch);
    // Rows must be created in ascending order, because each control is hung behind its counterpart
    // in the row before, found by id.
    for (int base : kRowIds)
        if (QWidget* control = GetDlgItem(base + row)) {
            control->installEventFilter(this);
            // Each control follows the one before it in the tab order.
            if (QWidget* before = GetDlgItem(base + row - 1)) setTabOrder(before, control);
        }
    if (auto* box = qobject_cast<QComboBox*>(GetDlgItem(kIdVariable + row))) box->setMaxVisibleItems(6);
}

void CInputPropertyDlg::SetRowVisible(int32_t row, bool visible) {
    for (int base : kRowIds)
        if (QWidget* control = GetDlgItem(base + row)) control->setVisible(visible);
}

void CInputPropertyDlg::MoveControl(int id, int dy) {
    if (QWidget* control = GetDlgItem(id)) control->move(control->x(), control->y() + dy);
}

void CInputPropertyDlg::Grow(int id, int dy) {
    if (QWidget* control = GetDlgItem(id)) control->resize(control->width(), control->height() + dy);
}

// Fits the layout to the current table and goes back to its first row. rowsPresent is the number
// of rows the layout has room for at the moment, and the height changes by the difference.
void CInputPropertyDlg::BuildRows(int32_t rowsPresent, bool firstTime) {
    const DatiProprieta& p = m_record.properties;
    m_bNoStyle = !Present(p.styleCodes[0]) &&
                 std::all_of(p.styleCodes + 1, p.styleCodes + 6, [](int32_t code) { return code == -1; });
    m_nFirst = 0;
    const int32_t n = ParameterCount();
    if (n > 0) {
        const int32_t rows = RowsWanted();
        // Going from 1 row to 4 with a pitch of 22 adds 66 to the height. Going back gives a
        // negative number, so the same steps shrink the groups and lift the buttons.
        const int grow = (rows - rowsPresent) * m_nPitch;
        m_nBodyHeight += grow;
        Grow(kIdRowsGroup, grow);
        Grow(kIdParametersGroup, grow);
        // Rows are created once and then kept. A table with fewer rows hides the surplus, and a
        // later, longer one shows them again.
        for (int32_t i = m_nRowsCreated; i < rows; ++i)
            CreateRow(i);
        m_nRowsCreated = std::max(m_nRowsCreated, rows);
        for (int32_t i = 0; i < m_nRowsCreated; ++i)
            SetRowVisible(i, i < rows);
        for (int id : {kIdOk, kIdCancel, kIdExpand})
            MoveControl(id, grow);
        if (auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(kIdScroll))) {
            // The bar covers the rows exactly; the last row has no gap of 2 below it.
            bar->setGeometry(bar->x(), GetDlgItem(kIdValue)->y(), bar->width(), rows * m_nPitch - 2);
            bar->setSingleStep(1);
            bar->setPageStep(5);
            const QSignalBlocker block(bar);
            bar->setRange(0, std::max(0, n - kRigheVisibili));
            bar->setValue(0);
            // Connected once, since BuildRows runs again at every element step and a second
            // connection would make one click scroll twice.
            if (firstTime)
                connect(bar, &QScrollBar::actionTriggered, this, [this](int action) { OnScroll(action); });
        }
    } else if (!GetDlgItem(kIdRowsGroup)->isHidden()) {
        // For an empty table the row controls, labels and groups disappear and the buttons move up
        // by the height of the group. The test of the hidden state keeps a second call from
        // shrinking the dialog again.
        SetRowVisible(0, false);
        for (int base : kRowIds)
            Enable(*this, base, false);
        for (int id : {kIdRowsGroup, kIdNameLabel, kIdValueLabel, kIdExpand, kIdScroll, kIdParametersGroup,
                       kIdVariableLabel, kIdDefaultLabel})
            Show(*this, id, false);
        Enable(*this, kIdExpand, false);
        Enable(*this, kIdScroll, false);
        const int shrink = GetDlgItem(kIdRowsGroup)->height();
        m_nBodyHeight -= shrink;
        MoveControl(kIdOk, -shrink);
        MoveControl(kIdCancel, -shrink);
    }
    if (m_bNoStyle)
        for (int id : {kIdColourStyle, kIdSwatch, kIdColourAttribute, kIdStyleAttribute, kIdOtherStyle})
            Show(*this, id, false);
    PlaceWindow();
    if (firstTime) {
        // The place the user left the dialog at, not its size; placed at its size, so that it
        // stays inside the screen whole.
        LVWindowPlacement placement;
        LVLoadWindowPlacement(placement, kPropertySection);
        const RECT& r = placement.rcNormalPosition;
        // An empty rectangle is ignored, and the window then stays where the framework put it.
        if (r.right > r.left && r.bottom > r.top) MoveWindowTo(this, r.left, r.top);
    }
}

// Sets the window from m_bExpanded and m_nBodyHeight, so it must be called after either changes.
// The status bar lies below the body and adds its own height.
void CInputPropertyDlg::PlaceWindow() {
    QWidget* body = GetDlgItem(kIdOk)->parentWidget();
    const int width = m_bExpanded ? m_nFullWidth : m_nReducedWidth;
    const int bar = m_pStatus ? m_pStatus->sizeHint().height() : 0;
    setFixedSize(width, m_nBodyHeight + bar);
    body->setGeometry(0, 0, width, m_nBodyHeight);
    if (m_pStatus) m_pStatus->setGeometry(0, m_nBodyHeight, width, bar);
    SetWindowText(GetDlgItem(kIdExpand),
                  ShellString(m_bExpanded ? kStrParametriAperto : kStrParametriChiuso));
}

void CInputPropertyDlg::WriteNames() {
    const int32_t title = m_nElement > 0 ? m_record.properties.element.captionId : m_nTitleId;
    SetWindowText(GetDlgItem(kIdRowsGroup), ShellString(title));
    for (int32_t i = 0; i < RowsWanted(); ++i) {
        const RigaProprieta& row = Row(m_nFirst + i);
        QWidget* name = GetDlgItem(kIdName + i);
        QWidget* value = GetDlgItem(kIdValue + i);
        SetWindowText(name, ShellString(row.labelId));
        const QString help = row.descriptionId >= 1 ? ShellString(row.descriptionId) : QString();
        name->setToolTip(help);
        value->setToolTip(help);
        if (auto* edit = qobject_cast<QLineEdit*>(value)) {
            // Text fields stop at what the value slot can keep; numeric fields get a large limit,
            // as their check happens when they are read.
            edit->setMaxLength(row.valueKind == kVariabileTesto ? TextRowLimit(row) : 32767);
            // A text typed past what the variable keeps is said so where it is typed.
            WatchTextFieldLimit(edit);
        }
    }
}

void CInputPropertyDlg::FillVariableBoxes() {
    for (int32_t i = 0; i < RowsWanted(); ++i) {
        const RigaProprieta& row = Row(m_nFirst + i);
        auto* box = qobject_cast<QComboBox*>(GetDlgItem(kIdVariable + i));
        if (!box || !Bindable(row)) continue;
        FillVariableList(m_module, box, 0, row.valueKind, 7);
        // The first entry carries the data 0, so choosing it makes ExchangeRow store 0 and removes
        // the binding.
        box->insertItem(0, ShellString(kStrParametroAssente), 0);
    }
}

void CInputPropertyDlg::EnableControls() {
    const DatiProprieta& p = m_record.properties;
    const bool colour = Present(p.styleCodes[0]);
    Enable(*this, kIdColourStyle, colour);
    Enable(*this, kIdColourAttribute, colour && p.ownColour != nullptr);
    // Relies on m_pOtherCode, so SetupOtherStyle has to run before this. The box can be ticked
    // just when there is own style data to switch to.
    Enable(*this, kIdStyleAttribute, m_pOtherCode && p.ownStyleData != nullptr);
    for (int32_t i = 0; i < RowsWanted(); ++i) {
        const RigaProprieta& row = Row(m_nFirst + i);
        if (auto* value = qobject_cast<QLineEdit*>(GetDlgItem(kIdValue + i))) {
            // Read-only fields stay enabled, so they can still take the focus and show their help
            // in the status bar.
            value->setEnabled(true);
            value->setReadOnly((row.flags & kFlagSolaLettura) != 0);
        }
        const bool bindable = Bindable(row);
        for (int base : {kIdVariable, kIdIndexButton, kIdDefault}) {
            Show(*this, base + i, bindable);
            Enable(*this, base + i, bindable);
        }
    }
    Enable(*this, kIdScroll, ParameterCount() > kRigheVisibili);
}

void CInputPropertyDlg::UpdateScroll() {
    auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(kIdScroll));
    if (!bar) return;
    const QSignalBlocker block(bar);
    bar->setRange(0, std::max(0, ParameterCount() - kRigheVisibili));
    bar->setValue(m_nFirst);
}

void CInputPropertyDlg::OnScroll(int action) {
    // Moving the slider at the end can raise the bar's action again; the flag stops that inner
    // call from scrolling a second time.
    if (m_bInScroll) return;
    m_bInScroll = true;
    auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(kIdScroll));
    const int32_t last = std::max(0, ParameterCount() - kRigheVisibili);
    int32_t first = m_nFirst;
    // The same fields will show other parameters after the scroll, so their contents are saved
    // first. If a value is refused, the rows stay where they are and the bar is set back below.
    if (UpdateData(TRUE)) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            ++first;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            --first;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            first += 5;
            // Matches the page step given to the bar in BuildRows.
            break;
        case QAbstractSlider::SliderPageStepSub:
            first -= 5;
            break;
        case QAbstractSlider::SliderToMinimum:
            first = 0;
            break;
        case QAbstractSlider::SliderToMaximum:
            first = last;
            break;
        case QAbstractSlider::SliderMove:
            // Qt raises this signal before the bar's value changes; the slider position already
            // holds the new place.
            first = bar ? bar->sliderPosition() : first;
            break;
        default:
            break;
        }
        // If the last allowed first row is 8, a page down from 6 gives 11 and is cut to 8.
        first = std::clamp(first, 0, last);
        if (first != m_nFirst) {
            m_nFirst = first;
            WriteNames();
            FillVariableBoxes();
            EnableControls();
            UpdateData(FALSE);
        }
    }
    // The bar shows where the rows are, whatever it would have moved to by itself.
    if (bar) bar->setSliderPosition(m_nFirst);
    UpdateScroll();
    m_bInScroll = false;
}

// ---- values ----------------------------------------------------------------------------------------

void CInputPropertyDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdLayer, m_nLayerIndex);
    DDX_Check(pDX, kIdColourAttribute, m_bColourAttribute);
    DDX_Check(pDX, kIdStyleAttribute, m_bStyleAttribute);
    if (!m_bRowsBuilt) return;
    // Just the rows in view are exchanged; the other parameters keep what the table holds.
    for (int32_t i = 0; i < RowsWanted(); ++i)
        ExchangeRow(pDX, i, m_nFirst + i);
}

void CInputPropertyDlg::ExchangeRow(CDataExchange* pDX, int32_t i, int32_t parameter) {
    TabellaProprieta& table = Current();
    const RigaProprieta& row = Row(parameter);
    // The value functions count rows from 1, while the bindings and Row() count from 0.
    const int32_t k = parameter + 1;
    const int id = kIdValue + i;
    QWidget* field = pDX->PrepareEditCtrl(id);
    if (!field) return;
    const bool saving = pDX->m_bSaveAndValidate;
    // A value whose text the user left as it was shown keeps what the engine gave, digits the
    // field cannot show included.
    const bool untouched = saving && GetWindowText(field) == m_shown[i];
    if (!untouched) {
        switch (row.valueKind) {
        case kVariabileIntera: {
            if (!saving) {
                SetWindowText(field, QString::number(ValoreInteroRiga(table, k)));
                break;
            }
            bool ok = false;
            const int32_t value = GetWindowText(field).trimmed().toInt(&ok);
            if (!ok) {
                ShellMessageBox(kPropertyMsgNumeroNonValido, platform::MessageIcon::Exclamation);
                pDX->Fail();
            }
            ImpostaValoreInteroRiga(table, k, value);
            break;
        }
        case kVariabileReale: {
            double value = ValoreRealeRiga(table, k);
            ExchangeRealInUnit(pDX, id, row.unit, value);
            if (saving) ImpostaValoreRealeRiga(table, k, value);
            break;
        }
        case kVariabileTesto:
            if (!saving)
                SetWindowText(field, QString::fromStdU16String(ValoreTestoRiga(table, k)));
            else
                ImpostaValoreTestoRiga(table, k, GetWindowText(field).toStdU16String());
            break;
        default:
            break;
        }
    }
    // The text is read back from the field and not rebuilt from the value, so the later comparison
    // is with what the control really held.
    if (!saving) m_shown[i] = GetWindowText(field);

    if (!Bindable(row)) return;
    LegameRiga& binding = Binding(parameter);
    auto* box = qobject_cast<QComboBox*>(GetDlgItem(kIdVariable + i));
    if (!box) return;
    if (saving) {
        // No selection counts as 0, which means unbound.
        const int32_t chosen = box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
        // A text variable's value reaches the field whole when the object is drawn: one longer
        // than the field keeps is refused as typing past the field is, not drawn cut short.
        if (chosen != 0 && row.valueKind == kVariabileTesto) {
            // The wanted binding is tried on a copy, so a refusal leaves the old one in place. The
            // copy keeps the present index links, which decide the array element whose text is
            // measured.
            LegameRiga wanted = binding;
            wanted.variabile = chosen;
            if (!CheckTextFits(DefaultText(row, wanted).size(), TextRowLimit(row))) {
                box->setFocus(Qt::OtherFocusReason);
                pDX->Fail();
            }
        }
        binding.variabile = chosen;
    } else {
        // A bound variable that is not in the list gives -1, and the box then shows no choice.
        box->setCurrentIndex(binding.variabile != 0 ? box->findData(binding.variabile) : -1);
        SetWindowText(GetDlgItem(kIdDefault + i),
                      binding.variabile != 0 ? DefaultText(row, binding) : QString());
    }
}

// Works out the value that a bound variable supplies and formats it in the row's unit. A missing
// variable gives an empty text.
QString CInputPropertyDlg::DefaultText(const RigaProprieta& row, const LegameRiga& binding) const {
    VoceVariabile entry{};
    const uint8_t* value = nullptr;
    if (!FindVariable(m_module, binding.variabile, entry, value)) return QString();
    int64_t position = 0;
    if (entry.dimensioni >= 1) {
        const int32_t i1 = IndiceDaLegame(m_module, binding.indice1, entry.inferiore1, entry.superiore1);
        position = i1 - entry.inferiore1;
        if (entry.dimensioni >= 2) {
            const int32_t i2 = IndiceDaLegame(m_module, binding.indice2, entry.inferiore2, entry.superiore2);
            // The first index varies fastest. With bounds 1..3 and 1..2, the indices (2, 2) give 1
            // + 1 * 3 = position 4; for reals of 8 bytes that is offset 32.
            position +=
                static_cast<int64_t>(i2 - entry.inferiore2) * (entry.superiore1 - entry.inferiore1 + 1);
        }
    }
    const int32_t size = DimElementoVariabile(entry);
    const int64_t offset = position * size;
    // The element must lie wholly inside the variable's data before it is read; otherwise the text
    // is empty.
    if (size <= 0 || offset < 0 || offset + size > entry.lunghezza) return QString();
    const uint8_t* element = value + offset;
    switch (entry.tipo) {
    case kVariabileIntera: {
        int32_t v = 0;
        std::memcpy(&v, element, 4);
        return QString::number(v);
    }
    case kVariabileReale: {
        double v = 0;
        std::memcpy(&v, element, 8);
        return RealText(row.unit, v);
    }
    case kVariabileTesto: {
        std::u16string text(static_cast<size_t>(entry.lunghezzaTesto), u'\0');
        std::memcpy(text.data(), element, text.size() * 2);
        // Cuts the text at its first zero character. A text that fills its slot has none, and then
        // the terminator of the string object ends the count.
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return QString::fromStdU16String(text);
    }
    default:
        return QString();
    }
}

// Tests the row's own value in the table, not that of a bound variable, so the visible fields must
// have been saved first. A failure shows a message, brings the row into view and returns false.
bool CInputPropertyDlg::CheckParameter(int32_t parameter) {
    const TabellaProprieta& table = Current();
    const RigaProprieta& row = Row(parameter);
    const int32_t k = parameter + 1;
    const bool integer = row.valueKind == kVariabileIntera;
    const double number = integer ? ValoreInteroRiga(table, k) : ValoreRealeRiga(table, k);
    const bool whole = number == std::floor(number);
    int32_t message = 0;
    // One rule per row: the first flag found set decides, and the ones after it in the chain are
    // not looked at.
    if (row.flags & kFlagNonZero) {
        if (number == 0) message = kMsgDiversoDaZero;
    } else if (row.flags & kFlagNonNegativo) {
        if (number < 0) message = kMsgMaggioreUguale;
    } else if (row.flags & kFlagPositivo) {
        // Written as a negated comparison, so a value that is not a number is refused too.
        if (!(number > 0)) message = kMsgMaggiore;
    } else if (row.flags & kFlagLati) {
        // Integer and real rows share this test: 3 to 20 pass when whole, and 3.5 is refused.
        if (!whole || number < 3 || number > 20) message = kMsgLati;
    } else if (row.flags & kFlagOrigine) {
        if (!whole || number < 1 || number > 9) message = kMsgOrigine;
    } else if (row.flags & kFlagTestoVisibile) {
        if (!HasVisibleCharacter(ValoreTestoRiga(table, k))) message = kMsgTestoVuoto;
    }
    if (message == 0) return true;
    ShellMessageBox(message, platform::MessageIcon::Exclamation);
    ShowParameter(parameter);
    return false;
}

// Stops at the first bad value, so the user gets one message and lands on that field.
bool CInputPropertyDlg::CheckAll() {
    for (int32_t k = 0; k < ParameterCount(); ++k)
        if (!CheckParameter(k)) return false;
    return true;
}

void CInputPropertyDlg::ShowParameter(int32_t parameter) {
    const int32_t n = ParameterCount();
    // Leaves ten rows above the wanted one: parameter 14 gives a first row of 4, before the clamp
    // to the last possible place. Parameters below 10 start from the top.
    int32_t first = n <= kRigheVisibili || parameter < 10 ? 0 : parameter - 10;
    first = std::clamp(first, 0, std::max(0, n - kRigheVisibili));
    if (first != m_nFirst) {
        m_nFirst = first;
        WriteNames();
        FillVariableBoxes();
    }
    UpdateScroll();
    EnableControls();
    // Loads without saving first, so the visible fields must already be in the table when this is
    // called.
    UpdateData(FALSE);
    if (QLineEdit* field = ValueField(parameter - m_nFirst)) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}

// ---- styles and attributes -------------------------------------------------------------------------

void CInputPropertyDlg::SetupOtherStyle() {
    DatiProprieta& p = m_record.properties;
    m_nOtherKind = 0;
    m_pOtherCode = nullptr;
    m_nDisplayMask = p.styleCodes[0] != -1 ? 1 : 0;
    for (int i = 0; i < 5; ++i) {
        int32_t& code = p.styleCodes[CodeIndex(kOtherKinds[i])];
        if (!Present(code)) continue;
        m_nOtherKind = kOtherKinds[i];
        // Points into the record, so a change through it takes effect there at once. It stays null
        // when the object has no second style, and the handlers test for that.
        m_pOtherCode = &code;
        // A colour bit of 1 joined with a line style's 6 gives 7, which enables all three groups.
        m_nDisplayMask |= kOtherKindMask[i];
        // The label strings follow the same order as kOtherKinds; reordering that array would
        // mislabel the button.
        SetWindowText(GetDlgItem(kIdOtherStyle), ShellString(kStrAltroStile + i));
        m_bStyleAttribute = code == 0 ? 1 : 0;
        // Kept for the own-style box: unticking it brings this code back.
        m_nSavedStyle = code;
        break;
    }
    if (!m_pOtherCode) {
        Show(*this, kIdOtherStyle, false);
        Show(*this, kIdStyleAttribute, false);
    }
    if (m_nDisplayMask == 0) Show(*this, kIdDisplayControl, false);
}

void CInputPropertyDlg::ShowSwatch() {
    const DatiProprieta& p = m_record.properties;
    const int32_t code = p.styleCodes[0];
    if (!Present(code)) return;
    int32_t background = 0xFFFFFF;
    if (m_module.grc) LoadValueGRC(m_module, &background, kValueBackground);
    m_swatch.m_frame = static_cast<uint32_t>(background);
    RecordStileColore colours{};
    m_swatch.m_nMode = 2;
    if (code == -2) {
        ReadModuleStyle(m_module, kStileColore, kColoreSostitutivo, reinterpret_cast<uint8_t*>(&colours));
        m_swatch.m_nMode = 0;
    } else if (code > 0) {
        ReadModuleStyle(m_module, kStileColore, code, reinterpret_cast<uint8_t*>(&colours));
    } else if (p.ownColour) {
        std::memcpy(&colours, p.ownColour, sizeof colours);
    }
    m_swatch.m_first = static_cast<uint32_t>(colours.C1);
    m_swatch.m_second = static_cast<uint32_t>(colours.C2);
    if (QWidget* swatch = GetDlgItem(kIdSwatch)) swatch->update();
}

// Edits the object's own colour or picks a module style, depending on the box. The result tells
// OnColourAttribute whether something was chosen; on cancel the record keeps its old colour.
bool CInputPropertyDlg::ChooseColour() {
    DatiProprieta& p = m_record.properties;
    bool chosen = false;
    if (m_bColourAttribute && p.ownColour) {
        CStileColoreDlg dialog(this);
        RecordStileColore colours{};
        // The whole record is copied out and back, so fields other than the two colours survive
        // the edit.
        std::memcpy(&colours, p.ownColour, sizeof colours);
        dialog.m_colours.Set(colours.C1, colours.C2);
        dialog.m_frame = m_swatch.m_frame;
        if (dialog.DoModal() == IDOK) {
            colours.C1 = dialog.m_colours.Primary();
            colours.C2 = dialog.m_colours.Secondary();
            std::memcpy(p.ownColour, &colours, sizeof colours);
            chosen = true;
        }
    } else {
        // The code for "the objects differ" is no real style, so the list opens on the substitute
        // instead. It replaces -2 just when the user confirms.
        int32_t code = p.styleCodes[0] == -2 ? kColoreSostitutivo : p.styleCodes[0];
        QString name;
        if (ChooseStyle(m_module, kStileColore, code, name, this)) {
            p.styleCodes[0] = code;
            chosen = true;
        }
    }
    ShowSwatch();
    return chosen;
}

void CInputPropertyDlg::OnColourStyle() {
    // Brings the state of the box into m_bColourAttribute, on which ChooseColour decides.
    UpdateData(TRUE);
    ChooseColour();
}

void CInputPropertyDlg::OnColourAttribute() {
    int32_t& code = m_record.properties.styleCodes[0];
    m_bColourAttribute = Checked(*this, kIdColourAttribute);
    if (m_bColourAttribute) {
        // The module style is remembered before the code becomes 0, so unticking the box can
        // restore it.
        m_nSavedColour = code;
        code = 0;
    } else {
        code = m_nSavedColour;
        // With 0 saved there is no module style to go back to, so the user must pick one.
        // ChooseColour writes through the same code; if it is cancelled, the box is ticked again
        // and the code stays 0.
        if (code == 0 && !ChooseColour()) {
            m_bColourAttribute = 1;
            SetChecked(*this, kIdColourAttribute, true);
        }
    }
    ShowSwatch();
    EnableControls();
}

// Counterpart of ChooseColour for the second style. Own data is edited in the table dialog as a
// single record, and a module style is chosen from the list.
bool CInputPropertyDlg::EditOtherStyle() {
    DatiProprieta& p = m_record.properties;
    if (!m_pOtherCode) return false;
    if (m_bStyleAttribute && p.ownStyleData) {
        std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(m_nOtherKind, this));
        if (!dialog) return false;
        const size_t size = static_cast<size_t>(DimensioneStileEspanso(m_nOtherKind));
        dialog->m_pModule = &m_module;
        dialog->m_nMode = kTableDlgRecord;
        // The dialog works on a copy of the style, which is written back after OK alone.
        std::memcpy(dialog->m_current.record.byte, p.ownStyleData, size);
        if (dialog->DoModal() != IDOK) return false;
        std::memcpy(p.ownStyleData, dialog->m_current.record.byte, size);
        return true;
    }
    int32_t code = *m_pOtherCode;
    QString name;
    if (!ChooseStyle(m_module, m_nOtherKind, code, name, this)) return false;
    *m_pOtherCode = code;
    return true;
}

void CInputPropertyDlg::OnOtherStyle() {
    UpdateData(TRUE);
    EditOtherStyle();
}

void CInputPropertyDlg::OnStyleAttribute() {
    if (!m_pOtherCode) return;
    m_bStyleAttribute = Checked(*this, kIdStyleAttribute);
    if (m_bStyleAttribute) {
        m_nSavedStyle = *m_pOtherCode;
        *m_pOtherCode = 0;
    } else {
        *m_pOtherCode = m_nSavedStyle;
        // As with the colour: an object that began with its own style needs a module style now,
        // and a cancelled choice ticks the box again.
        if (*m_pOtherCode == 0 && !EditOtherStyle()) {
            m_bStyleAttribute = 1;
            SetChecked(*this, kIdStyleAttribute, true);
        }
    }
    EnableControls();
}

void CInputPropertyDlg::OnDisplayControl() {
    DatiProprieta& p = m_record.properties;
    CControlloAttributi dialog(this);
    dialog.m_nColour = p.forceColour;
    dialog.m_nThickness = p.forceLineWidth;
    dialog.m_nStyleZoom = p.forceStyleZoom;
    // Limits the dialog to the attributes that the object's styles allow, as gathered by
    // SetupOtherStyle.
    dialog.m_nEnableMask = m_nDisplayMask;
    if (dialog.DoModal() != IDOK) return;
    p.forceColour = dialog.m_nColour;
    p.forceLineWidth = dialog.m_nThickness;
    p.forceStyleZoom = dialog.m_nStyleZoom;
}

void CInputPropertyDlg::OnExpand() {
    m_bExpanded = !m_bExpanded;
    PlaceWindow();
}

void CInputPropertyDlg::OnArrayIndex(int32_t row) {
    // A variable just picked in the box must be in the binding before its dimensions are looked
    // up.
    if (!UpdateData(TRUE)) return;
    LegameRiga& binding = Binding(m_nFirst + row);
    VoceVariabile entry{};
    const uint8_t* value = nullptr;
    // A single value has no index to choose, so the button does nothing for it.
    if (!FindVariable(m_module, binding.variabile, entry, value) || entry.dimensioni < 1) return;
    CInputPropArrayIndex dialog(m_module, binding.variabile, this);
    dialog.m_nLink[0] = binding.indice1;
    dialog.m_nLink[1] = binding.indice2;
    if (dialog.DoModal() != IDOK) return;
    binding.indice1 = dialog.m_nLink[0];
    binding.indice2 = dialog.m_nLink[1];
    // Refreshes the default text, which now comes from another array element.
    UpdateData(FALSE);
}

void CInputPropertyDlg::OnVariableChanged(int32_t) {
    // Saving stores the new variable and loading then shows its value beside the box. If a text
    // variable was refused as too long, loading puts the previous choice back.
    UpdateData(TRUE);
    EnableControls();
    UpdateData(FALSE);
}

void CInputPropertyDlg::OnFieldFocus(int id, bool gained) {
    const int32_t row = id - kIdValue;
    if (!gained) {
        // The tracked field may already be the next one when the old field reports its loss, as in
        // OnOK. Clearing then would wipe the new field's number and help text.
        if (m_nFocusedField == id) {
            m_nFocusedField = 0;
            m_pStatus->SetPaneText(0, QString());
        }
        return;
    }
    m_nFocusedField = id;
    if (row < RowsWanted()) {
        const int32_t help = Row(m_nFirst + row).descriptionId;
        m_pStatus->SetPaneText(0, help >= 1 ? ShellString(help) : QString());
    }
}

// Edits the multi-line text in its own dialog, in the text style that applies to the object. The
// result waits in m_strText until OnApply.
void CInputPropertyDlg::OnTextRowClicked() {
    const DatiProprieta& p = m_record.properties;
    CInsertTestoDlg dialog(this);
    dialog.m_strText = m_strText;
    if (m_bStyleAttribute && p.ownStyleData)
        std::memcpy(&dialog.m_style, p.ownStyleData, sizeof dialog.m_style);
    else if (m_pOtherCode && m_nOtherKind == kStileTesto)
        ReadModuleStyle(m_module, kStileTesto, *m_pOtherCode, reinterpret_cast<uint8_t*>(&dialog.m_style));
    if (dialog.DoModal() != IDOK) return;
    m_strText = dialog.m_strText;
    m_bTextChanged = true;
}

void CInputPropertyDlg::FocusFirstEditable() {
    for (int32_t i = 0; i < RowsWanted(); ++i) {
        QLineEdit* field = ValueField(i);
        if (!field || field->isReadOnly()) continue;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        // Called directly so that the field is tracked and its help shown without waiting for the
        // focus notification.
        OnFieldFocus(kIdValue + i, true);
        return;
    }
}

// Moves between the object (0) and its elements. Nothing changes unless the current values can be
// read and pass the checks.
void CInputPropertyDlg::StepElement(int32_t delta) {
    const DatiProprieta& p = m_record.properties;
    if (p.elementCount <= 0 || !UpdateData(TRUE)) return;
    // A negative delta goes up. With three elements, a step up from 3 gives min(4, 3) = 3, and the
    // next line leaves; a step down from 0 stays at 0 likewise.
    const int32_t next = delta < 0 ? std::min(m_nElement + 1, p.elementCount) : std::max(m_nElement - 1, 0);
    if (next == m_nElement || !CheckAll()) return;
    // Taken while the old table is still current, since BuildRows needs the old number of rows to
    // work out the change in height.
    const int32_t rowsBefore = RowsWanted();
    // The element being left is handled before the next one is brought in, because both use the
    // same table and the second call replaces its contents.
    if (m_nElement > 0) ModificaElementiOggetto(m_record, m_nElement, kElementiModo2);
    if (next > 0) ModificaElementiOggetto(m_record, next, kElementiModo1);
    m_nElement = next;
    BuildRows(rowsBefore, false);
    m_pStatus->SetPaneText(0, QString());
    WriteNames();
    FillVariableBoxes();
    UpdateScroll();
    EnableControls();
    UpdateData(FALSE);
    FocusFirstEditable();
}

LRESULT CInputPropertyDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const auto* notify = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (notify->code == UDN_DELTAPOS && notify->idFrom == kIdSpin) {
            StepElement(notify->iDelta);
            // A nonzero answer stops the spin control from moving its own position; the dialog
            // keeps the element number itself.
            return 1;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CInputPropertyDlg::OnCommand(int id, UINT notifyCode) {
    // Row ids are a base plus the row, so a range test finds the row. Other notifications from the
    // value fields end here and do not reach the base class.
    if (id >= kIdValue && id < kIdValue + kRigheVisibili) {
        if (notifyCode == EN_SETFOCUS || notifyCode == EN_KILLFOCUS)
            OnFieldFocus(id, notifyCode == EN_SETFOCUS);
        return TRUE;
    }
    if (notifyCode == CBN_SELCHANGE && id >= kIdVariable && id < kIdVariable + kRigheVisibili) {
        OnVariableChanged(id - kIdVariable);
        return TRUE;
    }
    if (notifyCode != BN_CLICKED) return CDialog::OnCommand(id, notifyCode);
    if (id >= kIdIndexButton && id < kIdIndexButton + kRigheVisibili) {
        OnArrayIndex(id - kIdIndexButton);
        return TRUE;
    }
    switch (id) {
    case kIdColourStyle:
        OnColourStyle();
        return TRUE;
    case kIdColourAttribute:
        OnColourAttribute();
        return TRUE;
    case kIdOtherStyle:
        OnOtherStyle();
        return TRUE;
    case kIdStyleAttribute:
        OnStyleAttribute();
        return TRUE;
    case kIdDisplayControl:
        OnDisplayControl();
        return TRUE;
    case kIdExpand:
        OnExpand();
        return TRUE;
    // The OK button has an id of its own and applies the dialog. The framework's OnOK just moves
    // to the next field.
    case kIdOk:
        OnApply();
        return TRUE;
    case kIdCancel:
        OnCancel();
        return TRUE;
    default:
        return CDialog::OnCommand(id, notifyCode);
    }
}

void CInputPropertyDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (ParameterCount() == 0) return;
    // The next value field after the focused one; "OK" after the last row.
    const int32_t rows = RowsWanted();
    // With three rows and the focus in row 2, next becomes 3 and the OK button gets the focus.
    // With no value field focused it starts at row 0.
    int32_t next = 0;
    if (m_nFocusedField >= kIdValue && m_nFocusedField < kIdValue + rows)
        next = m_nFocusedField - kIdValue + 1;
    if (next >= rows) {
        GetDlgItem(kIdOk)->setFocus(Qt::TabFocusReason);
        return;
    }
    QLineEdit* field = ValueField(next);
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    // Set here as well as in OnFieldFocus, so the next call continues from this row even if no
    // focus notification has come.
    m_nFocusedField = kIdValue + next;
}

// Saves and checks before anything is passed on. A refusal at any stage leaves the dialog open
// with the user's entries.
void CInputPropertyDlg::OnApply() {
    DatiProprieta& p = m_record.properties;
    if (!UpdateData(TRUE) || !CheckAll()) return;
    // The element in view has to be put back into the object's data first, so that the check below
    // sees its latest values.
    if (m_nElement > 0) ModificaElementiOggetto(m_record, m_nElement, kElementiModo2);
    // A value that would leave the object degenerate is refused here, while the user can still
    // correct it; the object is not touched.
    if (m_record.objectBuilt.fissa && p.object.rows && p.object.rowCount > 0) {
        if (const int32_t message = VerificaOggettoDim(m_record); message != 0) {
            ShellMessageBox(message, platform::MessageIcon::Exclamation);
            return;
        }
    }
    // Written after the last check that can refuse, and only if the text editor was closed with
    // OK.
    if (m_bTextChanged) ImpostaTestoMultiriga(m_record, m_strText.toStdU16String());
    auto* layers = qobject_cast<QComboBox*>(GetDlgItem(kIdLayer));
    // The list's item data holds the layer code. With no layer selected, 128 is stored.
    p.dialogLayer = layers && m_nLayerIndex >= 0 ? layers->itemData(m_nLayerIndex).toInt() : kLayerNessuno;
    EndDialog(IDOK);
}

// Ends with IDCANCEL and does not undo what earlier exchanges wrote into the record, so the caller
// has to look at the result before using it.
void CInputPropertyDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CInputPropertyDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The cast relies on the filter being installed on the row controls alone, which are
        // widgets.
        const int id = GetDlgCtrlID(static_cast<QWidget*>(watched));
        const int32_t row = id - kIdValue;
        // Of the five controls in a row, just the value field falls in the range: the name in row
        // 0 gives 10000 - 11000 = -1000, and the variable box gives 1000.
        if (m_bRowsBuilt && row >= 0 && row < RowsWanted() &&
            (Row(m_nFirst + row).flags & kFlagTestoMultiriga)) {
            OnTextRowClicked();
            // The press is swallowed, so the field does not also place a cursor for typing in the
            // text.
            return true;
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CInputPropertyDlg::done(int result) {
    // Must run before the base class hides the window. A dialog that was not on screen leaves the
    // stored place alone.
    if (isVisible()) LVSaveWindowPlacement(kPropertySection, this);
    CDialog::done(result);
}
