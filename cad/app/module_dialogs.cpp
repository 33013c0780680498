/*
 * Lets the user choose, name, duplicate, rename and delete the modules of the engine document.
 * Both pickers work alike: PrepareControls builds the list, FillList loads one kind, the name edit
 * and the list selection keep each other in step, and OnOK turns the typed name into a module code
 * or a new name. The management dialog holds its own copy of the engine's records, and list rows
 * refer to them by index, so a change has to reach the engine, the records and the list before the
 * main window is told with code 29.
 */
#include "cad/app/module_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "cad/app/cad_app.h"
#include "cad/app/main_frame.h"
#include "cad/app/module_frame.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "cad/views/cad_messages.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/whole_chars_text.h"
#include "uilib/profile_cache.h"

// CSelectModuloDlg::OnOK stores the accepted kind here, and the next CSelectModuloDlg reads it to
// choose its starting tab. The initial value makes 10101 the remembered kind before anything was
// chosen.
int32_t LastModuleKind = 10101;

namespace {

constexpr int32_t kPickerTemplate = 174;
constexpr int32_t kSelectTemplate = 309;
constexpr int32_t kModBaseTemplate = 219;
constexpr int32_t kDuplicateTemplate = 222;
constexpr int32_t kPropertiesTemplate = 303;

// Some ids serve several templates: kIdList is the list placeholder of the pickers and of the
// management dialog, and kIdNewName is the name edit of both the duplicate and the properties
// dialog.
constexpr int kIdList = 1744;
constexpr int kIdName = 1270;
constexpr int kIdNameLabel = 1295;
constexpr int kIdCopySource = 1584;
constexpr int kIdCopyStyles = 1583;
constexpr int kIdCopyView = 1582;
constexpr int kIdInitialGroup = 1514;
constexpr int kIdCopyLabel = 1515;
constexpr int kIdTabs = 1752;
constexpr int kIdDelete = 1568;
constexpr int kIdDuplicate = 1569;
constexpr int kIdProperties = 1570;
constexpr int kIdNewName = 1571;
constexpr int kIdLocalValues = 1476;
constexpr int kIdGlobalGroup = 1513;
constexpr int kIdGlobalValues = 1477;

constexpr int32_t kMsgOpenInWindow = 996; // "... è aperto in una finestra e non può essere %s."
constexpr int32_t kTextDeleted = 964;     // "eliminato"
constexpr int32_t kMsgNameExists = 3223;

// The texts of a module kind (string ids).
struct KindTexts {
    int32_t kind;
    int32_t name;
    int32_t label;
    int32_t openTitle;
    int32_t saveAsTitle;
    int32_t insertTitle;
    int32_t notFound;
    int32_t noneToInsert;
};
// TextsOf falls back to the first row, so the row for 10101 must stay at the top.
constexpr KindTexts kKindTexts[] = {
    {10101, 2017, 355, 350, 358, 351, 353, 362}, {10201, 2018, 344, 280, 359, 281, 283, 363},
    {10301, 2019, 345, 285, 343, 286, 288, 364}, {10401, 2020, 346, 367, 368, 366, 292, 365},
    {10501, 998, 380, 383, 384, 382, 386, 381},
};

// An unknown kind gets the texts of the first row rather than an error, so a caller can use the
// reference without a check.
const KindTexts& TextsOf(int32_t kind) {
    for (const KindTexts& texts : kKindTexts)
        if (texts.kind == kind) return texts;
    return kKindTexts[0];
}

// The kinds whose modules can be copied from, in the order the list shows them.
constexpr int32_t kCopySourceKinds[] = {10401, 10301, 10101, 10201};
// The kinds the management dialog lists, in order.
constexpr int32_t kManagedKinds[] = {10401, 10301, 10101, 10201, 10501};

// The message is sent, not posted, so the handler's answer comes back to the caller. Without an
// application or main window the result is 0, which FrameOfRecord turns into a null frame.
LRESULT NotifyMain(WPARAM code, LPARAM data) {
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->SendMessage(WM_CAD_NOTIFY, code, data) : 0;
}

RecordDocumento* EngineDocument() {
    CCADBaseApp* app = CADApp();
    return app ? app->EngineDocument() : nullptr;
}

// The modules of a kind, by position.
std::vector<ModuleListRecord> ModulesOf(int32_t kind) {
    std::vector<ModuleListRecord> records;
    RecordDocumento* document = EngineDocument();
    // No document, or a kind whose index is 0, yields an empty list rather than an error, so
    // callers need only test for emptiness.
    if (!document || IndiceTipoModulo(kind) == 0) return records;
    int32_t count = 0;
    if (!GetNumModuli(*document, count, kind)) return records;
    // Engine positions run from 1 to count inclusive, while the records returned are indexed from
    // 0: position 1 becomes record 0.
    for (int32_t position = 1; position <= count; ++position) {
        ModuleListRecord record{};
        record.kind = kind;
        ReadValueModulo(*document, record.summary, position, kind);
        records.push_back(record);
    }
    return records;
}

// The name as the engine's UTF-16 slot (at most 128 characters, zero-terminated when shorter).
std::u16string WideName(const QString& name) {
    return platform::LeftWholeChars(name, kModuleNameLength).toStdU16String();
}

void SetSummaryName(DOC_ValueMD& summary, const QString& name) {
    // The whole slot is cleared first because the copy below writes no terminator. Without this,
    // putting "AB" over "Beam" would leave "ABam".
    std::fill(std::begin(summary.nome), std::end(summary.nome), u'\0');
    const std::u16string wide = WideName(name);
    std::copy(wide.begin(), wide.end(), summary.nome);
}

// Puts a list control into the template's placeholder control.
CCADModuleListCtrl* MakeModuleList(CDialog& dialog) {
    // The layout and the list are children of the placeholder, so Qt destroys them with the dialog
    // and no one else may delete them. A template without the placeholder gives nullptr, which is
    // why the dialogs test m_pList before use.
    QWidget* host = dialog.GetDlgItem(kIdList);
    if (!host) return nullptr;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new CCADModuleListCtrl(host);
    layout->addWidget(list);
    return list;
}

void Enable(CDialog& dialog, int id, bool enable) {
    if (QWidget* control = dialog.GetDlgItem(id)) control->setEnabled(enable);
}

void FocusName(CDialog& dialog, int id) {
    if (auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id))) {
        // Focus together with a full selection lets the user's next keystroke replace the rejected
        // name.
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

// A name edit of at most 127 characters whose text is only replaced when it differs, so the
// caret of someone typing stays where it is.
void ExchangeName(CDataExchange* pDX, int id, QString& name) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    // One less than the slot length, so that a typed name leaves room for a terminating zero in
    // the 128-character slot.
    LimitTextField(control, kModuleNameLength - 1);
    if (pDX->m_bSaveAndValidate) {
        name = GetWindowText(control);
    } else if (control && GetWindowText(control) != name) {
        SetWindowText(control, name);
    }
}

} // namespace

