/*
 * Chooses, draws and handles clicks for the status bar's panes. The bar itself keeps only the
 * number of the installed set; the module is asked from the top-level window each time, and mode
 * values and status fields are read from that module, so a repaint shows their current state.
 * ChoosePanes decides which panes exist, paintEvent draws them through DrawPane, and the mouse
 * handlers find a pane by its rectangle, then store a new value or send the window a command. In
 * the Ctrl set the field panes come first, so that a pane's index is also its field's index.
 */
#include "cad/app/cad_status_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "cad/app/module_frame.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_messages.h"
#include "platform/ui/resource_strings.h"

namespace {

// The order here is the order on the bar. kPaneOM has to stay last, because the Ctrl set drops the
// final element of this array.
constexpr UINT kModePanes[] = {kPaneGrid, kPaneSnap, kPaneOrtho, kPaneCx, kPaneSx, kPaneZx, kPaneOM};
constexpr UINT kRedrawCommand = 32828;
constexpr UINT kSnapSettings = 33042;
constexpr UINT kGridSettings = 32881;

struct FieldPaneEntry {
    int32_t code;
    UINT pane;
};
constexpr FieldPaneEntry kFieldPanes[] = {
    {101, 34100}, {102, 34101}, {103, 34102}, {104, 34103}, {105, 34104}, {111, 34105},
    {112, 34117}, {113, 34118}, {114, 34119}, {201, 34121}, {221, 34106}, {222, 34107},
    {223, 34120}, {501, 34108}, {502, 34109}, {503, 34110}, {504, 34111}, {505, 34112},
    {506, 34113}, {507, 34114}, {508, 34115}, {509, 34116},
};

// The module value a mode pane shows, 0 for other panes.
int32_t ModeValueOf(UINT pane) {
    // The result 0 also serves as the test for "not a mode pane" in DrawPane and paintEvent, so no
    // mode may use value code 0.
    switch (pane) {
    case kPaneGrid:
        return 42;
    case kPaneSnap:
        return 43;
    case kPaneOrtho:
        return 41;
    case kPaneCx:
        return 51;
    case kPaneSx:
        return 52;
    case kPaneZx:
        return 53;
    case kPaneOM:
        return 54;
    default:
        return 0;
    }
}

// These modes run through 0, 1 and 2, while the other mode panes only switch between 0 and 1.
bool IsThreeState(UINT pane) {
    return pane == kPaneCx || pane == kPaneSx || pane == kPaneZx;
}

bool IsCommandPane(UINT pane) {
    return pane == kPaneCommand || pane == kPaneSubCommand || pane == kPaneValues;
}

// The range spans the pane ids in kFieldPanes. An id added there outside it would be drawn as
// always on and would ignore clicks.
bool IsFieldPane(UINT pane) {
    return pane == kPaneUnknownField || (pane >= 34100 && pane <= 34121);
}

} // namespace

// m_nPaneSet stays -1 although the idle panes are installed, so a first ChoosePanes that gets set
// 0 installs them once more, without notifying the window.
CCADStatusBar::CCADStatusBar(QWidget* parent) : CStatusBar(parent) {
    const UINT idle[] = {ID_SEPARATOR, kPaneProgram};
    SetIndicators(idle, 2);
}

UINT CCADStatusBar::FieldPane(int32_t code) {
    for (const FieldPaneEntry& entry : kFieldPanes)
        if (entry.code == code) return entry.pane;
    return kPaneUnknownField;
}

LRESULT CCADStatusBar::NotifyParent(UINT message, WPARAM code, LPARAM data) const {
    // window() is the top-level window, not the direct parent widget. The call returns that
    // window's answer, which the queries below depend on.
    return ::SendMessage(window(), message, code, data);
}

RecordModulo* CCADStatusBar::ActiveModule() const {
    return reinterpret_cast<RecordModulo*>(NotifyParent(WM_CAD_NOTIFY, 8, 0));
}

