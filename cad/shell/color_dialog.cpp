/*
 * Converts colours between the packed form and Qt's, and keeps the dialog's custom colours in the
 * profile as decimal triples. Loading and saving share the section, the key names and the order
 * red, green, blue, so a change to one side must be made to the other.
 */
#include "cad/shell/color_dialog.h"

#include <QStringList>

#include "uilib/profile_cache.h"

namespace {

const QString kSection = QStringLiteral("CustomColor");

QString KeyOf(int32_t index) {
    return QStringLiteral("Color%1").arg(index);
}

// The masks keep a large number out of its neighbour's byte: 300 becomes 44.
uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

} // namespace

QColor ColorOfRef(uint32_t colorref) {
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>(colorref >> 8 & 0xFF),
                  static_cast<int>(colorref >> 16 & 0xFF));
}

uint32_t RefOfColor(const QColor& colour) {
    return Rgb(static_cast<uint32_t>(colour.red()), static_cast<uint32_t>(colour.green()),
               static_cast<uint32_t>(colour.blue()));
}

uint32_t CLVColorDialog::LoadCustomColor(int32_t index, uint32_t defaultColour) {
    // The default takes the same path as a stored text: 0x000080FF becomes "255,128,0" and is
    // parsed back.
    const QString fallback = QStringLiteral("%1,%2,%3")
                                 .arg(defaultColour & 0xFF)
                                 .arg(defaultColour >> 8 & 0xFF)
                                 .arg(defaultColour >> 16 & 0xFF);
    const QStringList parts = LVGetProfileString(kSection, KeyOf(index), fallback).split(QLatin1Char(','));
    uint32_t values[3] = {};
    // Like a scan of "%u,%u,%u": stops at the first part that does not start with a number.
    for (int32_t i = 0; i < 3 && i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        qsizetype digits = 0;
        while (digits < part.size() && part[digits].isDigit())
            ++digits;
        if (digits == 0) break;
        values[i] = part.left(digits).toUInt();
        // Text after the digits ends the scan but keeps the number: "12,5x,9" gives 12, 5 and 0.
        if (digits < part.size()) break;
    }
    return Rgb(values[0], values[1], values[2]);
}

void CLVColorDialog::SetCustomColors(const uint32_t (&colours)[16]) {
    for (int32_t i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ColorOfRef(colours[i]));
}

// Cancel does not come through here, so it leaves the profile as it was.
void CLVColorDialog::accept() {
    QColorDialog::accept();
    for (int32_t i = 0; i < 16; ++i) {
        const QColor colour = QColorDialog::customColor(i);
        LVWriteProfileString(kSection, KeyOf(i),
                             QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    }
}
