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
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

int PdfPageCount(const QString& path) {
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PdfText(const QString& path) {
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
}

QSizeF PdfPageSizePoints(const QString& path) {
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QImage RasterisePdfPage(const QString& path, int page, int dpi, const QRect& area) {
    QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString stem = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                          QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                          QStringLiteral("-singlefile"), QStringLiteral("-aa"), QStringLiteral("no"),
                          QStringLiteral("-aaVector"), QStringLiteral("no")};
    if (!area.isEmpty())
        arguments << QStringLiteral("-x") << QString::number(area.x()) << QStringLiteral("-y")
                  << QString::number(area.y()) << QStringLiteral("-W") << QString::number(area.width())
                  << QStringLiteral("-H") << QString::number(area.height());
    Run(QStringLiteral("pdftoppm"), arguments << path << stem);
    // A page at printer resolution is larger than the default limit of the image readers.
    QImageReader::setAllocationLimit(1024);
    QImage image(stem + QStringLiteral(".png"));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
