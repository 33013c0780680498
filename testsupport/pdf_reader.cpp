/*
 * Inspects PDF files by running poppler's command-line tools and parsing what they print or write.
 * The readers share one runner that turns a failure into empty output, so each of them ends in its
 * own empty result: -1, an empty text, an invalid size, no pages or a null image.
 */
#include "testsupport/pdf_reader.h"

#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {
namespace {

// The output of a poppler tool, empty when it is missing or ends with an error.
QByteArray Run(const QString& tool, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QProcess process;
    process.start(tool, arguments);
    // A tool that does not start, or runs beyond 60 seconds, fails the first test. The exit code
    // has meaning only after a normal exit, so that is checked before it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

int PdfPageCount(const QString& path) {
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    // The number is taken from the line of the report that reads like "Pages:          3".
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PdfText(const QString& path) {
    // The last "-" sends the text to standard output, where Run collects it.
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
}

// Asked without a page range, pdfinfo reports the size of the first page. "595.28 x 841.89 pts"
// gives a width of 595.28 and a height of 841.89.
QSizeF PdfPageSizePoints(const QString& path) {
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

std::vector<PdfPage> PdfWordBoxes(const QString& path) {
    const QString html = QString::fromUtf8(
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    std::vector<PdfPage> pages;
    // One pattern matches both tags, so the matches come in document order and each word belongs
    // to the page opened last. Groups 1 and 2 are filled for a page, 3 to 7 for a word.
    static const QRegularExpression tag(QStringLiteral(
        "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" "
        "xMax=\"([0-9.-]+)\" yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
            continue;
        }
        // A word needs a page to go to; back() on an empty vector would be undefined.
        if (pages.empty()) continue;
        QString text = m.captured(7);
        // The ampersand comes last: "&amp;lt;" must end as the text "&lt;", and decoding it first
        // would turn that into "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The coordinates are points measured from the top left corner of the page, with y growing
        // downwards.
        const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
        pages.back().words.push_back({text, QRectF(from, to)});
    }
    return pages;
}

QImage RasterisePdfPage(const QString& path, int page, int dpi, const QRect& area) {
    // The folder and the picture in it are deleted on return, so the image has to be loaded before
    // that.
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString stem = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    // The same first and last page limits the run to one, and -singlefile keeps the page number
    // out of the file name, so the result is stem plus ".png". Both kinds of smoothing are off,
    // which keeps blended edge colours out of the picture.
    QStringList arguments{QStringLiteral("-png"),
                          QStringLiteral("-r"),
                          QString::number(dpi),
                          QStringLiteral("-f"),
                          number,
                          QStringLiteral("-l"),
                          number,
                          QStringLiteral("-singlefile"),
                          QStringLiteral("-aa"),
                          QStringLiteral("no"),
                          QStringLiteral("-aaVector"),
                          QStringLiteral("no")};
    // The area is in pixels at the chosen dpi, not in points; an empty one leaves the whole page.
    if (!area.isEmpty())
        arguments << QStringLiteral("-x") << QString::number(area.x()) << QStringLiteral("-y")
                  << QString::number(area.y()) << QStringLiteral("-W") << QString::number(area.width())
                  << QStringLiteral("-H") << QString::number(area.height());
    // The output is ignored because a failed run leaves no picture, and the load below then gives
    // a null image.
    Run(QStringLiteral("pdftoppm"), arguments << path << stem);
    // A page at printer resolution is larger than the default limit of the image readers.
    QImageReader::setAllocationLimit(1024);
    QImage image(stem + QStringLiteral(".png"));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