void ForgetModule(int32_t code, int32_t kind) {
    CCADApp* app = CADMainApp();
    if (auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr) {
        // One module can be shown by several frames, so the search is repeated after each close
        // until no frame is found.
        while (CCADFrame* shown = frame->FindFrameByModule(code, kind)) {
            shown->m_pModule = nullptr; // the module is no longer there to be closed
            shown->SendMessage(WM_CLOSE);
            // If the same frame is still found after WM_CLOSE, it has not gone yet, and asking
            // again would loop forever.
            if (frame->FindFrameByModule(code, kind) == shown) break;
        }
    }
    // The undo steps are dropped even when there is no main frame to search for windows.
    if (CCADBaseApp* base = CADApp()) base->m_undo.DropModule(code, kind);
}

void RunModuleManager() {
    CWinApp* app = AfxGetApp();
    CModBaseDlg dialog(app ? app->m_pMainWnd : nullptr);
    dialog.DoModal();
}

// --- the pickers ---------------------------------------------------------------------------------

CModulePickerDlg::CModulePickerDlg(int32_t templateId, QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), templateId), parent) {}

RecordDocumento* CModulePickerDlg::Document() {
    return EngineDocument();
}

void CModulePickerDlg::PrepareControls() {
    m_pList = MakeModuleList(*this);
    if (m_pList) {
        static constexpr int32_t kinds[] = {kModuleColumnName, kModuleColumnModified};
        static constexpr int32_t percent[] = {70, 30};
        m_pList->SetupColumns(2, kinds, percent, QStringLiteral("BNSDialog"));
        // FillList and OnNameChanged also change the selection; they set m_bFilling so that
        // OnListSelChanged ignores the signals they cause.
        connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelChanged(); });
        connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] {
            int32_t item = -1, record = -1;
            m_pList->GetSelection(item, record);
            // OnOK is virtual, so a double click in CSelectModuloDlg also remembers the kind. It
            // looks up the text of the name edit, which OnListSelChanged filled when the row was
            // selected.
            if (record >= 0) OnOK();
        });
    }
    // Both arrays run parallel to the combo box entries, and m_nCopySource indexes all three. With
    // two modules of 10401 and one of 10301, entry 2 is the 10301 module.
    m_aSourceCodes.clear();
    m_aSourceKinds.clear();
    auto* sources = qobject_cast<QComboBox*>(GetDlgItem(kIdCopySource));
    for (int32_t kind : kCopySourceKinds) {
        const QString kindName = ShellString(TextsOf(kind).name);
        for (const ModuleListRecord& record : ModulesOf(kind)) {
            if (sources) sources->addItem(kindName + QStringLiteral(" - ") + ModuleNameOf(record.summary));
            m_aSourceCodes.push_back(record.summary.codice);
            m_aSourceKinds.push_back(kind);
        }
    }
    // QComboBox makes the first item added to an empty box current by itself. Resetting it to -1
    // matches the initial m_nCopySource, so that no copy source is chosen until the user picks
    // one.
    if (sources) sources->setCurrentIndex(-1);
}

