#include "platform/ui/dialog_template.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <map>

namespace {

std::map<int32_t, const DialogTemplate*>& Registry() {
    static std::map<int32_t, const DialogTemplate*> templates;
    return templates;
}

constexpr int kDefaultPointSize = 10;
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

void RegisterDialogTemplates(const DialogTemplate* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Registry()[table[i].id] = &table[i];
}

const DialogTemplate* FindDialogTemplate(int32_t id) {
    const auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

int32_t ScreenDotsPerInch() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const QScreen* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 0;
    return dpi > 0 ? dpi : 96;
}

CDlgTemplate::CDlgTemplate(int32_t templateId) : CDlgTemplate(FindDialogTemplate(templateId)) {}

CDlgTemplate::CDlgTemplate(const DialogTemplate* dialogTemplate) : m_pTemplate(dialogTemplate) {
    if (!m_pTemplate) return;
    m_pCurrentItem = m_pTemplate->itemCount > 0 ? m_pTemplate->items : nullptr;
    MeasureFont();
}

QString CDlgTemplate::GetFaceName() const {
    const bool named =
        m_pTemplate && (m_pTemplate->style & DS_SETFONT) && m_pTemplate->faceName && *m_pTemplate->faceName;
    return named ? QString::fromUtf8(m_pTemplate->faceName) : QStringLiteral("System");
}

void CDlgTemplate::MeasureFont() {
    const int points =
        m_pTemplate && (m_pTemplate->style & DS_SETFONT) ? m_pTemplate->pointSize : kDefaultPointSize;
    const int pixels = (points * ScreenDotsPerInch() + 36) / 72;
    m_font = QFont(GetFaceName());
    m_font.setPixelSize(std::max(1, pixels));
    const QFontMetrics metrics(m_font);
    m_nCharHeight = metrics.height();
    if (QFontInfo(m_font).fixedPitch())
        m_nCharWidth = metrics.averageCharWidth();
    else
        m_nCharWidth = (metrics.horizontalAdvance(QString::fromLatin1(kLetters)) + 26) / 52;
}

int32_t CDlgTemplate::ItemCount() const {
    return m_pTemplate ? m_pTemplate->itemCount : 0;
}

const DialogItemTemplate* CDlgTemplate::NextItem() {
    if (!m_pTemplate || m_nItemIndex >= m_pTemplate->itemCount) return nullptr;
    const DialogItemTemplate* item = &m_pTemplate->items[m_nItemIndex++];
    m_pCurrentItem = m_nItemIndex < m_pTemplate->itemCount ? item + 1 : nullptr;
    m_strClassName = item->className ? QString::fromUtf8(item->className) : QString();
    m_strText = item->text ? QString::fromUtf8(item->text) : QString();
    return item;
}

QRect CDlgTemplate::MapDialogRect(int x, int y, int cx, int cy) const {
    const int left = x * m_nCharWidth / 4;
    const int right = (x + cx) * m_nCharWidth / 4;
    const int top = y * m_nCharHeight / 8;
    const int bottom = (y + cy) * m_nCharHeight / 8;
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}
