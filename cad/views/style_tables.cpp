#include "cad/views/style_tables.h"

#include <memory>

#include "cad/app/module_frame.h"
#include "cad/engine/database/style_table.h"
#include "cad/views/cad_view.h"
#include "cad/views/color_style_table.h"
#include "cad/views/fill_style_table.h"
#include "cad/views/line_style_table.h"
#include "cad/views/point_style_table.h"
#include "cad/views/text_style_table.h"

CTableDlg* NewStyleTableDlg(int32_t kind, QWidget* parent) {
    switch (kind) {
    case kStileLinea:
        return new CTabellaLineeDlg(parent);
    case kStileTesto:
        return new CTabellaTestiDlg(parent);
    case kStileColore:
        return new CTabellaColoreDlg(parent);
    case kStilePunto:
        return new CTabellaPuntoDlg(parent);
    case kStileCampitura:
        return new CTabellaTrattDlg(parent);
    default:
        return nullptr;
    }
}

int RunStyleTable(CCADFrame& frame, int32_t kind) {
    if (!frame.m_pModule) return 0;
    std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(kind, &frame));
    if (!dialog) return 0;
    dialog->m_pModule = frame.m_pModule;
    dialog->m_pFrame = &frame;
    dialog->m_nMode = kTableDlgEdit;
    const int result = dialog->DoModal();
    // The objects drawn with styles of this kind are measured again on the next repaint.
    if (result == IDOK) RepaintRequest()[2 + (kind - kStileColore)] = 1;
    return result;
}
