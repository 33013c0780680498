/*
 * Reads typed values with UpdateData and stores them only on success, for Enter and the OK button
 * alike.
 */
#include "platform/ui/dialog_cad.h"

int CCADDialog::CreateChildControls(int32_t templateId, int, int x, int y) {
    CDlgTemplate source(templateId);
    return source.IsOpen() ? CreateControls(source, x, y) : 0;
}

BOOL CCADDialog::OnInitDialog() {
    LoadData();
    m_bInitialized = 1;
    return CDialog::OnInitDialog();
}

BOOL CCADDialog::OnCommand(int id, UINT notifyCode) {
    if (notifyCode == BN_CLICKED && id == IDC_CAD_OK) {
        // Stored as well, so that what was typed since the last Enter is not lost.
        if (UpdateData(TRUE)) {
            StoreData();
            EndDialog(IDOK);
        }
        // TRUE even after a failed exchange, so the base class never gets this click.
        return TRUE;
    }
    if (notifyCode == BN_CLICKED && id == IDC_CAD_CANCEL) {
        OnCancel();
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

void CCADDialog::OnOK() {
    // On failure nothing is stored and NextDlgCtrl does not move the focus.
    if (!UpdateData(TRUE)) return;
    StoreData();
    NextDlgCtrl();
}