EngineStatusField* CCADStatusBar::Fields(int32_t& count) const {
    count = 0;
    RecordModulo* module = ActiveModule();
    if (!module) return nullptr;
    void* address = nullptr;
    LoadValueGRC(*module, &address, 6);
    LoadValueGRC(*module, &count, 7);
    // Callers loop or compare against count without testing the pointer, so a missing array or a
    // negative count has to become 0 here.
    if (!address || count < 0) count = 0;
    return static_cast<EngineStatusField*>(address);
}

int32_t CCADStatusBar::ModuleValue(int32_t code) const {
    RecordModulo* module = ActiveModule();
    int32_t value = 0;
    if (module) LoadValueGRC(*module, &value, code);
    return value;
}

void CCADStatusBar::SetModuleValue(int32_t code, int32_t value) {
    if (RecordModulo* module = ActiveModule()) StoreValueGRC(*module, &value, code);
}

void CCADStatusBar::Install(const std::vector<UINT>& ids) {
    SetIndicators(ids.data(), static_cast<int>(ids.size()));
}

void CCADStatusBar::ChoosePanes() {
    int32_t ctrl = 0;
    LoadValuePRO(&ctrl, -71);
    // Ctrl overrides the set the window asks for. Once it is released the numbers differ again,
    // and the next call brings the normal set back.
    const int32_t set = ctrl != 0 ? kPaneSetCtrl : static_cast<int32_t>(NotifyParent(WM_CAD_NOTIFY, 39, 0));
    if (set == m_nPaneSet) return;
    if (set < 1) {
        const UINT idle[] = {ID_SEPARATOR, kPaneProgram};
        SetIndicators(idle, 2);
        // The window hears of a change to the idle set only when another set was installed before,
        // not at the start or after ForgetPaneSet.
        if (m_nPaneSet != -1) NotifyParent(WM_CAD_FRAMECOMMAND, 99, 0);
        m_nPaneSet = set;
        return;
    }
    const int messageIndex = CommandToIndex(kPaneMessage);
    // Installing new panes replaces the old ones, so the message is read first and put back
    // afterwards. After the idle set or ForgetPaneSet there is none to keep.
    const QString keptText = m_nPaneSet > 0 && messageIndex >= 0 ? GetPaneText(messageIndex) : QString();
    std::vector<UINT> ids;
    if (set == kPaneSetCtrl) {
        // Returning before m_nPaneSet changes leaves the old panes in place and lets the next call
        // try again while Ctrl is held.
        if (!ActiveModule()) return;
        int32_t count = 0;
        const EngineStatusField* fields = Fields(count);
        for (int32_t i = 0; i < count; ++i)
            ids.push_back(FieldPane(fields[i].code));
        // The message pane goes behind the fields: DrawPane and OnLButtonDown use the pane index
        // directly as an index into the field array.
        ids.push_back(kPaneMessage);
        ids.insert(ids.end(), std::begin(kModePanes), std::end(kModePanes) - 1); // "OM" is left out
        Install(ids);
        for (int32_t i = 0; i < count; ++i) {
            SetPaneStyle(i, GetPaneStyle(i) | SBPS_OWNERDRAW);
            // A field the table does not name shows its code.
            if (ids[static_cast<size_t>(i)] != kPaneUnknownField) continue;
            const QString code = QString::number(fields[i].code);
            SetPaneText(i, code);
            SetPaneInfo(i, kPaneUnknownField, GetPaneStyle(i), TextWidth(code));
        }
    } else {
        const UINT commandPanes[] = {kPaneCommand, kPaneSubCommand, kPaneValues};
        // Set 1 gives no command pane, set 2 the command, set 3 also its variant, and set 4 or
        // higher all three.
        ids.insert(ids.end(), commandPanes, commandPanes + std::clamp(set - 1, 0, 3));
        ids.push_back(kPaneMessage);
        ids.insert(ids.end(), std::begin(kModePanes), std::end(kModePanes));
        Install(ids);
    }
    // m_nPaneSet still holds the previous set here and is updated only at the end, so this is the
    // same test that decided whether text was kept.
    if (m_nPaneSet > 0) SetPaneText(CommandToIndex(kPaneMessage), keptText);
    const int message = CommandToIndex(kPaneMessage);
    SetPaneStyle(message, GetPaneStyle(message) | SBPS_STRETCH);
    // In the Ctrl set the "OM" pane does not exist, hence the index test.
    for (UINT pane : kModePanes)
        if (int index = CommandToIndex(pane); index >= 0)
            SetPaneStyle(index, GetPaneStyle(index) | SBPS_OWNERDRAW);
    if (set != kPaneSetCtrl) NotifyParent(WM_CAD_FRAMECOMMAND, 99, 0);
    m_nPaneSet = set;
}

