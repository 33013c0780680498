/*
 * Turns six check boxes into the bit mask of chosen template parts. Each click on a box rereads
 * them all, rebuilds the mask and lets OK be pressed only while the mask is not zero.
 */
#include "cad/app/module_template_dialog.h"

#include "cad/shell/dialog_templates.h"

namespace {

// The six boxes, control 1738 + n standing for mask bit 2 << n.
constexpr int kFirstBox = 1738;
constexpr int kBoxCount = 6;

} // namespace

CModelloModuloDlg::CModelloModuloDlg(QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), kModuleTemplateDialog), parent) {}

void CModelloModuloDlg::DoDataExchange(CDataExchange* pDX) {
    for (int n = 0; n < kBoxCount; ++n)
        DDX_Check(pDX, kFirstBox + n, m_aBoxes[n]);
    if (!pDX->m_bSaveAndValidate) return;
    m_nMask = 0;
    // Box 0 gives 2 and box 5 gives 64; boxes 0 and 2 together give 2 | 8 = 10.
    for (int n = 0; n < kBoxCount; ++n)
        if (m_aBoxes[n] != 0) m_nMask |= 2 << n;
}

BOOL CModelloModuloDlg::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED && id >= kFirstBox && id < kFirstBox + kBoxCount) {
        OnCheck();
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

void CModelloModuloDlg::OnCheck() {
    UpdateData(TRUE);
    if (QWidget* ok = GetDlgItem(IDOK)) ok->setEnabled(m_nMask != 0);
}
