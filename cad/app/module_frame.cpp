#include "cad/app/module_frame.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "cad/app/cad_app.h"
#include "cad/app/command_options.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/status_bar.h"

namespace {

constexpr UINT kReselectFirst = 32780; // "Riseleziona questo comando" n = command - 32779
constexpr UINT kReselectLast = 32789;
constexpr int32_t kImportDxf = 32956;
constexpr UINT kQueryCommands[][2] = {{460, 32889}, {459, 32890}, {458, 32891}};

QString String(int32_t id) {
    return platform::LoadResourceString(id);
}

// The text without its first "&".
QString WithoutFirstAmpersand(QString text) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0) text.remove(amp, 1);
    return text;
}

bool InRange(int32_t value, int32_t first, int32_t last) {
    return value >= first && value <= last;
}

} // namespace

CCADFrame::CCADFrame() {
    m_strPaneCommand = String(kPaneCommand);
    m_strPaneSubCommand = String(kPaneSubCommand);
    m_strPaneValues = String(kPaneValues);
    MapCommandRange(kReselectFirst, kReselectLast, [this](UINT id) {
        const int32_t n = static_cast<int32_t>(id) - 32779;
        if (n >= 1 && n <= m_nRecent)
            PostToMain(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(m_aRecent[n - 1]), 0), 0);
    });
    for (UINT pane : {kPaneCommand, kPaneSubCommand, kPaneValues})
        MapUpdate(pane, [this](CCmdUI* ui) { OnUpdatePane(ui); });
}

CCADFrame::~CCADFrame() = default;

void CCADFrame::SetModule(const QString& name, int32_t code, int32_t kind, int32_t sourceCode,
                          int32_t sourceKind, BOOL copyView, BOOL copyStyles) {
    m_strModuleName = name;
    m_nModuleCode = code;
    m_nModuleKind = kind;
    CCADBaseApp* app = CADApp();
    RecordDocumento* document = app ? app->EngineDocument() : nullptr;
    if (document) {
        std::u16string wide = name.left(128).toStdU16String();
        OpenModulo(*document, m_pModule, kind, m_nModuleCode, wide.c_str());
        if (code == 0 && m_pModule && sourceCode >= 1 && (copyView || copyStyles)) {
            RecordModulo* source = nullptr;
            GetPointerModulo(*document, sourceKind, sourceCode, source);
            if (source && copyView) CopyGRCModulo(*m_pModule, *source);
            if (source && copyStyles) CopyAllStiliModulo(*m_pModule, *source, 1);
        }
    }
    UpdateTitle();
}

CCADView* CCADFrame::GetDrawingView() const {
    return dynamic_cast<CCADView*>(GetActiveView());
}

void CCADFrame::Refresh(int32_t flags) {
    if (flags & 2) SendToView(WM_CAD_NOTIFY, 5, 0);
}

void CCADFrame::UpdateTitle() {
    int32_t format = 0;
    switch (m_nModuleKind) {
    case 10101:
        format = 360;
        break;
    case 10201:
        format = 361;
        break;
    case 10301:
        format = 374;
        break;
    case 10401:
        format = 375;
        break;
    default:
        return;
    }
    SetWindowText(String(format).replace(QStringLiteral("%s"), m_strModuleName));
}

void CCADFrame::AddRecentCommand(int32_t command, int32_t first, int32_t last) {
    m_nUndoCommand = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < m_nRecent; ++i)
        if (!InRange(m_aRecent[i], first, last)) m_aRecent[kept++] = m_aRecent[i];
    m_nRecent = kept;
    if (m_nRecent == kMaxRecentCommands) {
        for (int32_t i = 1; i < kMaxRecentCommands; ++i)
            m_aRecent[i - 1] = m_aRecent[i];
        --m_nRecent;
    }
    m_aRecent[m_nRecent++] = command;
}

QString CCADFrame::MenuTextOf(int32_t command) const {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd || command == 0) return {};
    const CMenu bar = app->m_pMainWnd->GetMenu();
    const UINT id = static_cast<UINT>(command);
    for (int top = 0; top < bar.GetMenuItemCount(); ++top) {
        const CMenu popup = bar.GetSubMenu(top);
        for (int i = 0; i < popup.GetMenuItemCount(); ++i) {
            const CMenu sub = popup.GetSubMenu(i);
            const bool found = popup.GetMenuItemID(i) == id || (sub.IsValid() && sub.FindItem(id) >= 0);
            if (found) return popup.GetMenuString(i).section(QLatin1Char('\t'), 0, 0);
        }
    }
    return {};
}

