// The module variables dialog.
#include "cad/procedure/var_input_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/parameter_bindings.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/grid_clipboard.h"
#include "cad/procedure/var_array_dialog.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/procedure/var_import_dialog.h"
#include "cad/procedure/var_validate_dialog.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/variable_record_check.h"
#include "cad/views/spin_button.h"
#include "cad/views/value_dialogs.h"
#include "platform/core/codepage.h"
#include "platform/core/ticks.h"
#include "platform/ui/menu.h"
#include "platform/ui/whole_chars_text.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace {

constexpr int kInputGridId = 101;
constexpr int kInputPlaceholder = 1444;
constexpr int kInputEnterDown = 1422;
constexpr int kInputEnterRight = 1423;
constexpr int kInternal = 1528;
constexpr int kExternal = 1529;
constexpr int kTypeGroup = 1530;
// The ids of a radio group must run on without gaps: the choice number is the distance from the
// first, so 1533 is choice 2, text. OnCommand tests the ranges and UpdateControlStates counts up
// from the first id, and the same holds for the dimension and attribute groups.
constexpr int kFirstType = 1531;
constexpr int kLastType = 1534;
constexpr int kTextLengthLabel = 1440;
constexpr int kTextLength = 1441;
constexpr int kSizeText = 1442;
constexpr int kDimensionsGroup = 1513;
constexpr int kFirstDimension = 1539;
constexpr int kLastDimension = 1541;
constexpr int kIndex1Label = 1514, kFrom1Label = 1288, kTo1Label = 1289, kFrom1 = 1275, kTo1 = 1277;
constexpr int kIndex2Label = 1517, kFrom2Label = 1290, kTo2Label = 1291, kFrom2 = 1276, kTo2 = 1278;
constexpr int kSpinTextLength = 1516, kSpinFrom1 = 1521, kSpinTo1 = 1523, kSpinFrom2 = 1522, kSpinTo2 = 1524;
constexpr int kUseCount = 1486;
constexpr int kAttributeGroup = 1535;
constexpr int kFirstAttribute = 1536;
constexpr int kLastAttribute = 1538;
constexpr int kUserInput = 1611;
constexpr int kValidationGroup = 1518;
constexpr int kRuleText = 1543;
constexpr int kSetValidation = 1478;
constexpr int kLinkGroup = 1519, kLinkModuleLabel = 1520, kLinkVariableLabel = 1525;
constexpr int kLinkModule = 1526, kLinkVariable = 1527;
// These must equal the ids that AddCopyPasteKeys sends, or the keys would not reach OnCommand's
// cases.
constexpr UINT kInputCmdCopy = 57634;
constexpr UINT kInputCmdPaste = 57637;
constexpr UINT kCmdDeleteVariable = 33047;
constexpr UINT kCmdEditArray = 33048;

constexpr int32_t kStringTitle = 536;          // "Variabili: %s"
constexpr int32_t kStringTitleVariables = 535; // "Modulo Variabili: %s"
constexpr int32_t kStringInvalidCharacter = 400;
constexpr int32_t kStringLeadingDigit = 401;
constexpr int32_t kStringNameExists = 370;
constexpr int32_t kStringEmptyName = 997;
constexpr int32_t kStringNewName = 948; // "Var"

constexpr int32_t kMaxTextLength = kMaxLunghezzaTestoVariabile;
constexpr int32_t kLowestIndex = kMinIndiceVariabile;
constexpr int32_t kHighestIndex = kMaxIndiceVariabile;
const QString kInputSection = QStringLiteral("VarInput");
const QString kBrokenLink = QStringLiteral("(collegamento interrotto)");

// Conversion modes of a waiting change, by how much of the value they keep: a later change
// never weakens the conversion an earlier one needs.
int32_t ConversionRank(int32_t code) {
    // Code 0 ranks highest because a cleared value cannot be brought back by a gentler conversion
    // of some later change. ScheduleApply compares ranks, not codes.
    switch (code) {
    case 0:
        return 4; // the value is cleared
    case kRidefinisciConverti:
    case kRidefinisciConvertiForma:
        return 3; // element by element
    case kRidefinisciTesti:
        return 2;
    default:
        return 1; // the bytes as they are
    }
}

void EnableAll(CDialog& dialog, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
        if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enabled);
}

void Show(CDialog& dialog, std::initializer_list<int> ids, bool shown) {
    for (int id : ids)
        if (QWidget* control = dialog.GetDlgItem(id)) control->setVisible(shown);
}

} // namespace

// Edits a module that the caller holds open. Mode 1 makes the destructor leave it open, and it is
// the mode in which variables can be linked to global ones.
CCADVarInputDlg::CCADVarInputDlg(RecordDocumento& document, RecordModulo& module, const QString& moduleName,
                                 int32_t moduleCode, int32_t moduleKind, QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarInput), parent), m_nModuleCode(moduleCode), m_document(document),
      m_pModule(&module), m_nMode(1), m_nModuleKind(moduleKind), m_strModuleName(moduleName) {
    // With a single-shot timer, each new start replaces the waiting one, so a burst of changes is
    // written once, after the last of them.
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(kVarApplyDelayMs);
    QObject::connect(&m_applyTimer, &QTimer::timeout, this, [this] { FlushApply(); });
}

// Opens the variables module itself and therefore closes it in the destructor. If the module
// cannot be opened, the null pointer makes OnInitDialog cancel the dialog.
CCADVarInputDlg::CCADVarInputDlg(RecordDocumento& document, const QString& moduleName, int32_t moduleCode,
                                 QWidget* parent)
    : CDialog(CadTemplate(kTemplateVarInput), parent), m_nModuleCode(moduleCode), m_document(document),
      m_nMode(0), m_nModuleKind(kModuloVariabili), m_strModuleName(moduleName) {
    // The name is held in a local string because OpenModulo gets a pointer into it.
    std::u16string name = platform::LeftWholeChars(moduleName, kLenNomeModulo).toStdU16String();
    OpenModulo(m_document, m_pModule, kModuloVariabili, m_nModuleCode, name.c_str());
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(kVarApplyDelayMs);
    QObject::connect(&m_applyTimer, &QTimer::timeout, this, [this] { FlushApply(); });
}

CCADVarInputDlg::~CCADVarInputDlg() {
    // The timer is stopped before the module is closed, so that no waiting change is written into
    // a closed module.
    m_applyTimer.stop();
    if (m_nMode == 0 && m_pModule) CloseModulo(*m_pModule);
}