int CCADStatusBar::HitTest(const QPoint& point) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemRect(i).contains(point)) return i;
    return -1;
}

void CCADStatusBar::ToggleEngineField(int32_t code) {
    int32_t count = 0;
    EngineStatusField* fields = Fields(count);
    for (int32_t i = 0; i < count; ++i) {
        if (fields[i].code != code) continue;
        // Flips only bit 0, directly in the array the module points to, so no StoreValueGRC is
        // needed afterwards.
        fields[i].state ^= 1;
        return;
    }
}

LRESULT CCADStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAD_STATUSTEXT) {
        const int index = CommandToIndex(static_cast<UINT>(wParam));
        if (index >= 0) {
            QString text;
            // An lParam from 1 to 65535 is a string id, any other nonzero value is a pointer to
            // UTF-8 text, and 0 means empty text.
            if (lParam > 0 && lParam <= 0xFFFF)
                text = platform::LoadResourceString(static_cast<int32_t>(lParam));
            else if (lParam != 0)
                text = QString::fromUtf8(reinterpret_cast<const char*>(lParam));
            SetPaneInfo(index, static_cast<UINT>(wParam), SBPS_NORMAL, TextWidth(text));
        }
        return 1;
    }
    if (message == WM_SETTEXT) {
        const int index = CommandToIndex(kPaneMessage);
        if (index >= 0)
            SetPaneText(index, lParam ? QString::fromUtf8(reinterpret_cast<const char*>(lParam)) : QString());
        return TRUE;
    }
    return CStatusBar::WindowProc(message, wParam, lParam);
}

