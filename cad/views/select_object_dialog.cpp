/*
 * Shows the type names of several objects in a list and turns the chosen row into a 1-based
 * choice.
 */
#include "cad/views/select_object_dialog.h"

#include <QListWidget>

#include "cad/shell/engine_text.h"
#include "cad/shell/shell_message.h"
#include "platform/ui/frame_wnd.h"
#include "platform/ui/win_app.h"

BOOL CCADSelectObject::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kListOggetti))) {
        list->addItems(m_aTexts);
        if (list->count() > 0) list->setCurrentRow(0);
        // A double click chooses the entry.
        QObject::connect(list, &QListWidget::itemDoubleClicked, this,
                         [this] { Wnd()->SendMessage(WM_COMMAND, IDOK, 0); });
    }
    return TRUE;
}

void CCADSelectObject::DoDataExchange(CDataExchange* pDX) {
    // Saves only, so the initial -1 is not written over the row preselected at opening.
    if (pDX->m_bSaveAndValidate) DDX_CBIndex(pDX, kListOggetti, m_nSelected);
}

void SelectObjectFromList(const int32_t* types, int32_t count, int32_t& choice) {
    CWinApp* app = AfxGetApp();
    QWidget* owner = app ? app->m_pMainWnd : nullptr;
    CCADSelectObject dialog(owner);
    // Entries keep the order of types, so row 1 returns choice 2, meaning types[1]; cancelling or
    // having no row selected returns 0.
    for (int32_t i = 0; i < count; ++i)
        dialog.m_aTexts << ShellString(ObjectTypeNameId(types[i]));
    choice = dialog.DoModal() == IDOK && dialog.m_nSelected >= 0 ? dialog.m_nSelected + 1 : 0;
}