void CCADFrame::OnUpdatePane(CCmdUI* ui) {
    const int32_t last = LastCommand();
    if (last != 0) {
        QString text;
        QString* stored = nullptr;
        switch (ui->m_nID) {
        case kPaneCommand:
            text = MenuTextOf(last);
            stored = &m_strPaneCommand;
            break;
        case kPaneSubCommand:
            text = String(m_nSubCommandId);
            stored = &m_strPaneSubCommand;
            break;
        default:
            if (InRange(last, 32839, 32841)) {
                int32_t sides = 0;
                if (m_pModule) LoadValueGRC(*m_pModule, &sides, 400);
                text = QString::asprintf(String(228).toUtf8().constData(), static_cast<unsigned>(sides));
            } else if (InRange(last, 32940, 32944) || last == 32979) {
                text = String(kPaneValues);
            }
            stored = &m_strPaneValues;
            break;
        }
        if (text != *stored) {
            *stored = text;
            const QString shown = WithoutFirstAmpersand(text);
            ui->SetText(shown);
            if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) {
                const QByteArray utf8 = shown.toUtf8();
                ::SendMessage(static_cast<QWidget*>(app->m_pMainWnd->GetStatusBar()), WM_CAD_STATUSTEXT,
                              ui->m_nID, reinterpret_cast<LPARAM>(utf8.constData()));
            }
        }
    }
    ui->SetCheck(SendToView(WM_CAD_NOTIFY, 1, 0) != 0 ? 1 : 0);
    ui->Enable(TRUE);
}

void CCADFrame::ApplyCommandOption(CADCommandRecord& record) {
    const int32_t engine = record.engineCode;
    if (engine == 110000 || engine == 111100 || engine == 111200 || engine == 112000 || engine == 115000) {
        m_nSubCommandId = record.option;
        return;
    }
    const int32_t last = LastCommand();
    if (last == 0) return;
    if (last == kImportDxf) {
        m_nSubCommandId = record.option;
        return;
    }
    const CommandOptionTable* table = CommandOptions(last);
    if (record.option >= 1 && table && table->count >= record.option) {
        const CommandOption& entry = table->entries[record.option - 1];
        record.option = entry.engineCode;
        m_nSubCommandId = entry.stringId;
        return;
    }
    if (record.option < 1 && InRange(last, 32940, 32944)) {
        int32_t copy = 0;
        if (m_pModule) LoadValueGRC(*m_pModule, &copy, 72);
        m_nSubCommandId = copy != 0 ? 1087 : 1086;
    }
}

void CCADFrame::ShowRecentMenu(const QPoint& point, bool withQueries) {
    QMenu popup;
    CMenu menu(&popup);
    for (int32_t n = m_nRecent; n >= 1; --n) {
        const QString text = MenuTextOf(m_aRecent[n - 1]);
        if (!text.isEmpty()) menu.AppendMenu(MF_STRING, static_cast<UINT>(32779 + n), text);
    }
    if (withQueries) {
        if (menu.GetMenuItemCount() > 0) menu.AppendMenu(MF_SEPARATOR);
        for (const auto& query : kQueryCommands)
            menu.AppendMenu(MF_STRING, query[1], String(static_cast<int32_t>(query[0])));
    }
    menu.TrackPopupMenu(point, this);
}

LRESULT CCADFrame::OnFrameCommand(WPARAM code, LPARAM data) {
    if (!GetDrawingView()) return 0;
    const QPoint point = data ? *reinterpret_cast<const QPoint*>(data) : QPoint();
    const int32_t last = LastCommand();
    switch (code) {
    case 1: {
        if (last == 0 || SendToView(WM_CAD_NOTIFY, 1, 0) != 0) break;
        int32_t repeat = last;
        if (repeat == kImportDxf) {
            repeat = m_nRecent >= 2 ? m_aRecent[m_nRecent - 2] : 0;
            if (repeat == kImportDxf) repeat = 0;
        }
        if (repeat != 0) SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(repeat), 0), 0);
        break;
    }
    case 3: {
        QMenu popup;
        if (BuildOptionsMenu(CMenu(&popup), last, FALSE)) {
            CWinApp* app = AfxGetApp();
            CMenu(&popup).TrackPopupMenu(point, app ? app->m_pMainWnd : static_cast<CMessageWnd*>(this));
        }
        break;
    }
    case 4: {
        int32_t values = 0;
        if (InRange(last, 32839, 32841)) values = 32842;
        if (InRange(last, 32940, 32944)) values = 33040;
        if (last == 32979) values = 32856;
        if (values != 0) SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(values), 0), 0);
        break;
    }
    case 20:
        ShowRecentMenu(point, false);
        break;
    case 21:
        ShowRecentMenu(point, true);
        break;
    default:
        m_strPaneCommand = String(kPaneCommand);
        m_strPaneSubCommand = String(kPaneSubCommand);
        m_strPaneValues = String(kPaneValues);
        break;
    }
    return 1;
}

