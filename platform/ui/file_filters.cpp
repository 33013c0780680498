/*
 * Rewrites stored filter descriptions and pattern lists into the single text that Qt's file dialog
 * parses, and reads a default extension back out of such a text. FilterPatterns is the shared
 * normaliser: ToolkitNameFilter uses it to build the text and FilterSuffix to take it apart.
 * AddChosenFilterSuffix keeps a dialog's default suffix in step with the chosen filter.
 */
#include "platform/ui/file_filters.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

// A bracketed pattern list at the end of a description: "(*.wmf,*.emf)", "(*.*)", "(*.gsc)".
const QRegularExpression& TrailingPatternList() {
    // The brackets must hold an asterisk or a dot, so "Drawings (old)" keeps its brackets as plain
    // words.
    static const QRegularExpression list(QStringLiteral("\\(([^()]*[*.][^()]*)\\)\\s*$"));
    return list;
}

} // namespace

QStringList FilterPatterns(const QString& patterns) {
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList result;
    for (QString pattern : patterns.split(separators, Qt::SkipEmptyParts)) {
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
        else if (pattern.startsWith(QLatin1Char('.')))
            pattern.prepend(QLatin1Char('*'));
        else if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
            pattern.prepend(QStringLiteral("*."));
        // "**.grc" (an asterisk put before a pattern) lists the same files as "*.grc".
        while (pattern.startsWith(QStringLiteral("**")))
            pattern.remove(0, 1);
        // Duplicates are compared with case, so "*.pxr" and "*.PXR" both stay.
        if (!result.contains(pattern)) result.append(pattern);
    }
    return result;
}

QString ToolkitNameFilter(const QString& description, const QString& patterns) {
    QString text = description.trimmed();
    QStringList list = FilterPatterns(patterns);
    const QRegularExpressionMatch own = TrailingPatternList().match(text);
    if (own.hasMatch()) {
        if (list.isEmpty()) list = FilterPatterns(own.captured(1));
        text = text.left(own.capturedStart()).trimmed();
    }
    if (list.isEmpty()) list.append(QStringLiteral("*"));
    if (text.isEmpty()) return list.join(QLatin1Char(' '));
    return text + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString FilterSuffix(const QString& nameFilter) {
    const QRegularExpressionMatch own = TrailingPatternList().match(nameFilter.trimmed());
    const QString patterns = own.hasMatch() ? own.captured(1) : nameFilter;
    // No second dot or wildcard may follow: "*.gsc" gives "gsc", while "*.tar.gz" and "*.a?" are
    // passed over.
    static const QRegularExpression oneExtension(QStringLiteral("^\\*\\.([^*?.\\[\\]]+)$"));
    for (const QString& pattern : FilterPatterns(patterns)) {
        const QRegularExpressionMatch match = oneExtension.match(pattern);
        if (match.hasMatch()) return match.captured(1);
    }
    return {};
}

void AddChosenFilterSuffix(QFileDialog& dialog, const QString& fallback) {
    const QString byDefault = fallback.isEmpty() ? FilterSuffix(dialog.nameFilters().value(0)) : fallback;
    // byDefault is captured by value because the connection outlives this call.
    const auto follow = [&dialog, byDefault](const QString& filter) {
        const QString suffix = FilterSuffix(filter);
        dialog.setDefaultSuffix(suffix.isEmpty() ? byDefault : suffix);
    };
    // filterSelected reports only later choices, so the filter set at the start is applied by
    // hand.
    follow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
}