void CModulePickerDlg::FillList(int32_t kind) {
    m_aRecords = ModulesOf(kind);
    // The guard keeps a selection change during the refill from reaching OnListSelChanged, which
    // would replace or clear the name the user has typed.
    m_bFilling = true;
    if (m_pList) m_pList->FillItems(m_aRecords);
    m_bFilling = false;
}

void CModulePickerDlg::DoDataExchange(CDataExchange* pDX) {
    ExchangeName(pDX, kIdName, m_strName);
    DDX_CBIndex(pDX, kIdCopySource, m_nCopySource);
    DDX_Check(pDX, kIdCopyStyles, m_bCopyStyles);
    DDX_Check(pDX, kIdCopyView, m_bCopyView);
}

BOOL CModulePickerDlg::OnCommand(int id, UINT notifyCode) {
    if (id == kIdName && notifyCode == EN_CHANGE) {
        OnNameChanged();
        return TRUE;
    }
    if (id == kIdCopySource && notifyCode == CBN_SELCHANGE) {
        // UpdateControls reads m_nCopySource and not the combo box, so the new choice must be
        // transferred first for the two copy check boxes to follow it.
        UpdateData(TRUE);
        UpdateControls();
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

// Follows the typing: the row with exactly the looked-up name is selected, and when FindByName
// finds none its -1 goes to SelectItem. The selection in turn decides in UpdateControls whether
// the name counts as new.
void CModulePickerDlg::OnNameChanged() {
    UpdateData(TRUE);
    if (m_pList) {
        m_bFilling = true;
        m_pList->SelectItem(m_pList->FindByName(m_strName));
        m_bFilling = false;
    }
    UpdateControls();
    // Writing back does not disturb the typing, because ExchangeName leaves an edit alone whose
    // text already equals m_strName.
    UpdateData(FALSE);
}

void CModulePickerDlg::OnListSelChanged() {
    if (m_bFilling || !m_pList) return;
    // Reads the copy source and check boxes before the name is replaced, so that the
    // UpdateData(FALSE) at the end writes back their current state and not an older one.
    UpdateData(TRUE);
    int32_t item = -1, record = -1;
    m_pList->GetSelection(item, record);
    m_strName = record >= 0 && record < static_cast<int32_t>(m_aRecords.size())
                    ? ModuleNameOf(m_aRecords[static_cast<size_t>(record)].summary)
                    : QString();
    UpdateControls();
    UpdateData(FALSE);
}

// The copy controls apply to a new module, which here means that no row is selected. With an
// unmatched name and no source, the source box is enabled but both check boxes are not; choosing a
// source enables them. Selecting a row disables all of them but leaves the ticks as they are.
void CModulePickerDlg::UpdateControls() {
    int32_t item = -1, record = -1;
    if (m_pList) m_pList->GetSelection(item, record);
    const bool newName = record < 0 && CopyAllowed();
    for (int id : {kIdInitialGroup, kIdCopyLabel, kIdCopySource})
        Enable(*this, id, newName);
    const bool copy = newName && m_nCopySource >= 0;
    Enable(*this, kIdCopyStyles, copy);
    Enable(*this, kIdCopyView, copy);
}

void CModulePickerDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (!ValidateNameText(m_strName, kModuleNameLength)) {
        FocusName(*this, kIdName);
        return;
    }
    // The text of the edit decides, not the selected row. An unmatched name gives item -1, which
    // ends as a record below 0 and takes one of the two branches for unknown names.
    const int32_t item = m_pList ? m_pList->FindByName(m_strName) : -1;
    const int32_t record = m_pList ? m_pList->RecordOfItem(item) : -1;
    const int32_t kind = ListedKind();
    if (record >= 0 && record < static_cast<int32_t>(m_aRecords.size())) {
        m_nCode = m_aRecords[static_cast<size_t>(record)].summary.codice;
    } else if (OpenMode()) {
        // In open mode an unknown name is accepted: code 0 together with m_strName tells the
        // caller that a new module is wanted.
        m_nCode = 0;
    } else {
        QString text = ShellString(TextsOf(kind).notFound);
        text.replace(QStringLiteral("%1"), m_strName);
        ShellMessageBox(text, platform::MessageIcon::Exclamation);
        FocusName(*this, kIdName);
        return;
    }
    m_nKind = kind;
    // The results are cleared first because a source may have been picked before the name was
    // changed to that of an existing module. Only code 0 takes over a source, so an existing
    // module is returned with both source values 0.
    m_nSourceCode = 0;
    m_nSourceKind = 0;
    if (m_nCode == 0 && m_nCopySource >= 0 && m_nCopySource < static_cast<int32_t>(m_aSourceCodes.size())) {
        m_nSourceCode = m_aSourceCodes[static_cast<size_t>(m_nCopySource)];
        m_nSourceKind = m_aSourceKinds[static_cast<size_t>(m_nCopySource)];
    }
    EndDialog(IDOK);
}

CBlockNameSelectDlg::CBlockNameSelectDlg(int32_t kind, int32_t mode, QWidget* parent)
    : CModulePickerDlg(kPickerTemplate, parent), m_nMode(mode) {
    // m_nKind belongs to the base class and cannot stand in the initializer list. It is needed
    // before OK too, since ListedKind and CopyAllowed read it while the dialog is open.
    m_nKind = kind;
}

BOOL CBlockNameSelectDlg::OnInitDialog() {
    const KindTexts& texts = TextsOf(m_nKind);
    setWindowTitle(ShellString(m_nMode == kPickOpen     ? texts.openTitle
                               : m_nMode == kPickSaveAs ? texts.saveAsTitle
                                                        : texts.insertTitle));
    SetWindowText(GetDlgItem(kIdNameLabel), ShellString(texts.label));
    PrepareControls();
    FillList(m_nKind);
    // Inserting needs an existing module, so an empty list ends the dialog with a message. The
    // open and save-as modes stay open with an empty list.
    if (m_aRecords.empty() && m_nMode != kPickOpen && m_nMode != kPickSaveAs) {
        ShellMessageBox(texts.noneToInsert, platform::MessageIcon::Exclamation);
        // Ended once its loop runs: the dialog is being opened.
        QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
        return FALSE;
    }
    UpdateControls();
    return CDialog::OnInitDialog();
}

CSelectModuloDlg::CSelectModuloDlg(int32_t targetKind, QWidget* parent)
    : CModulePickerDlg(kSelectTemplate, parent), m_nTargetKind(targetKind) {}

// The kind is kept as the tab's data, because tabs can be left out and a tab's index therefore
// does not tell its kind. 0 means that there is no tab.
int32_t CSelectModuloDlg::ListedKind() const {
    const int index = m_pTabs ? m_pTabs->currentIndex() : -1;
    return index >= 0 ? m_pTabs->tabData(index).toInt() : 0;
}

BOOL CSelectModuloDlg::OnInitDialog() {
    setWindowTitle(ShellString(OpenMode() ? 350 : 351));
    PrepareControls();
    if (QWidget* host = GetDlgItem(kIdTabs)) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pTabs = new QTabBar(host);
        m_pTabs->setExpanding(false);
        layout->addWidget(m_pTabs);
        const auto exists = [](int32_t kind) { return !ModulesOf(kind).empty(); };
        const bool insert = !OpenMode();
        struct Tab {
            int32_t text;
            int32_t kind;
            bool shown;
        };
        // Open mode offers all four kinds. Insert mode offers those that have modules, and leaves
        // out 10101 when the target is 10201. If only modules of 10101 exist, inserting into 10201
        // thus gives no tab, ListedKind returns 0 and the dialog cancels itself.
        const Tab tabs[] = {
            {3233, 10401, !insert || exists(10401)},
            {3234, 10301, !insert || exists(10301)},
            {3235, 10101, !insert || (m_nTargetKind != 10201 && exists(10101))},
            {3236, 10201, !insert || exists(10201)},
        };
        bool hasBlock = false, hasProcedure = false;
        for (const Tab& tab : tabs) {
            if (!tab.shown) continue;
            const int index = m_pTabs->addTab(ShellString(tab.text));
            m_pTabs->setTabData(index, tab.kind);
            hasBlock = hasBlock || tab.kind == 10201;
            hasProcedure = hasProcedure || tab.kind == 10401;
        }
        // Used when the remembered kind has no tab. The loop takes the first tab that matches
        // either kind; since 10201 is the last tab, a remembered kind with a tab before it wins.
        // If nothing matches, the first tab stays selected.
        const int32_t fallback = hasBlock ? 10201 : hasProcedure ? 10401 : 0;
        int selected = 0;
        for (int i = 0; i < m_pTabs->count(); ++i) {
            const int32_t kind = m_pTabs->tabData(i).toInt();
            if (kind == LastModuleKind || kind == fallback) {
                selected = i;
                break;
            }
        }
        m_pTabs->setCurrentIndex(selected);
        // Connected only after the tabs are added and one is selected, as both can emit
        // currentChanged. The list is then filled once, by the explicit ShowKind below.
        connect(m_pTabs, &QTabBar::currentChanged, this, [this] { ShowKind(); });
    }
    ShowKind();
    if (ListedKind() == 0) {
        // Inserting where no module of any offered kind exists: there is nothing to choose.
        QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
        return FALSE;
    }
    return CDialog::OnInitDialog();
}