LRESULT CCADFrame::OnAppNotify(WPARAM code, LPARAM data) {
    switch (code) {
    case 1:
    case 2:
    case 12:
    case 42:
    case 49:
    case 60:
        return SendToView(WM_CAD_NOTIFY, code, data);
    case 5:
        if (CCADView* view = GetDrawingView()) view->InvalidateView();
        return 1;
    case 7: {
        if (!m_pModule) return 0;
        void* context = nullptr;
        LoadValueMD(*m_pModule, &context, 10);
        return reinterpret_cast<LRESULT>(context);
    }
    case 8:
        return reinterpret_cast<LRESULT>(m_pModule);
    case 11:
        return m_nModuleCode;
    case 15:
        if (data) ApplyCommandOption(*reinterpret_cast<CADCommandRecord*>(data));
        return 0;
    case 16:
        return UndoDescriptionId(LastCommand());
    case 17:
        return m_nModuleKind;
    case 21:
        return reinterpret_cast<LRESULT>(GetDrawingView());
    case 35:
        m_bEatClick = FALSE;
        return 0;
    case 39:
        return LastCommandKind(LastCommand());
    case 40:
        m_nSubCommandId = static_cast<int32_t>(data);
        return 0;
    case 45:
        if (CCADView* view = GetDrawingView()) view->setFocus();
        return 0;
    case 55: {
        if (m_pModule) {
            int32_t layer = static_cast<int32_t>(data);
            StoreValueMD(*m_pModule, &layer, 40);
        }
        OnAppNotify(45, 0);
        return 1;
    }
    default:
        return 0;
    }
}

LRESULT CCADFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAD_NOTIFY) return OnAppNotify(wParam, lParam);
    if (message == WM_CAD_FRAMECOMMAND) return OnFrameCommand(wParam, lParam);
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void CCADFrame::OnMDIActivate(BOOL activate) {
    CMDIChildWnd::OnMDIActivate(activate);
    if (!activate) return;
    m_bEatClick = TRUE;
    SendToMain(WM_CAD_NOTIFY, 38, 0);
}

void CCADFrame::OnClose() {
    if (m_pModule) CloseModulo(*m_pModule);
    CMDIChildWnd::OnClose();
    SendToMain(WM_CAD_NOTIFY, 38, 1);
}

void CCADFrame::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint point = event->globalPos();
    SendMessage(WM_CAD_FRAMECOMMAND, 21, reinterpret_cast<LPARAM>(&point));
}

void CCADFrame::PostToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        app->m_pMainWnd->PostMessage(message, wParam, lParam);
}

LRESULT CCADFrame::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    CWinApp* app = AfxGetApp();
    return app && app->m_pMainWnd ? app->m_pMainWnd->SendMessage(message, wParam, lParam) : 0;
}

LRESULT CCADFrame::SendToView(UINT message, WPARAM wParam, LPARAM lParam) const {
    CCADView* view = GetDrawingView();
    return view ? view->SendMessage(message, wParam, lParam) : 0;
}

CMDSFrame::CMDSFrame() {
    MapCommand(33034, [this] { SendMessage(WM_CLOSE); });
}

LRESULT CMDSFrame::OnAppNotify(WPARAM code, LPARAM data) {
    if (code == 37) return 1; // the view undo step comes with the module undo files
    if (code == 44) return 1278;
    return CCADFrame::OnAppNotify(code, data);
}

LRESULT CProcessFrame::OnAppNotify(WPARAM code, LPARAM data) {
    if (code == 44) return 2046;
    if (code == 62) return 0;
    return CCADFrame::OnAppNotify(code, data);
}
