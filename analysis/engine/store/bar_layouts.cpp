/*
 * Expands bar and tendon fields into rows of doubles and completes partly drawn lists by
 * mirroring. Rows are raw bytes with x and y as the first two doubles, so the same helpers serve
 * vertices, bars and tendons, told apart by row size alone. All work is done in place, in a buffer
 * the caller must have sized for the full count of rows.
 */
#include "analysis/engine/store/bar_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>


namespace {

// Writes the values one after another from double number first (0-based) of the row and leaves its
// other bytes alone; memcpy spares the buffer any alignment requirement.
void PutDoubles(void* rows, int32_t rowSize, int32_t row, int32_t first, std::initializer_list<double> values) {
    auto* out = static_cast<uint8_t*>(rows) + static_cast<size_t>(row) * rowSize + 8 * first;
    for (const double value : values) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    }
}

double GetDouble(const uint8_t* row, int32_t index) {
    double value = 0;
    std::memcpy(&value, row + 8 * index, sizeof value);
    return value;
}

// Row `to` (0-based) becomes row `from` with x and/or y negated; its other values are copied.
void MirrorRow(uint8_t* rows, int32_t rowSize, int32_t from, int32_t to, bool negateX, bool negateY) {
    uint8_t* source = rows + static_cast<size_t>(from) * rowSize;
    uint8_t* target = rows + static_cast<size_t>(to) * rowSize;
    const double x = GetDouble(source, 0);
    const double y = GetDouble(source, 1);
    std::memmove(target, source, static_cast<size_t>(rowSize));
    // This must follow the copy of the row, which would otherwise overwrite the negated values.
    PutDoubles(rows, rowSize, to, 0, {negateX ? -x : x, negateY ? -y : y});
}

// Mirrors rows 1..half onto rows count..count+1-half in reverse order.
void MirrorHalf(uint8_t* rows, int32_t rowSize, int32_t count, bool negateX, bool negateY) {
    // With an odd count the middle row stays as it is: of 5 rows, 0 and 1 go to 4 and 3.
    for (int32_t i = 0; i < count / 2; ++i) MirrorRow(rows, rowSize, i, count - 1 - i, negateX, negateY);
}

void Symmetry(void* block, int32_t rowSize, int32_t count, int32_t mode) {
    auto* rows = static_cast<uint8_t*>(block);
    if (!rows || count <= 0) return;
    switch (mode) {
    case kMirrorAboutX: MirrorHalf(rows, rowSize, count, false, true); break;
    case kMirrorAboutY: MirrorHalf(rows, rowSize, count, true, false); break;
    case kMirrorAboutBoth:
        // The quarter must be completed first, because the second pass copies the whole first
        // half. With 8 rows, 0 and 1 fill 3 and 2, then 0 to 3 fill 7 to 4.
        MirrorHalf(rows, rowSize, count / 2, true, false);
        MirrorHalf(rows, rowSize, count, false, true);
        break;
    default: break;
    }
}

} // namespace

void GeneraArmature(const CampoArm& field, void* bars) {
    const int32_t n = field.NumBarre;
    if (!bars || n <= 0) return;
    const double area = std::numbers::pi * field.Diametro * field.Diametro / 4;
    // The area goes into all n rows, including those whose position is not set below.
    for (int32_t k = 0; k < n; ++k) PutDoubles(bars, 24, k, 2, {area});
    const double xo = field.Xo, yo = field.Yo, dx = field.DX, dy = field.DY;
    switch (field.Tipo) {
    case 1: {
        // n bars have n - 1 gaps; the lower limit of 1 puts a single bar at (xo, yo) instead of
        // dividing by zero.
        const double m = std::max(n - 1, 1);
        for (int32_t k = 0; k < n; ++k) PutDoubles(bars, 24, k, 0, {xo + k * dx / m, yo + k * dy / m});
        break;
    }
    case 2: {
        // Each side starts at a corner and stops one step short of the next, so no corner is
        // doubled. With n = 10, q is 2: rows 0 to 7 are placed and 8 and 9 keep their positions.
        const int32_t q = n / 4;
        const double sx = dx / std::max(q, 1), sy = dy / std::max(q, 1);
        for (int32_t k = 0; k < q; ++k) {
            PutDoubles(bars, 24, k, 0, {xo + dx / 2 - k * sx, yo + dy / 2});
            PutDoubles(bars, 24, q + k, 0, {xo - dx / 2, yo + dy / 2 - k * sy});
            PutDoubles(bars, 24, 2 * q + k, 0, {xo - dx / 2 + k * sx, yo - dy / 2});
            PutDoubles(bars, 24, 3 * q + k, 0, {xo + dx / 2, yo - dy / 2 + k * sy});
        }
        break;
    }
    case 3:
    case 4: {
        const double ry = field.Tipo == 3 ? dx / 2 : dy / 2;
        for (int32_t k = 0; k < n; ++k) {
            // Dividing by n, not n - 1, keeps the last bar off the first: 4 bars stand at 0, 90,
            // 180 and 270 degrees.
            const double phi = 2 * std::numbers::pi * k / n;
            PutDoubles(bars, 24, k, 0, {xo + dx / 2 * std::cos(phi), yo + ry * std::sin(phi)});
        }
        break;
    }
    default: break;
    }
}

void GeneraCavi(const CampoCav& field, void* tendons) {
    const int32_t n = field.NumCavi;
    if (!tendons || n <= 0) return;
    for (int32_t k = 0; k < n; ++k) PutDoubles(tendons, 40, k, 2, {field.Area, field.Alfa, field.Sigma});
    if (field.Tipo != 1) return;
    const double m = std::max(n - 1, 1);
    for (int32_t k = 0; k < n; ++k)
        PutDoubles(tendons, 40, k, 0, {field.Xo + k * field.DX / m, field.Yo + k * field.DY / m});
}

void SimmetriaSezGeo(void* rows, const int32_t& count, const int32_t& mode) {
    Symmetry(rows, 16, count, mode);
}
void SimmetriaArmature(void* rows, const int32_t& count, const int32_t& mode) {
    Symmetry(rows, 24, count, mode);
}
void SimmetriaCavi(void* rows, const int32_t& count, const int32_t& mode) {
    Symmetry(rows, 40, count, mode);
}
