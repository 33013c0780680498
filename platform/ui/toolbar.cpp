/*
 * Builds tool bar buttons from tables of command ids and keeps their enabled and checked state in
 * step with the frame's command handlers. The program installs its resource and icon tables first;
 * loading a bar then finds a text and a picture for each button and stores the command id in its
 * action. Look-ups and idle updates read the id back from the action, and a press goes to the
 * frame as WM_COMMAND.
 */
#include "platform/ui/toolbar.h"

#include <QAction>
#include <algorithm>
#include <QPainter>
#include <QPixmap>

#include "platform/ui/frame_wnd.h"
#include "platform/ui/menu.h"
#include "platform/ui/resource_strings.h"

namespace {

// Only the pointers are kept, so the tables must outlive every look-up. Until they are installed
// the counts are 0 and look-ups find nothing.
const ToolbarResourceDef* gResources = nullptr;
int gResourceCount = 0;
const ToolbarIconDef* gIcons = nullptr;
int gIconCount = 0;

} // namespace

void SetToolbarResources(const ToolbarResourceDef* table, int count) {
    gResources = table;
    gResourceCount = table ? count : 0;
}

const ToolbarResourceDef* FindToolbarResource(UINT resourceId) {
    for (int i = 0; i < gResourceCount; ++i)
        if (gResources[i].resourceId == resourceId) return &gResources[i];
    return nullptr;
}

void SetToolbarIcons(const ToolbarIconDef* table, int count) {
    gIcons = table;
    gIconCount = table ? count : 0;
}

QIcon CommandIcon(UINT id) {
    for (int i = 0; i < gIconCount; ++i) {
        if (gIcons[i].id != id) continue;
        const QString name = QString::fromLatin1(gIcons[i].name);
        QIcon own(QStringLiteral(":/icons/%1.svg").arg(name));
        return gIcons[i].themed ? QIcon::fromTheme(name, own) : own;
    }
    return {};
}

QString ToolbarButtonTip(const ToolbarButtonDef& button) {
    const QString text = platform::LoadResourceString(static_cast<int32_t>(button.id));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // "Open a file\nOpen" gives "Open", and a text without a newline is used whole. An empty
    // result falls back to the button's own tip, then to the id as a number.
    QString tip = newline >= 0 ? text.mid(newline + 1) : text;
    if (tip.isEmpty() && button.tip) tip = QString::fromUtf8(button.tip);
    return tip.isEmpty() ? QString::number(button.id) : tip;
}

QIcon ToolbarButtonGlyph(const QString& tip, int size) {
    // Up to three initials of the tooltip's words, so that buttons of one bar tell apart.
    QString initials;
    for (const QString& word : tip.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (initials.size() == 3) break;
        // A word that begins with punctuation gives its last character: "(F5" gives "5".
        initials += word.front().isLetterOrNumber() ? word.front() : word.back();
    }
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(64, 64, 64));
    painter.drawRect(0, 0, size - 1, size - 1);
    QFont font = painter.font();
    // More initials get a smaller font: at size 16, one initial gives 32 / 3 + 1 = 11 pixels and
    // three give 32 / 5 + 1 = 7.
    font.setPixelSize(std::max(6, size * 2 / (static_cast<int>(initials.size()) + 2) + 1));
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
    painter.end();
    return QIcon(picture);
}

bool QueryCommandUI(CFrameWnd* target, UINT id, CCmdUI& ui) {
    // A handler may answer and still disable the command, so both are tested.
    return target && target->OnCmdMsg(id, &ui) && ui.m_bEnabled;
}

CToolBar::CToolBar(CFrameWnd* frame, UINT barId)
    : QToolBar(frame), CMessageWnd(this), frame_(frame), barId_(barId) {
    setObjectName(QStringLiteral("toolbar%1").arg(barId));
}

CToolBar::~CToolBar() = default;

void CToolBar::LoadToolBar(const UINT* ids, int count) {
    clear();
    for (int i = 0; i < count; ++i)
        AddButton(ToolbarButtonDef{ids[i], nullptr}, 0);
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
    const ToolbarResourceDef* resource = FindToolbarResource(resourceId);
    if (!resource) return FALSE;
    clear();
    setIconSize(QSize(resource->buttonSize, resource->buttonSize));
    for (int i = 0; i < resource->count; ++i)
        AddButton(resource->buttons[i], resource->buttonSize);
    return TRUE;
}

void CToolBar::AddButton(const ToolbarButtonDef& button, int glyphSize) {
    if (button.id == 0) {
        addSeparator();
        return;
    }
    const QString tip = ToolbarButtonTip(button);
    QIcon icon = CommandIcon(button.id);
    if (icon.isNull() && glyphSize > 0) icon = ToolbarButtonGlyph(tip, glyphSize);
    QAction* action = icon.isNull() ? addAction(tip) : addAction(icon, tip);
    action->setData(static_cast<uint>(button.id));
    action->setToolTip(tip);
    // The press comes long after the button definition, possibly a temporary, is gone, so the
    // handler captures a copy of the id.
    const UINT id = button.id;
    QObject::connect(action, &QAction::triggered, this, [this, id] {
        if (frame_) frame_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    });
}

void CToolBar::SetButtonIcon(UINT id, const QIcon& icon) {
    if (QAction* action = ButtonOf(id)) action->setIcon(icon);
}

QAction* CToolBar::ButtonOf(UINT id) const {
    // Separators carry id 0, so 0 must not match.
    for (QAction* action : actions())
        if (CommandIdOf(action) == id && id != 0) return action;
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target) {
    if (!target || !isVisible()) return;
    for (QAction* action : actions()) {
        const UINT id = CommandIdOf(action);
        if (id == 0) continue;
        CCmdUI ui(id);
        const bool enabled = QueryCommandUI(target, id, ui);
        if (action->isEnabled() != enabled) action->setEnabled(enabled);
        if ((ui.m_nCheck != 0) != action->isChecked()) {
            // setChecked does nothing on an action that is not checkable, so this comes first. The
            // action stays checkable afterwards.
            action->setCheckable(true);
            action->setChecked(ui.m_nCheck != 0);
        }
    }
}

bool CToolBar::event(QEvent* event) {
    // Posted messages arrive as Qt events and must be taken out before QToolBar handles the rest.
    if (DispatchPostedMessage(event)) return true;
    return QToolBar::event(event);
}
