/*
 * Compares a device context's image with a stored PNG, or overwrites that PNG when the environment
 * asks for it, and tells the outcome as text.
 */
#include "testsupport/kept_picture.h"

#include <QImage>
#include <QString>
#include <cstdlib>

#include "platform/gdi/raster_dc.h"
#include "testsupport/fatal_recorder.h"

namespace testsupport {

std::string CompareWithKeptPicture(HDC dc, const std::string& relative) {
    const QImage* image = RasterDCImage(dc);
    if (!image) return "not a raster device context";
    // Both pictures get the same format, so their sizes and colours compare directly.
    const QImage drawn = image->convertToFormat(QImage::Format_RGB32);
    const std::string path = TestDataPath(relative);
    if (std::getenv("SUITE_UPDATE_PIXELS"))
        return drawn.save(QString::fromStdString(path), "PNG") ? std::string() : "cannot write " + path;
    // A file that cannot be read gives a null image of size 0x0, reported below as another size.
    const QImage kept = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    if (kept.size() != drawn.size()) return path + ": the kept picture has another size";
    int differ = 0, fx = -1, fy = -1;
    // The postfix increment counts each difference but stores only the first position, row by row.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if ((drawn.pixel(x, y) & 0xFFFFFF) != (kept.pixel(x, y) & 0xFFFFFF) && differ++ == 0) fx = x, fy = y;
    if (differ == 0) return {};
    return path + ": " + std::to_string(differ) + " pixels differ, the first at (" + std::to_string(fx) + ", " +
           std::to_string(fy) + ")";
}

} // namespace testsupport