// The typed name survives a change of tab, and OnOK looks it up among the modules of the tab shown
// at that moment.
void CSelectModuloDlg::ShowKind() {
    const int32_t kind = ListedKind();
    if (kind != 0) SetWindowText(GetDlgItem(kIdNameLabel), ShellString(TextsOf(kind).label));
    FillList(kind);
    UpdateControls();
}

void CSelectModuloDlg::OnOK() {
    // Without any tab (inserting where no module of an offered kind exists) there is nothing to
    // choose.
    if (ListedKind() == 0) {
        EndDialog(IDCANCEL);
        return;
    }
    CModulePickerDlg::OnOK();
    // The base OnOK also returns after rejecting a name, with the dialog still open. The result
    // tells the two apart, so that only an accepted choice is remembered.
    if (result() == IDOK) LastModuleKind = m_nKind;
}

// --- module management ---------------------------------------------------------------------------

CModBaseDlg::CModBaseDlg(QWidget* parent)
    : CCADDialog((RegisterCadDialogTemplates(), kModBaseTemplate), parent) {}

CModBaseDlg::~CModBaseDlg() = default;

BOOL CModBaseDlg::OnInitDialog() {
    CCADDialog::OnInitDialog();
    // The template's size is the smallest the window may take.
    m_sizeInitial = size();
    setMinimumSize(m_sizeInitial);
    // Lifts any upper limit on the size, so that the window can grow from the template's size.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QWidget* list = GetDlgItem(kIdList)) {
        // These positions must be taken before the first resize, since Relayout derives all later
        // positions from the template's own arrangement.
        m_nListLeft = list->x();
        m_nListTop = list->y();
    }
    if (QWidget* button = GetDlgItem(kIdProperties)) {
        // This is the distance from the top of the buttons to the bottom edge, not their height.
        // With a height of 300 and a button at y 270 it is 30, so a height of 400 puts the buttons
        // at 370.
        m_nButtonsBottom = m_sizeInitial.height() - button->y();
        m_dButtonRatio = static_cast<double>(button->x()) / std::max(1, m_sizeInitial.width());
    }
    // From here on Relayout and done may act. Earlier resize events are ignored because the
    // measurements would still be 0.
    m_bLayout = true;

    m_pList = MakeModuleList(*this);
    if (m_pList) {
        static constexpr int32_t kinds[] = {
            kModuleColumnName,    kModuleColumnModified,  kModuleColumnKind,   kModuleColumnUsed,
            kModuleColumnObjects, kModuleColumnVariables, kModuleColumnGlobals};
        // The shares belong to the seven columns above, in the same order, and add up to 100.
        static constexpr int32_t percent[] = {41, 16, 16, 7, 8, 7, 5};
        m_pList->SetupColumns(7, kinds, percent, QStringLiteral("ModuleDialog"));
        connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
        connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnProperties(); });
    }
    const QString section = QStringLiteral("ModuleDialog");
    const int width = LVGetProfileInt(section, QStringLiteral("Width"), m_sizeInitial.width());
    const int height = LVGetProfileInt(section, QStringLiteral("Height"), m_sizeInitial.height());
    resize(width + 1, height);
    resize(width, height);
    // Called directly because Qt holds back the resize event of a widget that is not visible yet.
    Relayout(size());

    FillModules();
    if (m_pList) m_pList->SelectItem(0);
    UpdateButtons();
    return TRUE;
}

