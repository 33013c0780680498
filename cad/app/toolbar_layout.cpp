#include "cad/app/toolbar_layout.h"

#include <QDockWidget>
#include <QLayout>
#include <algorithm>
#include <limits>
#include <utility>

#include "cad/app/main_frame.h"
#include "cad/app/module_frame.h"
#include "cad/app/small_select_dialogs.h"
#include "cad/views/cad_messages.h"
#include "cad/views/draw_toolbar.h"
#include "uilib/profile_cache.h"

namespace {

const QString kSection = QStringLiteral("CADToolbar");
const QString kOutputBarWidth = QStringLiteral("OutputBarWidth");
// The output bar's width beside the input bar: at first room for lines of about 70 characters,
// never less than a few words.
constexpr int kDefaultOutputBarWidth = 520;
constexpr int kMinOutputBarWidth = 120;

// The button images of each toolbar, small and large.
struct ToolbarImages {
    UINT small;
    UINT large;
};
constexpr ToolbarImages kImages[kToolbarCount] = {{128, 273}, {224, 268}, {226, 272}, {250, 281},
                                                  {246, 274}, {147, 279}, {240, 283}, {256, 270},
                                                  {261, 284}, {263, 267}, {285, 286}};
// The flyouts of toolbars 1 and 2: command, small flyout, large flyout.
struct FlyoutImages {
    UINT command;
    UINT small;
    UINT large;
};
constexpr FlyoutImages kEditFlyouts[] = {{33113, 147, 279}, {33100, 246, 274}, {33101, 248, 271}};
constexpr FlyoutImages kInsertFlyouts[] = {
    {33102, 228, 276}, {33103, 230, 264}, {33104, 232, 265}, {33105, 234, 282}, {33106, 236, 266},
    {33107, 238, 269}, {33108, 240, 283}, {33109, 242, 275}, {33110, 244, 280}, {33114, 287, 288}};
constexpr int kLayerToolbar = 10;
// The toolbar selection dialog, unless a test answers in its place.
SelectToolbarRunner gSelectToolbarRunner = &RunSelectToolbarDlg;

// A decimal integer with an optional sign at the start of text, up to the first other character;
// 0 when there is none. Values beyond 32 bits stop at the limit.
int32_t LeadingInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int64_t value = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - '0'), int64_t{1} << 31);
    value = negative ? -value : value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The text after its first comma; the text itself when it has none.
QStringView AfterComma(QStringView text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma >= 0 ? text.mid(comma + 1) : text;
}

