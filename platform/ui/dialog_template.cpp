#include "platform/ui/dialog_template.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <map>

namespace {

std::map<int32_t, const DialogTemplate*>& Registry() {
    static std::map<int32_t, const DialogTemplate*> templates;
    return templates;
}

constexpr int kDefaultPointSize = 10;
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A template laid out for a narrower font is widened by at most this much; a text that needs
// more is a fault of the template, not of the font.
constexpr double kMostWidening = 1.6;

} // namespace

void RegisterDialogTemplates(const DialogTemplate* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        Registry()[table[i].id] = &table[i];
}

const DialogTemplate* FindDialogTemplate(int32_t id) {
    const auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

std::vector<int32_t> RegisteredDialogTemplateIds() {
    std::vector<int32_t> ids;
    for (const auto& [id, table] : Registry())
        ids.push_back(id);
    return ids;
}

QString DialogShownText(const QString& text, uint32_t style, uint16_t classAtom) {
    if (classAtom == kClassStatic && (style & SS_NOPREFIX)) return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

int32_t ScreenDotsPerInch() {
    // The offscreen platform reports 96 whatever the screen is to be; QT_FONT_DPI gives the
    // density a run without a display stands for, as the window system's setting does on a desktop.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        bool given = false;
        const int forced = qEnvironmentVariableIntValue("QT_FONT_DPI", &given);
        if (given && forced > 0) return forced;
    }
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
    // Templates were laid out for the narrow system font of their first platform; the desktop's
    // fonts set the same words wider. Rather than cut a label, every x unit of the template
    // widens by the same ratio, so the layout keeps its shape.
    m_nUnitWidth64 = m_nCharWidth * 16;
    const double ratio = TextFitRatio();
    if (ratio > 1.0) m_nUnitWidth64 = static_cast<int32_t>(std::ceil(m_nUnitWidth64 * ratio));
}

double CDlgTemplate::TextFitRatio() const {
    if (!m_pTemplate || m_nCharWidth <= 0 || m_nCharHeight <= 0) return 1.0;
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    const QFontMetrics metrics(m_font);
    const int buttonMargin =
        widgets ? 2 * QApplication::style()->pixelMetric(QStyle::PM_ButtonMargin) : m_nCharWidth;
    // A pixel or two of slack: a text set exactly to its width wraps in some styles.
    constexpr int kSlack = 2;
    double ratio = 1.0;
    for (int32_t i = 0; i < m_pTemplate->itemCount; ++i) {
        const DialogItemTemplate& item = m_pTemplate->items[i];
        if (!item.text || !*item.text || item.cx <= 0) continue;
        const QString shown = DialogShownText(QString::fromUtf8(item.text), item.style, item.classAtom);
        const int given = item.cx * m_nCharWidth / 4;
        if (given <= 0) continue;
        int needed = 0;
        if (item.classAtom == kClassStatic) {
            const uint32_t kind = item.style & SS_TYPEMASK;
            if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP)
                continue;
            const int height = std::max(m_nCharHeight, item.cy * m_nCharHeight / 8);
            const auto fits = [&](int width) {
                return metrics.boundingRect(QRect(0, 0, width - kSlack, 1 << 20), Qt::TextWordWrap, shown)
                           .height() <= height;
            };
            if (kind == SS_LEFTNOWORDWRAP || height < 2 * m_nCharHeight) {
                for (const QString& line : shown.split(QLatin1Char('\n')))
                    needed = std::max(needed, metrics.horizontalAdvance(line) + kSlack);
            } else if (!fits(given)) {
                // Words wrap: the narrowest width, in steps of a twentieth, whose lines fit the height.
                needed = given;
                while (needed < given * kMostWidening && !fits(needed))
                    needed += std::max(1, given / 20);
            }
        } else if (item.classAtom == kClassButton) {
            switch (item.style & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                if (widgets) {
                    // The style adds the box, the spacing and its own margins to the text.
                    QRadioButton button(shown);
                    button.setFont(m_font);
                    needed = button.sizeHint().width();
                } else {
                    needed = m_nCharHeight + 4 + metrics.horizontalAdvance(shown);
                }
                break;
            case BS_GROUPBOX:
                // The title stands inside the frame with a margin on either side.
                needed = metrics.horizontalAdvance(shown) + m_nCharWidth;
                break;
            default:
                needed = metrics.horizontalAdvance(shown) + buttonMargin + kSlack;
                break;
            }
        } else {
            continue;
        }
        if (needed > given) ratio = std::max(ratio, static_cast<double>(needed) / given);
    }
    return std::min(ratio, kMostWidening);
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
    const int left = x * m_nUnitWidth64 / 64;
    const int right = (x + cx) * m_nUnitWidth64 / 64;
    const int top = y * m_nCharHeight / 8;
    const int bottom = (y + cy) * m_nCharHeight / 8;
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}
