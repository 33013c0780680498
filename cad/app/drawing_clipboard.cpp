#include "cad/app/drawing_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* SystemClipboard() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

} // namespace

QString DrawingClipboardMimeType() {
    return QStringLiteral("application/x-torvelimax-drawing");
}

void PublishDrawingClipboard() {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    // The content itself is the file; the data names it for a reader of the same user.
    data->setData(DrawingClipboardMimeType(), QByteArrayLiteral("CADCLIP.GRC"));
    clipboard->setMimeData(data);
}

bool DrawingClipboardAvailable() {
    const QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasFormat(DrawingClipboardMimeType());
}