Qt::ToolBarArea AreaOfDock(int32_t dock) {
    switch (dock) {
    case kDockBarLeft:
        return Qt::LeftToolBarArea;
    case kDockBarRight:
        return Qt::RightToolBarArea;
    case kDockBarBottom:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

int32_t DockOfArea(Qt::ToolBarArea area) {
    switch (area) {
    case Qt::LeftToolBarArea:
        return kDockBarLeft;
    case Qt::RightToolBarArea:
        return kDockBarRight;
    case Qt::BottomToolBarArea:
        return kDockBarBottom;
    default:
        return kDockBarTop;
    }
}

bool Horizontal(Qt::ToolBarArea area) {
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

// A floating bar is a frameless tool window of the main window; a docked one a plain child.
void SetFloating(QToolBar* bar, bool floating) {
    if (bar->isWindow() == floating) return;
    const bool visible = !bar->isHidden();
    bar->setWindowFlags((floating ? Qt::Tool : Qt::Widget) | Qt::FramelessWindowHint);
    if (visible) bar->show();
}

} // namespace

void ParseToolbarRect(QStringView text, ToolbarLayoutRecord& record) {
    if (text.isEmpty()) {
        record.left = record.top = record.right = record.bottom = 0;
        record.floating = 0;
        return;
    }
    record.left = LeadingInteger(text);
    text = AfterComma(text);
    record.right = LeadingInteger(text);
    text = AfterComma(text);
    record.top = LeadingInteger(text);
    text = AfterComma(text);
    record.bottom = LeadingInteger(text);
}

QString FormatToolbarRect(const ToolbarLayoutRecord& record) {
    return QStringLiteral("%1,%2,%3,%4").arg(record.left).arg(record.right).arg(record.top).arg(record.bottom);
}

// ---- the main window's toolbars -------------------------------------------------------------

BOOL CMainFrame::SetFlyouts(CCADToolBar* toolbar, UINT image, const FlyoutDef* flyouts, int count) {
    if (!toolbar->LoadToolBar(image)) return FALSE;
    toolbar->ClearFlyouts();
    for (QAction* action : toolbar->actions()) {
        const UINT command = CommandIdOf(action);
        for (int i = 0; i < count; ++i)
            if (command != 0 && flyouts[i].command == command) toolbar->AddFlyout(command, flyouts[i].resource);
    }
    return TRUE;
}

BOOL CMainFrame::LoadToolBars() {
    const bool large = (m_nTBUserFlag & 1u) != 0;
    auto flyoutsOf = [large](const auto& table) {
        std::vector<FlyoutDef> flyouts;
        for (const FlyoutImages& entry : table)
            flyouts.push_back({entry.command, large ? entry.large : entry.small});
        return flyouts;
    };
    const std::vector<FlyoutDef> edit = flyoutsOf(kEditFlyouts);
    const std::vector<FlyoutDef> insert = flyoutsOf(kInsertFlyouts);
    for (int i = 0; i < kToolbarCount; ++i) {
        CCADToolBar* bar = m_aToolBars[static_cast<size_t>(i)];
        const UINT image = large ? kImages[i].large : kImages[i].small;
        BOOL loaded = FALSE;
        if (i == 1)
            loaded = SetFlyouts(bar, image, edit.data(), static_cast<int>(edit.size()));
        else if (i == 2)
            loaded = SetFlyouts(bar, image, insert.data(), static_cast<int>(insert.size()));
        else
            loaded = bar->LoadToolBar(image);
        if (!loaded) return FALSE;
    }
    m_aToolBars[kLayerToolbar]->CreateLayerCombo();
    // A new layer box starts with the active module's layers.
    SendMessage(WM_CAD_NOTIFY, 56, 0);
    return TRUE;
}

void CMainFrame::LoadToolbarLayout() {
    m_nOutputBarWidth =
        std::max(kMinOutputBarWidth, LVGetProfileInt(kSection, kOutputBarWidth, kDefaultOutputBarWidth));
    const int32_t count = std::min(LVGetProfileInt(kSection, QStringLiteral("TBCount"), 0), kToolbarCount);
    for (int32_t i = 0; i < count; ++i) {
        ToolbarLayoutRecord& record = m_aToolbarLayout[static_cast<size_t>(i)];
        record.floating = LVGetProfileInt(kSection, QStringLiteral("TBFloating%1").arg(i), 0);
        record.dock = LVGetProfileInt(kSection, QStringLiteral("TBDockBarID%1").arg(i), kDockBarTop);
        ParseToolbarRect(LVGetProfileString(kSection, QStringLiteral("TBRect%1").arg(i), QString()), record);
        m_aToolbarPlaced[static_cast<size_t>(i)] = FALSE;
    }
}

void CMainFrame::CaptureToolbarLayout() {
    // Before the window shows, its bars have no places yet: the records stay as they are.
    if (!isVisible()) return;
    if (layout()) layout()->activate();
    for (int i = 0; i < kToolbarCount; ++i) {
        if (!m_aToolbarPlaced[static_cast<size_t>(i)]) continue;
        CCADToolBar* bar = m_aToolBars[static_cast<size_t>(i)];
        ToolbarLayoutRecord& record = m_aToolbarLayout[static_cast<size_t>(i)];
        QRect rect;
        record.floating = bar->isFloating() ? 1 : 0;
        if (record.floating) {
            rect = bar->frameGeometry();
            record.dock = bar->orientation() == Qt::Horizontal ? 1 : 0;
        } else {
            rect = bar->geometry();
            record.dock = DockOfArea(toolBarArea(bar));
        }
        record.left = rect.left();
        record.top = rect.top();
        record.right = rect.right() + 1;
        record.bottom = rect.bottom() + 1;
    }
}

void CMainFrame::CaptureOutputBarWidth() {
    if (!isVisible() || !m_pInputDock->isVisible() || !m_pOutputDock->isVisible()) return;
    if (layout()) layout()->activate();
    m_nOutputBarWidth = std::max(kMinOutputBarWidth, m_pOutputDock->width());
}

void CMainFrame::PlaceOutputBar() {
    // Alone in the row the bar takes the whole width.
    if (!m_pInputDock->isVisible() || !m_pOutputDock->isVisible()) return;
    // The row is laid out with both bars first, so that the width is given within it.
    if (layout()) layout()->activate();
    const int row = m_pInputDock->width() + m_pOutputDock->width();
    resizeDocks({m_pInputDock, m_pOutputDock}, {std::max(1, row - m_nOutputBarWidth), m_nOutputBarWidth},
                Qt::Horizontal);
}

void CMainFrame::FitInputBarAlone() {
    if (!m_pInputDock->isVisible() || m_pOutputDock->isVisible()) return;
    if (layout()) layout()->activate();
    resizeDocks({m_pInputDock}, {m_pInputDock->sizeHint().height()}, Qt::Vertical);
}

void CMainFrame::SaveToolbarLayout() {
    CaptureToolbarLayout();
    CaptureOutputBarWidth();
    LVWriteProfileInt(kSection, kOutputBarWidth, m_nOutputBarWidth);
    LVWriteProfileInt(kSection, QStringLiteral("TBCount"), kToolbarCount);
    for (int i = 0; i < kToolbarCount; ++i) {
        const ToolbarLayoutRecord& record = m_aToolbarLayout[static_cast<size_t>(i)];
        LVWriteProfileInt(kSection, QStringLiteral("TBFloating%1").arg(i), record.floating);
        LVWriteProfileInt(kSection, QStringLiteral("TBDockBarID%1").arg(i), record.dock);
        LVWriteProfileString(kSection, QStringLiteral("TBRect%1").arg(i), FormatToolbarRect(record));
    }
}

void CMainFrame::OnShowToolbars() {
    // Toolbar 0 follows the user's choice alone; the others also the active module's kind.
    CCADFrame* frame = ActiveModuleFrame();
    const uint32_t moduleMask = frame ? static_cast<uint32_t>(frame->SendMessage(WM_CAD_NOTIFY, 44, 0)) : 0;
    const uint32_t mask = m_nTBUserSelect & (moduleMask | 1u);
    // Where the user left the bars shown so far, before some of them hide.
    CaptureToolbarLayout();
    for (int i = 0; i < kToolbarCount; ++i)
        m_aToolBars[static_cast<size_t>(i)]->setVisible((mask >> i) & 1u);
    std::vector<int> docked[4];
    for (int i = 0; i < kToolbarCount; ++i) {
        if (!((mask >> i) & 1u) || m_aToolbarPlaced[static_cast<size_t>(i)]) continue;
        m_aToolbarPlaced[static_cast<size_t>(i)] = TRUE;
        const ToolbarLayoutRecord& record = m_aToolbarLayout[static_cast<size_t>(i)];
        if (!record.floating && !record.EmptyRect()) {
            const Qt::ToolBarArea area = AreaOfDock(record.dock);
            docked[area == Qt::LeftToolBarArea ? 0 : area == Qt::RightToolBarArea ? 1 : area == Qt::TopToolBarArea ? 2 : 3]
                .push_back(i);
            continue;
        }
        PlaceToolbar(i);
    }
    const Qt::ToolBarArea areas[4] = {Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::TopToolBarArea,
                                      Qt::BottomToolBarArea};
    for (int a = 0; a < 4; ++a)
        if (!docked[a].empty()) DockToolbars(areas[a], docked[a]);
    CaptureToolbarLayout();
}

// A floating bar, or one without a saved place.
void CMainFrame::PlaceToolbar(int index) {
    CCADToolBar* bar = m_aToolBars[static_cast<size_t>(index)];
    const ToolbarLayoutRecord& record = m_aToolbarLayout[static_cast<size_t>(index)];
    if (record.floating) {
        const bool horizontal = record.dock == 1;
        bar->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
        SetFloating(bar, true);
        const QSize hint = bar->sizeHint();
        const int length = std::max(record.right - record.left, horizontal ? hint.width() : hint.height());
        bar->setGeometry(QRect(QPoint(record.left, record.top),
                               horizontal ? QSize(length, hint.height()) : QSize(hint.width(), length)));
        return;
    }
    // The default place: the end of the top row.
    if (bar->isFloating()) {
        SetFloating(bar, false);
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

// Docks the bars placed now on their saved side, in the rows and the order of their saved
// rectangles among the bars already shown there.
void CMainFrame::DockToolbars(Qt::ToolBarArea area, const std::vector<int>& placedNow) {
    struct Entry {
        int index;
        int row;      // top of a horizontal bar, left of a vertical one
        int position; // along the row
    };
    const bool horizontal = Horizontal(area);
    std::vector<Entry> entries;
    for (int i = 0; i < kToolbarCount; ++i) {
        CCADToolBar* bar = m_aToolBars[static_cast<size_t>(i)];
        const bool now = std::find(placedNow.begin(), placedNow.end(), i) != placedNow.end();
        if (now) {
            const ToolbarLayoutRecord& r = m_aToolbarLayout[static_cast<size_t>(i)];
            entries.push_back({i, horizontal ? r.top : r.left, horizontal ? r.left : r.top});
        } else if (!bar->isHidden() && !bar->isFloating() && toolBarArea(bar) == area) {
            // Where the bar was when last captured: its live geometry may wait for a layout.
            const ToolbarLayoutRecord& r = m_aToolbarLayout[static_cast<size_t>(i)];
            entries.push_back({i, horizontal ? r.top : r.left, horizontal ? r.left : r.top});
        }
    }
    // Rows are added from the frame's edge inwards: from the top or left edge downwards or to
    // the right, from the bottom or right edge upwards or to the left.
    const int inwards = area == Qt::BottomToolBarArea || area == Qt::RightToolBarArea ? -1 : 1;
    std::stable_sort(entries.begin(), entries.end(), [inwards](const Entry& a, const Entry& b) {
        return a.row != b.row ? (a.row - b.row) * inwards < 0 : a.position < b.position;
    });
    // Bars whose rows start within half a bar of each other share the row.
    int rowStart = 0;
    bool first = true;
    for (const Entry& entry : entries) {
        CCADToolBar* bar = m_aToolBars[static_cast<size_t>(entry.index)];
        const int thickness = horizontal ? bar->sizeHint().height() : bar->sizeHint().width();
        const bool newRow = !first && (entry.row - rowStart) * inwards > thickness / 2;
        if (newRow) addToolBarBreak(area);
        if (first || newRow) rowStart = entry.row;
        first = false;
        SetFloating(bar, false);
        addToolBar(area, bar);
    }
}

SelectToolbarRunner SetSelectToolbarRunner(SelectToolbarRunner runner) {
    return std::exchange(gSelectToolbarRunner, runner ? runner : &RunSelectToolbarDlg);
}

void CMainFrame::OnSelectToolbars() {
    uint32_t select = m_nTBUserSelect;
    uint32_t flag = m_nTBUserFlag;
    if (!gSelectToolbarRunner(this, select, flag)) return;
    if (select == m_nTBUserSelect && flag == m_nTBUserFlag) return;
    m_nTBUserSelect = select;
    if (flag != m_nTBUserFlag) {
        // New button sizes: every shown bar is placed again where it was.
        m_nTBUserFlag = flag;
        CaptureToolbarLayout();
        m_aToolbarPlaced.fill(FALSE);
        LoadToolBars();
    }
    SendMessage(WM_CAD_TOOLBARS, 0, 0);
}