int32_t CCADVarInputDlg::Count() const {
    return m_pModule ? m_pModule->variabili.count : 0;
}

// In mode 1 the title is put together in two steps: the module's name goes into the text of its
// kind, and the result goes into the general title. Kinds not tested below keep text 360.
QString CCADVarInputDlg::ModuleTitle() const {
    if (m_nMode == 0)
        return ShellString(kStringTitleVariables).replace(QStringLiteral("%s"), m_strModuleName);
    int32_t kindText = 360;
    if (m_nModuleKind == kModuloBlocco) kindText = 361;
    if (m_nModuleKind == kModuloProcesso) kindText = 374;
    if (m_nModuleKind == kModuloProcedura) kindText = 375;
    const QString kind = ShellString(kindText).replace(QStringLiteral("%s"), m_strModuleName);
    return ShellString(kStringTitle).replace(QStringLiteral("%s"), kind);
}

BOOL CCADVarInputDlg::OnInitDialog() {
    if (!m_pModule) {
        // The closing is put off to the event loop, so that the dialog has finished its start
        // before it ends.
        QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
        return TRUE;
    }
    // Taken before anything can be changed, since OnCancel puts this state back.
    m_pBackup = std::make_unique<VariablesBackup>(*m_pModule);
    // Keyed by variable code, for BoundTextRoom. A variables module is looked up through the whole
    // document, while another module needs its own contents alone.
    m_boundTexts = m_nModuleKind == kModuloVariabili ? CaratteriGlobaliLegati(m_document, m_nModuleCode)
                                                     : CaratteriCampiTestoLegati(*m_pModule);
    // The control's own text is the format with the %d. It must be saved before the first data
    // exchange, which writes the finished count over it.
    if (QWidget* useCount = GetDlgItem(kUseCount)) m_strUseFormat = GetWindowText(useCount);
    CDialog::OnInitDialog();
    setWindowTitle(ModuleTitle());
    AttachSpinButtons(*this);

    m_nEnterDirection = 0;
    m_nRowStripWidth = RowStripWidth(font(), Count() + 1);
    m_nHeaderHeight = ColumnHeaderHeight(font());
    QRect area;
    m_pGrid = CreateVariableGrid(*this, kInputGridId, m_nRowStripWidth >= 1, area);
    m_pGrid->ResetGrid(area);
    InitEnterButtons(*this, m_nEnterDirection);
    AddCopyPasteKeys(*this);
    // The size the controls were laid out for has to be noted before the dialog is resized,
    // because LayoutControls moves them by the difference. If the resize event has done the layout
    // already, the call below finds no difference and changes nothing.
    m_laidOutSize = size();
    OpenResizable(*this, kInputSection);
    LayoutControls();

    QTimer::singleShot(100, this, [this] {
        if (m_pGrid) m_pGrid->FocusGrid();
    });
    m_pGrid->SetCurrentCell(0, 0);
    LoadVariable(1);
    // LoadVariable returns early when the module has no variables, so the controls are set and
    // filled here for that case too.
    UpdateControlStates();
    UpdateData(FALSE);
    // FALSE tells the dialog not to place the focus itself. The timer above gives it to the grid.
    return FALSE;
}

// Runs in both directions. The first part is read and written, while everything after the early
// return is written to the controls only.
void CCADVarInputDlg::DoDataExchange(CDataExchange* pDX) {
    if (m_nMode == 1) DDX_Radio(pDX, kInternal, m_nExternal);
    DDX_Radio(pDX, kFirstType, m_nType);
    DDX_Radio(pDX, kFirstDimension, m_nDimensions);
    DDX_Radio(pDX, kFirstAttribute, m_nAttribute);
    DDX_Check(pDX, kUserInput, m_bUserInput);
    DDX_IntRange(pDX, kTextLength, m_nTextLength, 1, kMaxTextLength);
    DDX_IntRange(pDX, kFrom1, m_nFrom1, kLowestIndex, kHighestIndex - 1);
    // The lower bound must be exchanged first, because the range here starts from the value just
    // read: with From at 3, To must be at least 4. The second pair works the same way.
    DDX_IntRange(pDX, kTo1, m_nTo1, m_nFrom1 + 1, kHighestIndex);
    DDX_IntRange(pDX, kFrom2, m_nFrom2, kLowestIndex, kHighestIndex - 1);
    DDX_IntRange(pDX, kTo2, m_nTo2, m_nFrom2 + 1, kHighestIndex);
    if (pDX->m_bSaveAndValidate) {
        // A radio group without a checked button reads as -1, which these lines turn into the
        // first choice.
        m_nType = std::clamp(m_nType, 0, 3);
        m_nDimensions = std::clamp(m_nDimensions, 0, 2);
        m_nAttribute = std::clamp(m_nAttribute, 0, 2);
        m_nExternal = std::max(0, m_nExternal);
        return;
    }
    QString size = QString::number(m_nSize);
    DDX_Text(pDX, kSizeText, size);
    // The replacement is made in a copy, so the saved format keeps its %d for the next variable.
    QString uses = QString(m_strUseFormat).replace(QStringLiteral("%d"), QString::number(m_nUseCount));
    DDX_Text(pDX, kUseCount, uses);
    DDX_Text(pDX, kRuleText, m_strRuleText);
    DDX_Text(pDX, kLinkModule, m_strLinkModuleName);
    DDX_Text(pDX, kLinkVariable, m_strLinkVariableName);
}

// ---- rows and controls --------------------------------------------------------------------------

