/*
 * Finds the handler for a command id in one table that holds both kinds of entry, each with either
 * a command or an update function filled. The same search runs a command or refreshes a
 * user-interface item, depending on whether a CCmdUI is passed.
 */
#include "platform/ui/cmd_target.h"

void CCmdUI::Enable(BOOL on) {
    m_bEnabled = on;
}

void CCmdUI::SetCheck(int check) {
    m_nCheck = check;
}

void CCmdUI::SetText(const QString& text) {
    m_strText = text;
    // Tells a text set to empty from one never set.
    m_bTextSet = true;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui) {
    // Searched backwards so that the latest mapping wins, also where a single id lies inside an
    // earlier range.
    for (auto it = map_.rbegin(); it != map_.rend(); ++it) {
        if (id < it->first || id > it->last) continue;
        if (!ui && it->command) {
            it->command(id);
            return TRUE;
        }
        if (ui && it->update) {
            it->update(ui);
            return TRUE;
        }
    }
    if (!ui) return FALSE;
    // A command with a handler and no update handler is enabled.
    for (const Entry& entry : map_) {
        if (id >= entry.first && id <= entry.last && entry.command) {
            ui->Enable(TRUE);
            return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler) {
    map_.push_back({id, id, [h = std::move(handler)](UINT) { h(); }, {}});
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, Handler handler) {
    map_.push_back({first, last, std::move(handler), {}});
}

void CCmdTarget::MapUpdate(UINT id, UpdateHandler handler) {
    map_.push_back({id, id, {}, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(UINT first, UINT last, UpdateHandler handler) {
    map_.push_back({first, last, {}, std::move(handler)});
}