// Reloads everything from the engine. Record indices taken before this call may then mean other
// modules, so they must not be used after it.
void CModBaseDlg::FillModules() {
    m_aRecords.clear();
    for (int32_t kind : kManagedKinds) {
        const std::vector<ModuleListRecord> records = ModulesOf(kind);
        m_aRecords.insert(m_aRecords.end(), records.begin(), records.end());
    }
    if (m_pList) m_pList->FillItems(m_aRecords);
}

// A row number and a record index are different things, so the row has to be searched by the
// record it stands for.
void CModBaseDlg::SelectRecord(int32_t record) {
    if (!m_pList) return;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        if (m_pList->RecordOfItem(i) == record) m_pList->SelectItem(i);
}

int32_t CModBaseDlg::FindByName(const QString& name, int32_t kind) const {
    // No index equals -1, so nothing is left out of the search.
    return FindOtherByName(name, kind, -1);
}

int32_t CModBaseDlg::FindOtherByName(const QString& name, int32_t kind, int32_t except) const {
    for (size_t i = 0; i < m_aRecords.size(); ++i) {
        // Names clash only within one kind. Leaving out the module's own record lets it keep its
        // name or change only its letter case, such as "Beam" to "BEAM".
        if (static_cast<int32_t>(i) == except || m_aRecords[i].kind != kind) continue;
        if (ModuleNameOf(m_aRecords[i].summary).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

CCADFrame* CModBaseDlg::FrameOfRecord(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_aRecords.size())) return nullptr;
    const ModuleListRecord& record = m_aRecords[static_cast<size_t>(index)];
    // Codes 200-204 ask the main window for the frame of a module of kind 10101 ... 10501.
    static constexpr int32_t kByKind[] = {10101, 10201, 10301, 10401, 10501};
    const auto at = std::find(std::begin(kByKind), std::end(kByKind), record.kind);
    if (at == std::end(kByKind)) return nullptr;
    // The answer to the message is the frame pointer itself. Kind 10301 is at index 2 and so asks
    // with code 202; the order of kByKind must therefore match the codes.
    return reinterpret_cast<CCADFrame*>(
        NotifyMain(200 + static_cast<WPARAM>(at - std::begin(kByKind)), record.summary.codice));
}

BOOL CModBaseDlg::CanModifyModule(int32_t index) const {
    if (!FrameOfRecord(index)) return TRUE;
    // An index out of range has no frame and has returned above, so it is valid here. The text is
    // filled with the word for deleted, so the check suits a deletion and no other change.
    ShellMessageBox(
        platform::FillStringArguments(
            ShellString(kMsgOpenInWindow),
            {ModuleNameOf(m_aRecords[static_cast<size_t>(index)].summary), ShellString(kTextDeleted)}),
        platform::MessageIcon::Exclamation);
    return FALSE;
}

void CModBaseDlg::UpdateButtons() {
    int32_t item = -1, record = -1;
    if (m_pList) m_pList->GetSelection(item, record);
    const bool selected = record >= 0 && record < static_cast<int32_t>(m_aRecords.size());
    bool deletable = false;
    if (selected) {
        const ModuleListRecord& entry = m_aRecords[static_cast<size_t>(record)];
        RecordDocumento* document = EngineDocument();
        // The engine is asked anew on each update, as deleting or duplicating one module can
        // change the answer for another. An open window does not disable the button; OnDelete
        // checks for that and tells the user why.
        deletable = document && TestModuloEliminabile(*document, entry.kind, entry.summary.codice) != 0;
    }
    Enable(*this, kIdDelete, deletable);
    Enable(*this, kIdProperties, selected);
    Enable(*this, kIdDuplicate, selected);
}

BOOL CModBaseDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED) {
        switch (id) {
        case kIdDuplicate:
            OnDuplicate();
            return TRUE;
        case kIdDelete:
            OnDelete();
            return TRUE;
        case kIdProperties:
            OnProperties();
            return TRUE;
        default:
            break;
        }
    }
    return CCADDialog::OnCommand(id, notifyCode);
}

