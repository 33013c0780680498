// Builders of label and text objects, text styles and stored objects for the tests of label
// borders (geometry) and text extents (renderer).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"

namespace texttest {

template <typename T> void PutAt(uint8_t* at, const T& v) {
    std::memcpy(at, &v, sizeof v);
}
template <typename T> T GetAt(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline MatriceRotazione Identity() {
    return MatriceRotazione{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

// The standard text style at height hc.
inline RecordStileTesto Style(double hc = 1.0) {
    RecordStileTesto s;
    InitStileTesto(s);
    s.hc = hc;
    return s;
}

// A created label placed at origin with frame, its own style (reference 0) unless styleCode > 0.
inline void MakeLabel(OggettoEspanso& o, const std::u16string& text, int8_t anchor, double factor = 1.0,
                      const Vettore3& origin = {0, 0, 0}, const MatriceRotazione& frame = Identity(),
                      const RecordStileTesto& own = Style(), int32_t styleCode = 0) {
    CreateOggettoTipo(o, kTipoScritta);
    PutAt(o.fissa + kOffOrigine, origin);
    PutAt(o.fissa + kOffMatrice, frame);
    PutAt(o.fissa + 96, factor);
    o.fissa[105] = static_cast<uint8_t>(anchor);
    o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(text.size());
    std::memcpy(o.fissa + kOffScrittaTesto, text.data(), 2 * text.size());
    PutAt(o.fissa + 116, styleCode);
    PutAt(o.fissa + 128, own);
}

// A created text object with its lines (characters, then the line table: count, one record size
// of 2 per line, the 16-bit byte lengths).
inline void MakeText(OggettoEspanso& o, const std::vector<std::u16string>& lines, int8_t anchor, double stepX,
                     double stepY, double factor = 1.0, const RecordStileTesto& own = Style()) {
    CreateOggettoTipo(o, kTipoTesto);
    PutAt(o.fissa + kOffMatrice, Identity());
    PutAt(o.fissa + 96, factor);
    PutAt(o.fissa + 104, stepX);
    PutAt(o.fissa + 112, stepY);
    o.fissa[129] = static_cast<uint8_t>(anchor);
    PutAt(o.fissa + 152, own);
    std::vector<uint8_t> data;
    for (const std::u16string& line : lines) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
        data.insert(data.end(), bytes, bytes + 2 * line.size());
    }
    const int32_t characters = static_cast<int32_t>(data.size());
    auto word = [&](int32_t v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), b, b + 4);
    };
    word(static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        word(2);
    for (const std::u16string& line : lines) {
        const int16_t length = static_cast<int16_t>(2 * line.size());
        const auto* b = reinterpret_cast<const uint8_t*>(&length);
        data.insert(data.end(), b, b + 2);
    }
    const int32_t table = static_cast<int32_t>(data.size()) - characters;
    const int32_t size = std::max<int32_t>(64, static_cast<int32_t>(data.size()));
    Reallocate(o.variabile, size);
    o.dimVariabile = size;
    std::memcpy(o.variabile, data.data(), data.size());
    PutAt(o.fissa + 120, characters);
    PutAt(o.fissa + 124, table);
}

// Appends a text style to the module's table and returns its code.
inline int32_t AddTextStyle(RecordModulo& module, const RecordStileTesto& style, const std::u16string& name) {
    uint8_t record[kDimStileMassima] = {};
    std::memcpy(record, &style, sizeof style);
    BoxElementHead entry{};
    DescrittoreNomeStile nameEntry{0, static_cast<int32_t>(2 * name.size())};
    AccessStiEdit(module, *PointerStiliModulo(module, kStileTesto), entry, record, nameEntry,
                  const_cast<char16_t*>(name.data()), 0, kAccessoAggiungi);
    return entry.code;
}

// Stores the object (code = count + 1) at the end of the module's objects and frees it.
inline int32_t Store(RecordModulo& module, OggettoEspanso& o) {
    o.codice = module.oggetti.count + 1;
    DescrittoreOggetto d{};
    uint8_t* block = nullptr;
    Allocate(block, 64);
    ComprimiOggetto(o, d, block);
    BoxElementIns(module.oggetti, module.oggetti.count + 1, &d, block);
    Deallocate(block);
    const int32_t code = o.codice;
    TerminateOggetto(o);
    return code;
}

// Points of a polyline of segments: its origin, then the start of every further element, in
// the module (origin + frame x point).
inline std::vector<Vettore3> SegmentPoints(const OggettoEspanso& polyline) {
    const int32_t n = GetAt<int32_t>(polyline.fissa + 96);
    const Vettore3 o = GetAt<Vettore3>(polyline.fissa + kOffOrigine);
    const MatriceRotazione m = GetAt<MatriceRotazione>(polyline.fissa + kOffMatrice);
    std::vector<Vettore3> points;
    Vettore3 p{0, 0, 0};
    for (int32_t i = 0; i <= n; ++i) {
        points.push_back({o.x + m.m[0] * p.x + m.m[3] * p.y + m.m[6] * p.z,
                          o.y + m.m[1] * p.x + m.m[4] * p.y + m.m[7] * p.z,
                          o.z + m.m[2] * p.x + m.m[5] * p.y + m.m[8] * p.z});
        if (i == n) break;
        double body[3];
        std::memcpy(body, polyline.variabile + 8 * n + 24 * i, sizeof body);
        p = {p.x + body[0], p.y + body[1], p.z + body[2]};
    }
    return points;
}

} // namespace texttest