void CCADVarInputDlg::LoadVariable(int32_t row) {
    CCADVarValue variable;
    if (row < 1 || row > Count() || !LoadStoredVariable(*m_pModule, -row, variable)) return;
    m_nLoadedRow = row;
    const VoceVariabile& entry = variable.entry;
    m_nType = ChoiceOfVariableType(entry.tipo);
    m_nDimensions = std::clamp<int32_t>(entry.dimensioni, 0, 2);
    // The low three bits hold the attribute and the bit of value 8 the user-input mark: 9 means
    // attribute 1 with user input. ApplyDeclaration packs them the same way.
    m_nAttribute = std::clamp(entry.attributi & 7, 0, 2);
    m_bUserInput = (entry.attributi & 8) ? 1 : 0;
    // The stored text length is one more than the characters shown: 21 is shown as 20, and 0 or 1
    // as 1. ApplyDeclaration adds the one back.
    m_nTextLength = entry.lunghezzaTesto < 2 ? 1 : entry.lunghezzaTesto - 1;
    // The lower bound stays one below the highest index to leave room for the upper, which is
    // raised to at least one more. Bounds stored as 4 and 4 are shown as 4 and 5, so the edits
    // hold a pair that their range checks accept.
    m_nFrom1 = std::clamp<int32_t>(entry.inferiore1, kLowestIndex, kHighestIndex - 1);
    m_nTo1 =
        std::clamp<int32_t>(std::max<int32_t>(entry.superiore1, m_nFrom1 + 1), m_nFrom1 + 1, kHighestIndex);
    m_nFrom2 = std::clamp<int32_t>(entry.inferiore2, kLowestIndex, kHighestIndex - 1);
    m_nTo2 =
        std::clamp<int32_t>(std::max<int32_t>(entry.superiore2, m_nFrom2 + 1), m_nFrom2 + 1, kHighestIndex);
    m_nSize = variable.GetValueSize();
    m_nUseCount = std::max(0, entry.contatore);
    m_nRuleWord = variable.RuleWord();
    // Both kinds of bounds are cleared first, so that none is left from the row shown before when
    // the types differ.
    m_nBound1 = m_nBound2 = 0;
    m_dBound1 = m_dBound2 = 0;
    if (entry.tipo == kVariabileIntera || entry.tipo == kVariabileReale) {
        const bool real = entry.tipo == kVariabileReale;
        if (real) {
            m_dBound1 = LimiteReale(entry.limite1);
            m_dBound2 = LimiteReale(entry.limite2);
        } else {
            m_nBound1 = LimiteIntero(entry.limite1);
            m_nBound2 = LimiteIntero(entry.limite2);
        }
        // The bounds are passed as double in both cases, which holds every 32-bit integer exactly.
        m_strRuleText = QString::fromStdU16String(platform::AnsiToUtf16(
            ValidationRuleText(m_nRuleWord, real ? m_dBound1 : m_nBound1, real ? m_dBound2 : m_nBound2, real,
                               m_nAttribute, variable.GetName())));
    } else {
        m_strRuleText.clear();
    }
    // The module code alone marks a variable as linked, so a broken link still counts as external
    // and keeps its group visible.
    m_nExternal = entry.moduloGlobale > 0 ? 1 : 0;
    m_bBrokenLink = false;
    m_strLinkModuleName.clear();
    m_strLinkVariableName.clear();
    m_nLinkModule = m_nLinkVariable = 0;
    if (m_nExternal) {
        m_nLinkModule = entry.moduloGlobale;
        m_nLinkVariable = entry.codiceGlobale;
        // A link whose module or variable is gone is shown as broken, never followed.
        RecordModulo* globals = FindVariablesModule(m_document, m_nLinkModule);
        CCADVarValue global;
        if (globals) {
            const auto units =
                std::find(globals->nome, globals->nome + kLenNomeModulo, u'\0') - globals->nome;
            m_strLinkModuleName = QString::fromUtf16(globals->nome, units);
        }
        if (globals && m_nLinkVariable > 0 && LoadStoredVariable(*globals, m_nLinkVariable, global)) {
            m_strLinkVariableName = VariableNameText(global);
        } else {
            // If the module still exists, its name stays and only the variable is shown as broken.
            // If the module is gone, both fields say so.
            m_bBrokenLink = true;
            if (!globals) m_strLinkModuleName = kBrokenLink;
            m_strLinkVariableName = kBrokenLink;
        }
    }
    if (m_pGrid) m_pGrid->Refresh();
    UpdateControlStates();
    UpdateData(FALSE);
}

// Derives what can be used from the members, which may already hold a change not yet written, and
// from the stored variable, which supplies the use count. It has to be called after either
// changes.
void CCADVarInputDlg::UpdateControlStates() {
    CCADVarValue current;
    const bool exists = m_nLoadedRow >= 1 && LoadStoredVariable(*m_pModule, -m_nLoadedRow, current);
    const bool unused = exists && !InUse(current.entry);
    const bool linked = m_nExternal == 1;
    Show(*this, {kInternal, kExternal}, m_nMode == 1);
    EnableAll(*this, {kInternal, kExternal}, m_nMode == 1 && Count() > 0);
    // The type is locked while other variables depend on this one, and also while it is itself
    // linked. The text length below stays open even for a variable in use.
    EnableAll(*this, {kTypeGroup, kFirstType, kFirstType + 1, kFirstType + 2, kLastType},
              exists && unused && !linked);
    EnableAll(*this, {kTextLengthLabel, kTextLength, kSpinTextLength}, exists && m_nType == 2);
    EnableAll(*this, {kDimensionsGroup, kFirstDimension, kFirstDimension + 1, kLastDimension},
              exists && unused);
    EnableAll(*this, {kIndex1Label, kFrom1Label, kTo1Label, kFrom1, kTo1, kSpinFrom1, kSpinTo1},
              m_nDimensions == 1 || m_nDimensions == 2);
    EnableAll(*this, {kIndex2Label, kFrom2Label, kTo2Label, kFrom2, kTo2, kSpinFrom2, kSpinTo2},
              m_nDimensions == 2);
    // The link group and the user-input and rule controls replace one another: one set is hidden
    // whenever the other is shown.
    Show(*this, {kLinkGroup, kLinkModuleLabel, kLinkVariableLabel, kLinkModule, kLinkVariable}, linked);
    EnableAll(*this, {kLinkGroup, kLinkModuleLabel, kLinkVariableLabel, kLinkModule, kLinkVariable}, linked);
    Show(*this, {kUserInput, kValidationGroup, kRuleText, kSetValidation}, !linked);
    EnableAll(*this, {kUserInput}, !linked);
    EnableAll(*this, {kAttributeGroup, kFirstAttribute, kFirstAttribute + 1, kLastAttribute},
              !linked && m_nType == 1);
    EnableAll(*this, {kValidationGroup, kRuleText, kSetValidation},
              !linked && (m_nType == 0 || m_nType == 1));
}