void CModBaseDlg::OnDuplicate() {
    int32_t item = -1, record = -1;
    if (m_pList) m_pList->GetSelection(item, record);
    RecordDocumento* document = EngineDocument();
    if (record < 0 || record >= static_cast<int32_t>(m_aRecords.size()) || !document) return;
    // A copy, not a reference, as FillModules below replaces the records.
    const ModuleListRecord source = m_aRecords[static_cast<size_t>(record)];
    CDuplicaDestName dialog(this, source.kind, ModuleNameOf(source.summary));
    if (dialog.DoModal() != IDOK) return;
    const std::u16string name = WideName(dialog.m_strName);
    DuplicaModulo(*document, source.kind, source.summary.codice, name.c_str());
    // The whole list is read again because the new module's code and summary exist only in the
    // engine.
    FillModules();
    NotifyMain(29, 0);
    UpdateButtons();
}

void CModBaseDlg::OnDelete() {
    int32_t item = -1, record = -1;
    if (m_pList) m_pList->GetSelection(item, record);
    RecordDocumento* document = EngineDocument();
    if (record < 0 || record >= static_cast<int32_t>(m_aRecords.size()) || !document) return;
    // Must come before any change: a module shown in a window is refused here while engine,
    // records and list are still untouched.
    if (!CanModifyModule(record)) return;
    // Copied because the code and kind are still needed while the module and then its record go
    // away.
    const ModuleListRecord removed = m_aRecords[static_cast<size_t>(record)];
    EliminaModulo(*document, removed.kind, removed.summary.codice);
    ForgetModule(removed.summary.codice, removed.kind);
    // Erasing moves the later records down by one: after record 2 of five is removed, old records
    // 3 and 4 are 2 and 3. RecordRemoved below must be called so that the rows can follow.
    m_aRecords.erase(m_aRecords.begin() + record);
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete m_pList->takeTopLevelItem(item);
    m_pList->RecordRemoved(record);
    const int remaining = m_pList->topLevelItemCount();
    // Selects the row that moved into the gap, or the new last row. Deleting row 4 of five leaves
    // four rows, and min(4, 3) selects row 3.
    if (remaining > 0) m_pList->SelectItem(std::min(item, remaining - 1));
    NotifyMain(29, 0);
    UpdateButtons();
}