void CCADStatusBar::DrawPane(QPainter& painter, const QRect& rect, int index) {
    const UINT pane = GetItemID(index);
    QString text = GetPaneText(index);
    bool on = true;
    if (const int32_t code = ModeValueOf(pane); code != 0) {
        const int32_t value = ModuleValue(code);
        on = value > 0;
        // The last character of the text marks value 2: at 0 the shortened text is grey, at 1 it
        // is shortened but in the normal colour, at 2 it is whole.
        if (IsThreeState(pane) && value < 2) text.chop(1);
    } else if (IsFieldPane(pane)) {
        int32_t count = 0;
        const EngineStatusField* fields = Fields(count);
        // The module may have changed since the panes were installed; a pane beyond its present
        // fields is drawn grey instead of reading past the array.
        on = index < count && fields[index].state != 0;
    }
    painter.setPen(on ? palette().color(QPalette::Active, QPalette::WindowText)
                      : palette().color(QPalette::Disabled, QPalette::WindowText));
    const Qt::Alignment alignment = pane == kPaneMessage ? Qt::AlignLeft : Qt::AlignHCenter;
    const QRect inner = pane == kPaneMessage ? rect.adjusted(2, 0, -2, 0) : rect;
    painter.drawText(inner, alignment | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CCADStatusBar::paintEvent(QPaintEvent*) {
    // Everything is painted into an image first and copied in one step, which avoids flicker. The
    // image is sized in device pixels: at ratio 2, a bar of 400 by 20 takes 800 by 40.
    QImage buffer(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(devicePixelRatio());
    QPainter painter(&buffer);
    // A painter on an image does not take over the widget's font by itself.
    painter.setFont(font());
    painter.fillRect(rect(), palette().button());
    const bool hasModule = ActiveModule() != nullptr;
    const bool running = NotifyParent(WM_CAD_NOTIFY, 1, 0) != 0;
    int lastRight = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT pane = GetItemID(i);
        const QRect rect = GetItemRect(i);
        lastRight = rect.right();
        const bool needsModule = ModeValueOf(pane) != 0 || IsFieldPane(pane);
        // Without a module, mode and field panes stay blank, border included, but keep their
        // place.
        if (needsModule && !hasModule) continue;
        DrawPane(painter, rect, i);
        if (pane == ID_SEPARATOR) continue;
        // Light above and left with dark below and right looks raised; the reverse looks sunken.
        // Only command panes are raised, and only while the window answers that a command is
        // running.
        const bool raised = IsCommandPane(pane) && running;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        painter.setPen(raised ? light : dark);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(raised ? dark : light);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The size grip is drawn only if the last pane leaves enough room: with an extent of 16, more
    // than 8 pixels.
    if (width() - lastRight > arrow / 2) {
        QStyleOptionSizeGrip grip;
        grip.initFrom(this);
        grip.rect = QRect(width() - arrow, 0, arrow, height());
        grip.corner = Qt::BottomRightCorner;
        style()->drawControl(QStyle::CE_SizeGrip, &grip, &painter, this);
    }
    painter.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void CCADStatusBar::OnLButtonDown(const QPoint& point) {
    const int index = HitTest(point);
    if (index < 0) return;
    const UINT pane = GetItemID(index);
    bool redraw = false;
    if (IsCommandPane(pane)) {
        NotifyParent(WM_CAD_FRAMECOMMAND, 1, 0);
    } else if (pane == kPaneSnap || pane == kPaneOrtho || pane == kPaneGrid || pane == kPaneOM) {
        const int32_t code = ModeValueOf(pane);
        // Any nonzero value switches to 0. Without a module the value reads as 0 and the store
        // does nothing.
        SetModuleValue(code, ModuleValue(code) != 0 ? 0 : 1);
        // Of these four modes only "OM" asks for the drawing to be redrawn; for the others
        // repainting the pane is enough.
        redraw = pane == kPaneOM;
    } else if (IsThreeState(pane)) {
        const int32_t code = ModeValueOf(pane);
        // Steps 0, 1, 2 and back to 0.
        SetModuleValue(code, (ModuleValue(code) + 1) % 3);
        redraw = true;
    } else if (IsFieldPane(pane)) {
        int32_t count = 0;
        const EngineStatusField* fields = Fields(count);
        if (index < count) ToggleEngineField(fields[index].code);
    }
    update(GetItemRect(index));
    if (redraw) NotifyParent(WM_COMMAND, MAKEWPARAM(kRedrawCommand, 0), 0);
}

void CCADStatusBar::OnRButtonDown(const QPoint& point) {
    const int index = HitTest(point);
    if (index < 0) return;
    const UINT pane = GetItemID(index);
    // The handlers below pass the address of this local, so the receiver may use the point only
    // during the call.
    const QPoint screen = mapToGlobal(point);
    switch (pane) {
    case kPaneCommand:
        NotifyParent(WM_CAD_FRAMECOMMAND, 20, reinterpret_cast<LPARAM>(&screen));
        break;
    case kPaneSubCommand:
        NotifyParent(WM_CAD_FRAMECOMMAND, 3, reinterpret_cast<LPARAM>(&screen));
        break;
    case kPaneValues:
        NotifyParent(WM_CAD_FRAMECOMMAND, 4, reinterpret_cast<LPARAM>(&screen));
        break;
    case kPaneSnap:
        NotifyParent(WM_COMMAND, MAKEWPARAM(kSnapSettings, 0), 0);
        break;
    case kPaneGrid:
        NotifyParent(WM_COMMAND, MAKEWPARAM(kGridSettings, 0), 0);
        break;
    default:
        return;
    }
    update(GetItemRect(index));
}
