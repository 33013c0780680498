#include "cad/views/layer_box.h"

#include <QTimer>

#include "platform/ui/wnd.h"
#include "platform/ui/resource_strings.h"

CLayerBox::CLayerBox(QWidget* parent) : QComboBox(parent) {
    SetDlgCtrlID(this, kLayerBoxId);
    setFocusPolicy(Qt::TabFocus);
    const QString text = platform::LoadResourceString(kLayerBoxId);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    setToolTip(newline >= 0 ? text.mid(newline + 1) : text);
    setStatusTip(newline >= 0 ? text.left(newline) : text);
}

void CLayerBox::hidePopup() {
    QComboBox::hidePopup();
    // The list closes before the clicked line becomes the selection: read it once that is done.
    QTimer::singleShot(0, this, [this] { ReportChoice(); });
}

void CLayerBox::ReportChoice() {
    const int index = currentIndex();
    if (index < 0 || !onLayerChosen) return;
    onLayerChosen(itemData(index).toInt());
}