// Reads the controls into the members and finds typed bounds and lengths by comparing them with
// the values before. Each difference is scheduled with the conversion it needs, and when several
// apply the strongest wins. Returns false, with nothing scheduled, if a value is rejected.
bool CCADVarInputDlg::ReadControls() {
    const int32_t length = m_nTextLength, from1 = m_nFrom1, to1 = m_nTo1, from2 = m_nFrom2, to2 = m_nTo2;
    // While the flag is set, OnCommand ignores all commands, so that focus changes during the
    // exchange do not start another reading.
    m_bReading = true;
    const bool read = UpdateData(TRUE);
    m_bReading = false;
    if (!read) return false;
    // Bounds and lengths typed into their edits count as changes of the shown row.
    if (m_nLoadedRow >= 1) {
        if (from1 != m_nFrom1 || to1 != m_nTo1) ScheduleApply(kRidefinisciConverti);
        if (from2 != m_nFrom2 || to2 != m_nTo2) ScheduleApply(kRidefinisciConvertiForma);
        if (length != m_nTextLength) ScheduleApply(kRidefinisciTesti);
    }
    return true;
}

// The open cell is finished first. If the grid refuses to end the edit, the controls are not read,
// and the command that called this gives up.
bool CCADVarInputDlg::EndEditAndRead() {
    if (m_pGrid && !m_pGrid->EndEdit()) return false;
    return ReadControls();
}

// ---- declaration changes ------------------------------------------------------------------------

void CCADVarInputDlg::ScheduleApply(int32_t changeCode) {
    // Without a loaded row there is no variable that the change could belong to.
    if (m_nLoadedRow < 1) return;
    // There is room for one waiting change, so one that belongs to another row is written before
    // this row takes its place.
    if (m_nPendingCode >= 0 && m_nPendingRow != m_nLoadedRow) FlushApply();
    // A waiting text conversion (rank 2) gives way to an element conversion (rank 3), but a plain
    // copy (rank 1) arriving later does not replace it. At equal rank the first code stays.
    if (m_nPendingCode < 0 || ConversionRank(changeCode) > ConversionRank(m_nPendingCode))
        m_nPendingCode = changeCode;
    m_nPendingRow = m_nLoadedRow;
    // Updating the controls can take the focus away from the one in use. It is given back if that
    // control is still visible and enabled.
    QWidget* focus = QApplication::focusWidget();
    m_applyTimer.start();
    UpdateControlStates();
    UpdateData(FALSE);
    if (focus && focus->isVisible() && focus->isEnabled()) focus->setFocus();
}

// Writes the waiting change now instead of when the timer ends. Methods that read, add, delete or
// store variables call it first, so that they work on the declaration the user sees. With nothing
// waiting it does nothing.
void CCADVarInputDlg::FlushApply() {
    m_applyTimer.stop();
    if (m_nPendingCode < 0) return;
    const int32_t shown = m_nLoadedRow;
    // ApplyDeclaration works on m_nLoadedRow, so the row of the change stands in for it during the
    // call.
    m_nLoadedRow = m_nPendingRow;
    ApplyDeclaration(false);
    m_nLoadedRow = shown;
}

// With relink, only the link of the stored variable is changed. Otherwise the whole declaration is
// rebuilt from the members, with the waiting code deciding how the value is carried over. Without
// a waiting code, 0 is used, which clears the value.
void CCADVarInputDlg::ApplyDeclaration(bool relink) {
    const int32_t code = m_nPendingCode < 0 ? 0 : m_nPendingCode;
    // The change is marked as taken before the work starts, so that nothing called from here can
    // apply it a second time.
    m_nPendingCode = -1;
    m_applyTimer.stop();
    const int32_t row = m_nLoadedRow;
    CCADVarValue variable;
    if (row < 1 || !LoadStoredVariable(*m_pModule, -row, variable)) return;
    const uint8_t type = VariableTypeOfChoice(m_nType);
    // Only reals have an attribute.
    if (type != kVariabileReale) m_nAttribute = 0;
    if (relink) {
        variable.entry.moduloGlobale = m_nLinkModule;
        variable.entry.codiceGlobale = m_nLinkVariable;
    } else {
        int32_t rule = m_nRuleWord;
        // Text and logical variables have no validation rule, and without a rule the bounds are
        // cleared too, so no old limits stay in the entry.
        if (type == kVariabileTesto || type == kVariabileLogica) rule = 0;
        if (rule == 0) {
            m_nBound1 = m_nBound2 = 0;
            m_dBound1 = m_dBound2 = 0;
        }
        const int32_t dims = m_nDimensions;
        // A shown text length of 20 is passed as 21. Bounds of dimensions not in use are passed as
        // 0, so an array of one dimension has 0 and 0 for the second pair.
        variable.Redefine(type, m_nAttribute, type == kVariabileTesto ? m_nTextLength + 1 : 0, dims,
                          dims >= 1 ? m_nFrom1 : 0, dims >= 1 ? m_nTo1 : 0, dims >= 2 ? m_nFrom2 : 0,
                          dims >= 2 ? m_nTo2 : 0, m_nLinkModule, m_nLinkVariable, rule, code);
        // Redefine is given the attribute alone. The byte is put together afterwards with the
        // user-input bit: attribute 2 with user input gives 10.
        variable.entry.attributi = static_cast<uint8_t>((m_nAttribute & 7) | (m_bUserInput ? 8 : 0));
        // The two limit fields are shared by both types and must be written in the form of the
        // variable's type. Text and logical variables take the second branch with the zeros set
        // above.
        if (type == kVariabileIntera) {
            SetLimiteIntero(variable.entry.limite1, m_nBound1);
            SetLimiteIntero(variable.entry.limite2, m_nBound2);
        } else {
            SetLimiteReale(variable.entry.limite1, m_dBound1);
            SetLimiteReale(variable.entry.limite2, m_dBound2);
        }
    }
    StoreVariable(m_document, *m_pModule, variable);
    m_bDeclarationsChanged = true;
    // The row is shown again only if it is still the grid's current one. A change flushed while
    // the user moves on must not bring the old row back.
    if (m_pGrid && m_pGrid->m_currentRow + 1 == row) LoadVariable(row);
}

void CCADVarInputDlg::OnType() {
    const int32_t old = m_nType;
    if (!EndEditAndRead()) return;
    // Values are not carried from one type to another: code 0 clears them.
    if (m_nType != old) ScheduleApply(0);
}

// Neither the attribute nor the user-input mark alters how the value is stored, so its bytes are
// kept.
void CCADVarInputDlg::OnAttributeOrUserInput() {
    const int32_t attribute = m_nAttribute, user = m_bUserInput;
    if (!EndEditAndRead()) return;
    if (m_nAttribute != attribute || m_bUserInput != user) ScheduleApply(kRidefinisciCopia);
}