void CModBaseDlg::OnProperties() {
    int32_t item = -1, record = -1;
    if (m_pList) m_pList->GetSelection(item, record);
    if (record < 0 || record >= static_cast<int32_t>(m_aRecords.size())) return;
    ModuleListRecord& entry = m_aRecords[static_cast<size_t>(record)];
    CProprietaModuloDlg dialog(this, record, entry.kind, ModuleNameOf(entry.summary),
                               entry.summary.inizializzazioneGlobali);
    if (dialog.DoModal() != IDOK) return;
    // The local record is changed along with the engine, since the list is refilled from
    // m_aRecords below and not read again.
    entry.summary.inizializzazioneGlobali = dialog.m_nOption;
    SetSummaryName(entry.summary, dialog.m_strName);
    int32_t option = dialog.m_nOption;
    std::u16string name = WideName(dialog.m_strName);
    // A module open in a window is changed through the frame's own module, and the title follows
    // the new name. Otherwise the module is looked up in the engine document. In both cases 21
    // stores the option and 1 the name.
    if (CCADFrame* frame = FrameOfRecord(record); frame && frame->m_pModule) {
        StoreValueMD(*frame->m_pModule, &option, 21);
        StoreValueMD(*frame->m_pModule, name.data(), 1);
        frame->m_strModuleName = dialog.m_strName;
        frame->UpdateTitle();
        frame->SendMessage(WM_CAD_NOTIFY, 5, 0);
    } else if (RecordDocumento* document = EngineDocument()) {
        RecordModulo* module = nullptr;
        GetPointerModulo(*document, entry.kind, entry.summary.codice, module);
        if (module) {
            StoreValueMD(*module, &option, 21);
            StoreValueMD(*module, name.data(), 1);
        }
    }
    if (m_pList) {
        m_pList->FillItems(m_aRecords);
        // Refilling makes new rows, and the new name may put the module in another place, so it is
        // selected by record and not by its old row.
        SelectRecord(record);
    }
    NotifyMain(29, 0);
    UpdateButtons();
}

void CModBaseDlg::Relayout(const QSize& client) {
    if (!m_bLayout) return;
    Wnd()->setGeometry(QRect(QPoint(0, 0), client));
    // From left to right. Relayout gives all four the width of the last one present, so they are
    // expected to be equally wide.
    QWidget* buttons[] = {GetDlgItem(kIdProperties), GetDlgItem(kIdDuplicate), GetDlgItem(kIdDelete),
                          GetDlgItem(IDCANCEL)};
    int buttonWidth = 0;
    int buttonTop = client.height() - m_nButtonsBottom;
    for (QWidget* button : buttons)
        if (button) buttonWidth = button->width();
    const int start = static_cast<int>(client.width() * m_dButtonRatio);
    // The space left between equal margins is shared by three gaps. For a width of 800, a ratio of
    // 0.05 and buttons of 90, start is 40 and gap is (800 - 360 - 80) / 3 = 120, so the buttons
    // stand at 40, 250, 460 and 670 and end at 760. In a narrow window the gap stops at 0.
    const int gap = std::max(0, (client.width() - 4 * buttonWidth - 2 * start) / 3);
    int x = start;
    for (QWidget* button : buttons) {
        if (!button) continue;
        button->move(x, buttonTop);
        x += buttonWidth + gap;
    }
    // The list keeps its top left corner, gets the same margin on the right as on the left, and
    // ends 4 pixels above the buttons.
    if (QWidget* list = GetDlgItem(kIdList))
        list->setGeometry(m_nListLeft, m_nListTop, std::max(0, client.width() - 2 * m_nListLeft),
                          std::max(0, buttonTop - 4 - m_nListTop));
    if (m_pList) m_pList->SizeColumns();
}

