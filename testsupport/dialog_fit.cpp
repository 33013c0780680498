/*
 * Compares the pixels each text needs, taken from font metrics, a size hint or a wrapped height,
 * with the pixels its control has, and turns every shortfall into one line of text. CutTexts does
 * this for the labels, check boxes, radio buttons, push buttons and group boxes below one window;
 * other kinds of control pass unmeasured. CutTextsOfEveryTemplate builds a dialog from each
 * registered template id, hands it to CutTexts and puts the id and caption above the lines it gets
 * back.
 */
#include "testsupport/dialog_fit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "platform/ui/dialog.h"

namespace testsupport {

namespace {

// A button's text without its key marks ("&&" shows as "&").
QString Shown(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps whatever follows it: "&Open" gives "Open" and "A&&B" gives
        // "A&B". An "&" at the very end has nothing to mark and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

QString Cut(const QWidget& control, const QString& text, int needed, int given, const char* what) {
    return QStringLiteral("%1 \"%2\": needs %3 %4 pixels, has %5")
        .arg(QString::fromLatin1(control.metaObject()->className()), text)
        .arg(needed)
        .arg(QString::fromLatin1(what))
        .arg(given);
}

} // namespace

QStringList CutTexts(const QWidget& window) {
    QStringList cut;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // isHidden is true only for a control hidden itself, so the controls of a window that is
        // not on the screen are still measured.
        if (control->isHidden()) continue;
        const QFontMetrics metrics(control->font());
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            // Plain font metrics would count the tags of rich text as letters.
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
            const QMargins margins = label->contentsMargins();
            const int width = label->width() - margins.left() - margins.right();
            if (label->wordWrap()) {
                // heightForWidth allows for the label's margins itself, so it takes the whole
                // width, not the reduced one, and is compared with the whole height.
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    cut << Cut(*label, label->text(), needed, label->height(), "high");
            } else {
                // The widest line decides: lines of 40 and 90 pixels need 90.
                int needed = 0;
                for (const QString& line : label->text().split(QLatin1Char('\n')))
                    needed = std::max(needed, metrics.horizontalAdvance(line));
                if (needed > width) cut << Cut(*label, label->text(), needed, width, "wide");
            }
        } else if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
            const auto* button = static_cast<const QAbstractButton*>(control);
            if (button->text().isEmpty()) continue;
            // The size hint also covers the box or circle and its gap to the text, which the
            // text's width alone would miss.
            const int needed = button->sizeHint().width();
            if (needed > button->width())
                cut << Cut(*button, button->text(), needed, button->width(), "wide");
        } else if (const auto* push = qobject_cast<const QPushButton*>(control)) {
            if (push->text().isEmpty()) continue;
            // The style's own minimum width of a push button is not its text's.
            const int needed = metrics.horizontalAdvance(Shown(push->text())) +
                               2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin);
            // A text of 50 pixels with a button margin of 6 needs 62: a width of 62 passes, 61 is
            // reported.
            if (needed > push->width()) cut << Cut(*push, push->text(), needed, push->width(), "wide");
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            if (group->title().isEmpty()) continue;
            const int needed = metrics.horizontalAdvance(Shown(group->title()));
            if (needed > group->width()) cut << Cut(*group, group->title(), needed, group->width(), "wide");
        }
    }
    return cut;
}

QStringList CutTextsOfEveryTemplate() {
    QStringList cut;
    for (const int32_t id : RegisteredDialogTemplateIds()) {
        CDialog dialog(id);
        // A template that fails to build gets a line of its own, so an empty result also means
        // that every dialog could be created.
        if (!dialog.Create()) {
            cut << QStringLiteral("template %1 cannot be built").arg(id);
            continue;
        }
        const QStringList texts = CutTexts(dialog);
        if (!texts.isEmpty())
            cut << QStringLiteral("template %1 \"%2\":\n  %3")
                       .arg(id)
                       .arg(dialog.windowTitle(), texts.join(QStringLiteral("\n  ")));
    }
    return cut;
}

} // namespace testsupport