void CCADVarInputDlg::OnDimensions() {
    const int32_t old = m_nDimensions;
    if (!EndEditAndRead()) return;
    // The values follow their indexes into the new shape.
    if (m_nDimensions != old) ScheduleApply(kRidefinisciConverti);
}

// The controls are read first, so a number typed but not yet taken is the starting point of the
// step. A delta of -1 raises the value by 1. A step that changes nothing after the limits
// schedules nothing.
void CCADVarInputDlg::OnSpinDeltaPos(int id, int32_t delta) {
    if (!EndEditAndRead()) return;
    int32_t* value = nullptr;
    int32_t next = 0, code = 0;
    switch (id) {
    case kSpinTextLength:
        value = &m_nTextLength;
        next = std::clamp(m_nTextLength - delta, 1, kMaxTextLength);
        code = kRidefinisciTesti;
        break;
    case kSpinFrom1:
        value = &m_nFrom1;
        // The lower bound stays below the upper one: with 4 and 5, a step up leaves it at 4. The
        // other bounds are held apart the same way.
        next = std::max(kLowestIndex, std::min(m_nTo1 - 1, m_nFrom1 - delta));
        code = kRidefinisciConverti;
        break;
    case kSpinTo1:
        value = &m_nTo1;
        next = std::max(m_nFrom1 + 1, std::min(m_nTo1 - delta, kHighestIndex));
        code = kRidefinisciConverti;
        break;
    case kSpinFrom2:
        value = &m_nFrom2;
        next = std::max(kLowestIndex, std::min(m_nTo2 - 1, m_nFrom2 - delta));
        code = kRidefinisciConvertiForma;
        break;
    case kSpinTo2:
        value = &m_nTo2;
        next = std::max(m_nFrom2 + 1, std::min(m_nTo2 - delta, kHighestIndex));
        code = kRidefinisciConvertiForma;
        break;
    default:
        return;
    }
    if (next == *value) return;
    *value = next;
    ScheduleApply(code);
}

void CCADVarInputDlg::OnInternalExternal() {
    const int32_t old = m_nExternal;
    if (!EndEditAndRead()) return;
    FlushApply();
    if (m_nLoadedRow < 1) return;
    if (m_nExternal == 0) {
        // A click on the choice already active must not clear the value.
        if (old == 0) return;
        // The link goes, and with it the value it brought.
        m_nLinkModule = m_nLinkVariable = 0;
        // Code 0 is set directly and applied at once, without waiting for the timer.
        m_nPendingCode = 0;
        ApplyDeclaration(false);
        return;
    }
    // The picker gets the current type, so the variables it offers match this one, and the current
    // link, so it opens on that module.
    CCADVarCreateDlg pick(m_document, *m_pModule, m_nType, m_nLinkModule, m_nLinkVariable, this);
    if (pick.DoModal() == IDOK) {
        m_nLinkModule = pick.m_nModuleCode;
        m_nLinkVariable = pick.m_nVariableCode;
        // The link alone is written. The reload at the end of ApplyDeclaration then shows what the
        // variable has become.
        ApplyDeclaration(true);
        return;
    }
    // The picker was cancelled, so the radio buttons go back to the state before the click.
    m_nExternal = old;
    UpdateControlStates();
    UpdateData(FALSE);
}

void CCADVarInputDlg::OnSetValidation() {
    if (!ReadControls()) return;
    CCADVarValidateDlg dialog(this);
    // The rule word holds the first condition in its low byte and the second in the next: 0x0302
    // stands for conditions 2 and 3.
    dialog.m_nCondition1 = m_nRuleWord & 0xFF;
    dialog.m_nCondition2 = (m_nRuleWord >> 8) & 0xFF;
    dialog.m_nX1 = m_nBound1;
    dialog.m_nX2 = m_nBound2;
    dialog.m_dX1 = m_dBound1;
    dialog.m_dX2 = m_dBound2;
    // The validation dialog knows two types, real as 1 and integer as 0. UpdateControlStates
    // enables the button for these two alone.
    dialog.m_nType = m_nType == 1 ? 1 : 0;
    dialog.m_nAttribute = m_nAttribute;
    CCADVarValue current;
    if (m_nLoadedRow >= 1 && LoadStoredVariable(*m_pModule, -m_nLoadedRow, current))
        dialog.m_strName = VariableNameText(current);
    if (dialog.DoModal() != IDOK) return;
    m_nRuleWord = dialog.RuleWord();
    m_nBound1 = dialog.m_nX1;
    m_nBound2 = dialog.m_nX2;
    m_dBound1 = dialog.m_dX1;
    m_dBound2 = dialog.m_dX2;
    // A new rule does not change the value's shape, so a plain copy is enough.
    ScheduleApply(kRidefinisciCopia);
}

// ---- names and cells ----------------------------------------------------------------------------

bool CCADVarInputDlg::ValidateVariableName(const QString& text, int32_t row, QString& cleaned,
                                           int32_t& errorPos) {
    // errorPos starts at the end of the text and keeps that value for faults without a place of
    // their own, such as a name already in use. StoreCellText hands it to the grid as the cell's
    // limit.
    errorPos = static_cast<int32_t>(text.size());
    // Spaces are left out of the name; every other character follows the names' rule.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(' ') && !IsVariableNameChar(text[i].unicode())) {
            ShellMessageBox(kStringInvalidCharacter, platform::MessageIcon::Exclamation);
            errorPos = static_cast<int32_t>(i);
            return false;
        }
    }
    // The remaining checks look at the name without its spaces, so " 1A" is refused for its
    // leading digit, and "Lar go" would be kept as "Largo".
    cleaned = text;
    cleaned.remove(QLatin1Char(' '));
    switch (VariableNameFaultOf(cleaned.toStdU16String())) {
    case VariableNameFault::Empty:
        ShellMessageBox(kStringEmptyName, platform::MessageIcon::Exclamation);
        return false;
    case VariableNameFault::LeadingDigit:
        ShellMessageBox(kStringLeadingDigit, platform::MessageIcon::Exclamation);
        errorPos = 0;
        return false;
    default:
        break;
    }
    // The document keeps a name of at most this length: a longer one is refused, not cut (cut
    // names could clash with each other or with a name already there).
    if (!CheckTextFits(cleaned.size(), kMaxCaratteriNomeVariabile)) {
        errorPos = kMaxCaratteriNomeVariabile;
        return false;
    }
    const std::u16string name = cleaned.toStdU16String();
    // The position passed is the row's own, so that a variable confirmed under its present name
    // does not clash with itself. OnNewVariable passes 0, because its variable has no row yet.
    if (CompareBoxUCNome(m_pModule->nomiVariabili, name.c_str(), row + 1) != 0) {
        ShellMessageBox(kStringNameExists, platform::MessageIcon::Exclamation);
        return false;
    }
    return true;
}

