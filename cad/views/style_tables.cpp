#include "cad/views/style_tables.h"

#include <memory>
#include <utility>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/views/cad_view.h"
#include "cad/views/color_settings.h"
#include "cad/views/color_style_table.h"
#include "cad/views/dim_style_table.h"
#include "cad/views/fill_style_table.h"
#include "cad/views/line_style_table.h"
#include "cad/views/point_style_table.h"
#include "cad/views/text_style_table.h"
#include "platform/ui/frame_wnd.h"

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
    case kStileQuota:
        return new CTabellaQuotaDlg(parent);
    default:
        return nullptr;
    }
}

bool HasStyleTableDlg(int32_t kind) {
    // Asked on every idle pass by the toolbars and menus: answered from the kinds that
    // NewStyleTableDlg builds, without making a dialog (whose events would wake the loop again).
    switch (kind) {
    case kStileLinea:
    case kStileTesto:
    case kStileColore:
    case kStilePunto:
    case kStileCampitura:
    case kStileQuota:
        return true;
    default:
        return false;
    }
}

int RunStyleTable(CMDIChildWnd& frame, RecordModulo* module, int32_t kind) {
    if (!module) return 0;
    std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(kind, &frame));
    if (!dialog) return 0;
    dialog->m_pModule = module;
    dialog->m_pFrame = &frame;
    dialog->m_nMode = kTableDlgEdit;
    const int result = dialog->DoModal();
    // The objects drawn with styles of this kind are measured again on the next repaint.
    if (result == IDOK) RepaintRequest()[2 + (kind - kStileColore)] = 1;
    return result;
}

namespace {

// The view picks its current style of a kind in the kind's table.
void ChooseViewStyle(CCADView& view, int32_t kind) {
    RecordModulo* module = view.GetModule();
    if (!module) return;
    std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(kind, &view));
    if (!dialog) return;
    dialog->m_pModule = module;
    dialog->m_pFrame = view.parentWidget();
    dialog->m_nMode = kTableDlgViewStyle;
    dialog->DoModal();
}

void SetViewColours(CCADView& view) {
    RecordModulo* module = view.GetModule();
    if (!module || !module->grc) return;
    CImpostaColoriDlg dialog(&view);
    dialog.LoadColours(*module);
    if (dialog.DoModal() != IDOK) return;
    dialog.StoreColours(*module);
    view.InvalidateView();
}

} // namespace

void MapStyleCommands(CCADView& view) {
    CCADView* v = &view;
    const std::pair<UINT, int32_t> tables[] = {
        {kCmdViewColourStyle, kStileColore},  {kCmdViewLineStyle, kStileLinea},
        {kCmdViewTextStyle, kStileTesto},     {kCmdViewDimensionStyle, kStileQuota},
        {kCmdViewFillStyle, kStileCampitura}, {kCmdViewPointStyle, kStilePunto},
    };
    for (const auto& table : tables) {
        // Plain copies: clang 14 cannot capture structured bindings in a lambda.
        const UINT id = table.first;
        const int32_t kind = table.second;
        view.MapCommand(id, [v, kind] { ChooseViewStyle(*v, kind); });
        view.MapUpdate(id, [v, kind](CCmdUI* ui) { ui->Enable(v->GetModule() && HasStyleTableDlg(kind)); });
    }
    view.MapCommand(kCmdViewColours, [v] { SetViewColours(*v); });
}