void CModBaseDlg::resizeEvent(QResizeEvent* event) {
    CCADDialog::resizeEvent(event);
    Relayout(event->size());
}

void CModBaseDlg::done(int result) {
    // The size is saved whatever the result, but only after OnInitDialog has set up the layout, so
    // a dialog that never got that far does not overwrite the saved size.
    if (m_bLayout) {
        LVWriteProfileInt(QStringLiteral("ModuleDialog"), QStringLiteral("Width"), width());
        LVWriteProfileInt(QStringLiteral("ModuleDialog"), QStringLiteral("Height"), height());
    }
    CCADDialog::done(result);
}

// --- duplicate and properties --------------------------------------------------------------------

CDuplicaDestName::CDuplicaDestName(CModBaseDlg* owner, int32_t kind, const QString& sourceName)
    : CDialog((RegisterCadDialogTemplates(), kDuplicateTemplate), owner), m_pOwner(owner), m_nKind(kind),
      m_strSource(sourceName) {}

BOOL CDuplicaDestName::OnInitDialog() {
    setWindowTitle(platform::FillStringArguments(windowTitle(), {m_strSource}));
    // One character longer than the longest name, so that even a source name of 128 characters is
    // followed by a zero.
    char16_t name[kModuleNameLength + 1] = {};
    const std::u16string source = WideName(m_strSource);
    std::copy(source.begin(), source.end(), name);
    // The source's name with "_" and a number, raised while a module of the kind has it.
    do {
        // Changed before the first test, because the source's own name is already taken.
        ChangeUCNome(name, kModuleNameLength);
    } while (m_pOwner->FindByName(QString::fromUtf16(name), m_nKind) >= 0);
    m_strName = QString::fromUtf16(name);
    return CDialog::OnInitDialog();
}

void CDuplicaDestName::DoDataExchange(CDataExchange* pDX) {
    ExchangeName(pDX, kIdNewName, m_strName);
}

void CDuplicaDestName::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (ValidateNameText(m_strName, kModuleNameLength)) {
        // Cut before the duplicate test, so that the name compared is the one the caller gets.
        // UpdateData(FALSE) below shows the cut name if it is taken.
        m_strName = platform::LeftWholeChars(m_strName, kModuleNameLength);
        if (m_pOwner->FindByName(m_strName, m_nKind) < 0) {
            EndDialog(IDOK);
            return;
        }
        UpdateData(FALSE);
        ShellMessageBox(kMsgNameExists, platform::MessageIcon::Exclamation);
    }
    // Reached by both an invalid and a taken name; the dialog stays open for another try.
    FocusName(*this, kIdNewName);
}

CProprietaModuloDlg::CProprietaModuloDlg(CModBaseDlg* owner, int32_t record, int32_t kind,
                                         const QString& name, int32_t option)
    : CDialog((RegisterCadDialogTemplates(), kPropertiesTemplate), owner), m_strName(name), m_nOption(option),
      m_pOwner(owner), m_nRecord(record), m_nKind(kind) {}

BOOL CProprietaModuloDlg::OnInitDialog() {
    setWindowTitle(
        platform::FillStringArguments(windowTitle(), {ShellString(TextsOf(m_nKind).name), m_strName}));
    // Kind 10501 has no choice between local and global values, so its controls are disabled while
    // the name can still be edited.
    const bool globals = m_nKind != 10501;
    for (int id : {kIdGlobalGroup, kIdLocalValues, kIdGlobalValues})
        Enable(*this, id, globals);
    return CDialog::OnInitDialog();
}

void CProprietaModuloDlg::DoDataExchange(CDataExchange* pDX) {
    ExchangeName(pDX, kIdNewName, m_strName);
    // The radio group is read by position from its first button: kIdLocalValues is 0 and the next
    // button is 1.
    DDX_Radio(pDX, kIdLocalValues, m_nOption);
}

void CProprietaModuloDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (!ValidateNameText(m_strName, kModuleNameLength)) {
        FocusName(*this, kIdNewName);
        return;
    }
    // The module's own record is left out, so pressing OK with an unchanged name is accepted. The
    // index stays valid because the owner's records do not change while this dialog runs.
    if (m_pOwner->FindOtherByName(m_strName, m_nKind, m_nRecord) >= 0) {
        ShellMessageBox(kMsgNameExists, platform::MessageIcon::Exclamation);
        FocusName(*this, kIdNewName);
        return;
    }
    // A negative option means that no button of the group is checked; it is returned as 0, local
    // values.
    if (m_nOption < 0) m_nOption = 0;
    EndDialog(IDOK);
}