bool CCADVarInputDlg::StoreCellText(LVCellInfo& cell) {
    // The flush must come before the variable is loaded. The text is then checked against the new
    // type and shape, and storing the record cannot bring back the old declaration.
    FlushApply();
    CCADVarValue variable;
    if (cell.row < 0 || cell.row >= Count() || !LoadStoredVariable(*m_pModule, -(cell.row + 1), variable))
        return false;
    if (cell.column == 0) {
        QString cleaned;
        int32_t errorPos = 0;
        if (!ValidateVariableName(cell.text, cell.row, cleaned, errorPos)) {
            // In a refusal, limit carries the error position, while in CellText the same field
            // carries the most characters the editor takes.
            cell.limit = errorPos;
            return false;
        }
        const std::u16string name = cleaned.toStdU16String();
        // An unchanged name is accepted without a write and without marking the names as changed.
        if (name == std::u16string(variable.name, static_cast<size_t>(variable.nameBytes / 2))) return true;
        // The buffer is cleared first so that nothing of a longer old name remains behind a
        // shorter one. The length check in ValidateVariableName ensures that the new name fits.
        std::fill(std::begin(variable.name), std::end(variable.name), u'\0');
        std::copy(name.begin(), name.end(), variable.name);
        // The length is in bytes: the 5 units of "Var_1" make 10.
        variable.nameBytes = static_cast<int32_t>(2 * name.size());
        StoreVariable(m_document, *m_pModule, variable);
        m_nChangeFlags |= kVarNamesChanged;
        return true;
    }
    // Only the value of a single variable can be typed here. Units are not editable, and array
    // elements are edited in CCADVarEditArray.
    if (cell.column != 1 || variable.entry.dimensioni != 0) return false;
    // A pasted value is refused without a message of its own: the paste reports its line.
    if (!StoreTypedValue(cell, variable, 0, 0, cell.alignment == 0, BoundTextRoom(m_boundTexts, variable)))
        return false;
    // Until this call the new value exists only in the local record.
    StoreVariable(m_document, *m_pModule, variable);
    m_nChangeFlags |= kVarValuesChanged;
    return true;
}

void CCADVarInputDlg::CellText(LVCellInfo& cell) {
    CCADVarValue variable;
    if (cell.row < 0 || cell.row >= Count() || !LoadStoredVariable(*m_pModule, -(cell.row + 1), variable))
        return;
    // Names and values come with the limit for their editor. The unit column has none, since its
    // cells cannot be edited.
    switch (cell.column) {
    case 0:
        cell.text = VariableNameText(variable);
        cell.alignment = kLVAlignLeft;
        cell.limit = kMaxCaratteriNomeVariabile;
        break;
    case 1:
        cell.text = VariableValueText(variable);
        cell.alignment = kLVAlignRight;
        cell.limit = VariableValueLimit(variable, BoundTextRoom(m_boundTexts, variable));
        break;
    default:
        cell.text = VariableUnitText(variable);
        cell.alignment = kLVAlignRight;
        break;
    }
}

