/*
 * Lets the user pair a style to find with a style to replace it, and packs the two kinds into one
 * result code. The find kind decides which entries the replace list offers, so a change of kind
 * rebuilds that list and drops both chosen elements. The two choose buttons fill in an element of
 * the current kind, and OK goes through only when both are set. The kind choices are kept for the
 * next opening, the elements are not.
 */
#include "cad/views/restyle_dialog.h"

#include <QComboBox>
#include <iterator>

#include "cad/engine/database/style_table.h"
#include "cad/shell/shell_message.h"
#include "cad/views/style_select_dialogs.h"
#include "cad/views/value_dialogs.h"

namespace {

constexpr int kIdFindKind = 1688;
constexpr int kIdReplaceKind = 1689;
constexpr int kIdFindElement = 1690;
constexpr int kIdReplaceElement = 1691;
constexpr int kIdFindChoose = 1478;
constexpr int kIdReplaceChoose = 1479;

// The find list, index 0 to 5; a kind's number in the result code is its index + 1.
constexpr int32_t kKinds[] = {kStileColore, kStileLinea, kStileTesto, kStileQuota, kStileCampitura, kStilePunto};
constexpr int32_t kKindCount = static_cast<int32_t>(std::size(kKinds));

// Linear search giving the 1-based place in kKinds, or 0 for a kind that is not in it; 0 can
// therefore never be mistaken for a real kind's digit.
int32_t KindNumber(int32_t kind) {
    for (int32_t i = 0; i < kKindCount; ++i)
        if (kKinds[i] == kind) return i + 1;
    return 0;
}

} // namespace

CRiassegnaStiliDlg::CRiassegnaStiliDlg(RecordDocumento* document, RecordModulo& module, QWidget* parent)
    : CDialog(CadTemplate(293), parent), m_pModule(&module), m_pDocument(document) {}

// The replace index means different things by find kind: with colour it indexes kKinds directly,
// otherwise it picks between the two entries FillReplaceList offers. Index 1 is thus a line style
// when colour is sought, but a colour style when text is sought. Keep both methods in step.
int32_t CRiassegnaStiliDlg::ReplaceKind() const {
    if (m_nFindKind < 0 || m_nFindKind >= kKindCount) return 0;
    if (m_nFindKind == 0) return m_nReplaceIndex >= 0 && m_nReplaceIndex < kKindCount ? kKinds[m_nReplaceIndex] : 0;
    // Another kind is replaced by one of its own kind (entry 0) or its objects take a colour
    // style (entry 1); a dimension style holds no colour reference of its own.
    return m_nReplaceIndex == 1 ? kStileColore : kKinds[m_nFindKind];
}

void CRiassegnaStiliDlg::FillReplaceList() {
    int32_t kinds[kKindCount];
    int32_t count = 0;
    if (m_nFindKind == 0) {
        for (int32_t kind : kKinds)
            kinds[count++] = kind;
    } else {
        kinds[count++] = kKinds[m_nFindKind];
        if (kKinds[m_nFindKind] != kStileQuota) kinds[count++] = kStileColore;
    }
    // A remembered index may exceed the shorter list: 1 with dimension styles, which have a single
    // entry, falls back to 0.
    if (m_nReplaceIndex < 0 || m_nReplaceIndex >= count) m_nReplaceIndex = 0;
    styledialogs::FillKindList(*this, kIdReplaceKind, kinds, count, m_nReplaceIndex);
}

void CRiassegnaStiliDlg::ClearFind() {
    m_nFindElement = 0;
    m_strFindElement = ShellString(kStringStileNonSelezionato);
}

void CRiassegnaStiliDlg::ClearReplace() {
    m_nReplaceElement = 0;
    m_strReplaceElement = ShellString(kStringStileNonSelezionato);
}

BOOL CRiassegnaStiliDlg::OnInitDialog() {
    // The remembered kinds must be in the members before FillReplaceList, which builds its list
    // from the find kind.
    const styledialogs::Choices& remembered = styledialogs::Remembered();
    m_nFindKind = remembered.restyleFind;
    m_nReplaceIndex = remembered.restyleReplace;
    ClearFind();
    ClearReplace();
    const BOOL result = CDialog::OnInitDialog();
    styledialogs::FillKindList(*this, kIdFindKind, kKinds, kKindCount, m_nFindKind);
    FillReplaceList();
    UpdateData(FALSE);
    return result;
}

void CRiassegnaStiliDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdFindKind, m_nFindKind);
    DDX_CBIndex(pDX, kIdReplaceKind, m_nReplaceIndex);
    // The element names go only from the members to the controls; nothing is read back from them.
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(GetDlgItem(kIdFindElement), m_strFindElement);
        SetWindowText(GetDlgItem(kIdReplaceElement), m_strReplaceElement);
    }
}

BOOL CRiassegnaStiliDlg::OnCommand(int id, UINT notifyCode) {
    if (id == kIdFindKind && notifyCode == CBN_SELCHANGE) {
        // Read the new kind first: this exchange also loads the replace index, so resetting that
        // index any earlier would be undone.
        UpdateData(TRUE);
        ClearFind();
        ClearReplace();
        m_nReplaceIndex = 0;
        FillReplaceList();
        UpdateData(FALSE);
        return TRUE;
    }
    if (id == kIdReplaceKind && notifyCode == CBN_SELCHANGE) {
        UpdateData(TRUE);
        // Only the replacement is dropped, since the found element still matches its unchanged
        // kind.
        ClearReplace();
        UpdateData(FALSE);
        return TRUE;
    }
    if (id == kIdFindChoose && notifyCode == BN_CLICKED) {
        UpdateData(TRUE);
        if (m_nFindKind >= 0 && m_nFindKind < kKindCount)
            styledialogs::ChooseInto(*this, *m_pModule, kKinds[m_nFindKind], m_nFindElement, m_strFindElement,
                                     kIdFindElement);
        return TRUE;
    }
    if (id == kIdReplaceChoose && notifyCode == BN_CLICKED) {
        UpdateData(TRUE);
        if (const int32_t kind = ReplaceKind())
            styledialogs::ChooseInto(*this, *m_pModule, kind, m_nReplaceElement, m_strReplaceElement,
                                     kIdReplaceElement);
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

void CRiassegnaStiliDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_nFindElement <= 0) return styledialogs::RefuseMissing(*this, kIdFindChoose);
    if (m_nReplaceElement <= 0) return styledialogs::RefuseMissing(*this, kIdReplaceChoose);
    styledialogs::Choices& remembered = styledialogs::Remembered();
    remembered.restyleFind = m_nFindKind;
    remembered.restyleReplace = m_nReplaceIndex;
    // Line styles (index 1) replaced by a colour give 10 * 2 + 1 = 21, by another line style 22.
    m_nResult = 10 * (m_nFindKind + 1) + KindNumber(ReplaceKind());
    EndDialog(IDOK);
}