LRESULT CCADVarInputDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LVGRID_NOTIFY) return OnGridNotify(static_cast<int32_t>(wParam), lParam);
    if (message == WM_NOTIFY && lParam) {
        const auto* notify = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (notify->code == UDN_DELTAPOS) OnSpinDeltaPos(notify->idFrom, notify->iDelta);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT CCADVarInputDlg::OnGridNotify(int32_t code, LPARAM lParam) {
    // Valid only for codes that carry a cell record: for the column width lParam is the column
    // number, so the pointer must not be followed there.
    auto* cell = reinterpret_cast<LVCellInfo*>(lParam);
    const int32_t count = Count();
    switch (code) {
    case kLVCanEditCell: {
        if (!cell || cell->row < 0 || cell->row >= count) return 0;
        // A name can be edited in any row, even that of an array. The value below can be edited
        // only when the variable has no dimensions.
        if (cell->column == 0) return 1;
        CCADVarValue variable;
        return cell->column == 1 && LoadStoredVariable(*m_pModule, -(cell->row + 1), variable) &&
               variable.entry.dimensioni == 0;
    }
    case kLVRowCount:
        return count;
    case kLVColumnCount:
        return 3;
    case kLVCommitText:
        return StoreCellText(*cell) ? 1 : 0;
    case kLVCellText:
        CellText(*cell);
        return 1;
    case kLVColumnWidth:
        return PercentColumnWidth(m_pGrid, static_cast<int32_t>(lParam));
    case kLVRowHeaderText:
    case kLVColumnHeaderText:
        return AnswerHeaderText(code, *cell, 3) ? 1 : 0;
    case kLVContextMenu:
        OnContextMenu(*cell);
        return 1;
    case kLVRowStripWidth:
        return m_nRowStripWidth;
    case kLVColumnHeaderHeight:
        return m_nHeaderHeight;
    case kLVCurrentCellChanged:
        // A change still waiting belongs to the row shown so far: it is written there first.
        if (cell && cell->row + 1 != m_nLoadedRow) {
            // Numbers typed but not yet taken are picked up while m_nLoadedRow still names the old
            // row. The flush writes them there, and only then does loading replace the members.
            // Moving between columns of one row skips all this.
            ReadControls();
            FlushApply();
            LoadVariable(cell->row + 1);
        }
        return 0;
    case kLVLastRow:
        return count - 1;
    case kLVLastColumn:
        return 2;
    case kLVMayStartEdit:
        return 1;
    case kLVEditorShown:
        ShowEnterButtons(*this, true);
        return 0;
    case kLVEditorHidden:
        ShowEnterButtons(*this, false);
        return 0;
    // The grid's append button comes back as the command kLVAppendButtonId, which adds a variable.
    case kLVHasAppendButton:
        return 1;
    default:
        return 0;
    }
}

// ---- commands -----------------------------------------------------------------------------------

BOOL CCADVarInputDlg::OnCommand(int id, UINT notifyCode) {
    // Commands raised while ReadControls exchanges data are taken as handled, since acting on them
    // would read half-filled members.
    if (m_bReading) return TRUE;
    if (id >= kFirstType && id <= kLastType) {
        if (notifyCode == BN_CLICKED) OnType();
        return TRUE;
    }
    if (id >= kFirstAttribute && id <= kLastAttribute) {
        if (notifyCode == BN_CLICKED) OnAttributeOrUserInput();
        return TRUE;
    }
    if (id >= kFirstDimension && id <= kLastDimension) {
        if (notifyCode == BN_CLICKED) OnDimensions();
        return TRUE;
    }
    switch (id) {
    case kLVAppendButtonId:
        OnNewVariable();
        return TRUE;
    case kInputEnterDown:
    case kInputEnterRight:
        if (m_pGrid) ApplyEnterDirection(*this, *m_pGrid, m_nEnterDirection);
        return TRUE;
    case kInternal:
    case kExternal:
        if (notifyCode == BN_CLICKED) OnInternalExternal();
        return TRUE;
    case kUserInput:
        if (notifyCode == BN_CLICKED) OnAttributeOrUserInput();
        return TRUE;
    case kSetValidation:
        OnSetValidation();
        return TRUE;
    case kTextLength:
    case kFrom1:
    case kTo1:
    case kFrom2:
    case kTo2: {
        // A typed value counts when the edit is left; its own message box takes the focus too.
        // A closed dialog reads nothing more.
        const QWidget* modal = QApplication::activeModalWidget();
        if (notifyCode == EN_KILLFOCUS && isVisible() && !(modal && modal != this)) ReadControls();
        return TRUE;
    }
    case kInputCmdCopy:
        if (m_pGrid) CopyGridSelectionToClipboard(*m_pGrid, Wnd());
        return TRUE;
    case kInputCmdPaste:
        OnPaste();
        return TRUE;
    case kCmdDeleteVariable:
        OnDeleteVariable();
        return TRUE;
    case kCmdEditArray:
        OnEditArray();
        return TRUE;
    default:
        return CDialog::OnCommand(id, notifyCode);
    }
}

// The new variable takes the type, dimensions, bounds and attributes now shown in the controls, so
// a series of similar variables needs no repeated settings. It starts without a link or rule,
// whatever the shown variable has.
void CCADVarInputDlg::OnNewVariable() {
    if (!m_pGrid) return;
    if (!EndEditAndRead()) {
        m_pGrid->FocusGrid();
        return;
    }
    FlushApply();
    // "Var_1", or the first of "Var_2", "Var_3", ... that no variable bears.
    char16_t name[kMaxCaratteriNomeVariabile + 1] = {};
    const std::u16string base = platform::LeftWholeChars(ShellString(kStringNewName), 32).toStdU16String();
    std::copy(base.begin(), base.end(), name);
    do
        ChangeUCNome(name, kMaxCaratteriNomeVariabile + 1);
    while (CompareBoxUCNome(m_pModule->nomiVariabili, name, 0) != 0);

    const uint8_t type = VariableTypeOfChoice(m_nType);
    VoceVariabile entry{};
    entry.tipo = type;
    entry.attributi =
        static_cast<uint8_t>((type == kVariabileReale ? m_nAttribute & 7 : 0) | (m_bUserInput ? 8 : 0));
    entry.dimensioni = static_cast<uint8_t>(m_nDimensions);
    entry.lunghezzaTesto = static_cast<uint8_t>(type == kVariabileTesto ? m_nTextLength + 1 : 0);
    // Bounds of dimensions not in use stay 0, as ApplyDeclaration also stores them.
    if (m_nDimensions >= 1) {
        entry.inferiore1 = static_cast<int16_t>(m_nFrom1);
        entry.superiore1 = static_cast<int16_t>(m_nTo1);
    }
    if (m_nDimensions >= 2) {
        entry.inferiore2 = static_cast<int16_t>(m_nFrom2);
        entry.superiore2 = static_cast<int16_t>(m_nTo2);
    }
    CCADVarValue variable;
    variable.SetOwnValue(entry, name);
    // The size is known only after SetOwnValue has given the record its shape. It goes into the
    // local entry, which is the one passed to the engine.
    entry.lunghezza = variable.GetValueSize();
    ElementoNomeVariabile nameElement{0, variable.nameBytes};
    AccessEditVar(m_document, *m_pModule, entry, variable.value, nameElement, variable.name,
                  kAccessoAggiungi);

    // The grid must learn of the added row before it can be made the current one.
    m_pGrid->OnRowsChanged();
    m_pGrid->Refresh();
    // Enter now moves along the row, from the new name to its value. The buttons and the grid are
    // set together to stay in agreement.
    m_nEnterDirection = 1;
    InitEnterButtons(*this, m_nEnterDirection);
    m_pGrid->SetEnterAlongRows(TRUE);
    m_pGrid->SetCurrentCell(Count() - 1, 0);
    m_pGrid->EnsureVisible(Count() - 1, 0);
    LoadVariable(Count());
    m_nChangeFlags |= kVarAdded;
    // The new name is offered for typing over at once.
    m_pGrid->StartEdit();
}

// One variable in use within the selection is enough to disable the menu's delete command.
bool CCADVarInputDlg::CanDeleteVariables() {
    if (!m_pGrid || Count() == 0) return false;
    // These starting values describe an empty selection, with the last row before the first, so an
    // unfilled answer is refused.
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    for (int32_t row = std::max(0, firstRow); row <= std::min(lastRow, Count() - 1); ++row) {
        CCADVarValue variable;
        if (LoadStoredVariable(*m_pModule, -(row + 1), variable) && InUse(variable.entry)) return false;
    }
    return lastRow >= firstRow;
}

void CCADVarInputDlg::OnDeleteVariable() {
    if (!m_pGrid || !EndEditAndRead()) return;
    FlushApply();
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    // Rows go from the bottom up, because a deletion moves the later variables one position
    // forward. Deleting row 2 first would make row 3 a different variable.
    for (int32_t row = std::min(lastRow, Count() - 1); row >= std::max(0, firstRow); --row) {
        CCADVarValue variable;
        // Variables in use are passed over and the rest of the selection is still deleted.
        if (!LoadStoredVariable(*m_pModule, -(row + 1), variable) || InUse(variable.entry)) continue;
        DeleteVariable(m_document, *m_pModule, variable.entry.codice);
        m_aDeletedCodes.push_back(variable.entry.codice);
        m_bDeclarationsChanged = true;
        m_pGrid->OnRowsChanged();
        m_nChangeFlags |= kVarDeleted;
    }
    // The current row is moved back into what is left: after deleting the last of 5 rows, row
    // index 4 becomes 3. The inner max keeps the bounds in order when no row remains.
    const int32_t current = std::clamp(m_pGrid->m_currentRow, 0, std::max(0, Count() - 1));
    // The members still describe a variable that may be gone. With row 0, ReadControls and
    // ScheduleApply cannot write them to whatever now has that position, and the change of cell
    // below is certain to load the row again.
    m_nLoadedRow = 0;
    m_pGrid->SetCurrentCell(current, 0);
    m_pGrid->Refresh();
    LoadVariable(current + 1);
    // Needed when the last variable was deleted: LoadVariable then returns early, and the controls
    // must still be disabled.
    UpdateControlStates();
}

void CCADVarInputDlg::OnEditArray() {
    if (!m_pGrid || !EndEditAndRead()) return;
    FlushApply();
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    // The array dialog edits one variable, so exactly one row must be selected. An empty selection
    // fails here as well.
    if (firstRow != lastRow || firstRow < 0 || firstRow >= Count()) return;
    CCADVarEditArray dialog(m_document, *m_pModule, -(firstRow + 1), this);
    if (dialog.DoModal() == IDOK) m_nChangeFlags |= kVarValuesChanged;
    m_pGrid->Refresh();
    // The row is loaded again whatever the answer, so the controls show what the module now holds.
    LoadVariable(firstRow + 1);
}

bool CCADVarInputDlg::CanPaste() {
    if (!m_pGrid) return false;
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    // Pasting goes into the value column alone, so a selection that includes names or units is
    // refused.
    if (firstColumn != 1 || lastColumn != 1 || lastRow < firstRow) return false;
    // Every selected row must be a single variable. One array among them refuses the whole paste.
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        CCADVarValue variable;
        if (!LoadStoredVariable(*m_pModule, -(row + 1), variable) || variable.entry.dimensioni != 0)
            return false;
    }
    return ClipboardHoldsText();
}

void CCADVarInputDlg::OnPaste() {
    if (!CanPaste()) return;
    // A waiting change of type or shape is written first, so the pasted texts are converted for
    // the declaration shown.
    FlushApply();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PasteClipboardIntoGrid(*m_pGrid, Wnd());
    QApplication::restoreOverrideCursor();
    LoadVariable(m_pGrid->m_currentRow + 1);
}

void CCADVarInputDlg::OnContextMenu(const LVCellInfo& cell) {
    QMenuBar bar;
    CMenu menu(LoadVariableGridMenu(bar));
    int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
    m_pGrid->GetSelection(firstColumn, lastColumn, firstRow, lastRow);
    CCADVarValue variable;
    // The array command is kept when the selection is one row and that variable has dimensions.
    const bool array = firstRow == lastRow && LoadStoredVariable(*m_pModule, -(firstRow + 1), variable) &&
                       variable.entry.dimensioni > 0;
    if (!array) {
        // Removal is by position, so the separator at 1 goes before the item at 0. In the other
        // order the separator would have moved to 0.
        menu.RemoveMenu(1); // the separator
        menu.RemoveMenu(0); // "&Modifica array..."
    }
    menu.EnableMenuItem(kInputCmdPaste, CanPaste());
    menu.EnableMenuItem(kCmdDeleteVariable, CanDeleteVariables());
    menu.TrackPopupMenu(QPoint(cell.point.x, cell.point.y), Wnd());
}

// ---- closing and layout -------------------------------------------------------------------------

void CCADVarInputDlg::OnOK() {
    if (!m_pGrid) return;
    FlushApply();
    if (!ReadControls() || !m_pGrid->CommitEdit(FALSE)) return;
    // Without this second flush a bound typed just before OK would still be waiting for the timer
    // when the dialog closes.
    FlushApply();
    uint64_t stamp = platform::FileTimeNow();
    StoreValueMD(*m_pModule, &stamp, 20);
    EndDialog(IDOK);
    if (QWidget* owner = parentWidget()) owner->update();
}

// Edits go straight into the module while the dialog is open, so cancelling has to put the backup
// back. The waiting change is dropped first, or it could be written over the restored variables.
// In mode 0 this must also happen before the destructor closes the module.
void CCADVarInputDlg::OnCancel() {
    m_applyTimer.stop();
    m_nPendingCode = -1;
    if (m_pBackup && m_pModule) m_pBackup->RestoreInto(m_document, *m_pModule);
    EndDialog(IDCANCEL);
}

void CCADVarInputDlg::done(int result) {
    m_applyTimer.stop();
    // The flag keeps the size from being stored twice if the dialog is ended more than once.
    // Without a grid the dialog did not open fully, and its size is not worth keeping.
    if (!m_bSizeSaved && m_pGrid) {
        m_bSizeSaved = true;
        StoreWindowSize(kInputSection, size());
    }
    CDialog::done(result);
}

void CCADVarInputDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    LayoutControls();
}

void CCADVarInputDlg::LayoutControls() {
    // Resize events can arrive before the grid and buttons exist, and there is nothing to arrange
    // then.
    if (!m_pGrid || !GetDlgItem(IDOK)) return;
    Wnd()->setGeometry(QRect(QPoint(0, 0), size()));
    // The layout works by differences from the last one: going from 500 to 540 wide gives dx = 40.
    // The size must therefore be noted on each pass, or the same step would be added again.
    const int dx = width() - m_laidOutSize.width();
    const int dy = height() - m_laidOutSize.height();
    m_laidOutSize = size();
    if (dx == 0 && dy == 0) return;
    setUpdatesEnabled(false);
    // OK and Cancel follow the bottom right corner, the Enter buttons follow the bottom edge, the
    // placeholder grows both ways and all other controls keep their distance from the right edge.
    for (QWidget* control : Controls()) {
        const int id = GetDlgCtrlID(control);
        if (id == IDOK || id == IDCANCEL)
            control->move(control->pos() + QPoint(dx, dy));
        else if (id == kInputEnterDown || id == kInputEnterRight)
            control->move(control->pos() + QPoint(0, dy));
        else if (id == kInputPlaceholder)
            control->resize(control->size() + QSize(dx, dy));
        else
            control->move(control->pos() + QPoint(dx, 0));
    }
    // The placeholder has just been resized with the dialog, and the grid takes over its
    // rectangle.
    if (QWidget* placeholder = GetDlgItem(kInputPlaceholder)) m_pGrid->SetPlacement(placeholder->geometry());
    setUpdatesEnabled(true);
    update();
}
