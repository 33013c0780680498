/*
 * Drives the element lists kept in a working object's variable part, through the three access
 * functions for polylines, dimensions and fills, and checks CopyPar, which carries parameter
 * entries from one object to another. The list lies as all headers first, then all bodies in the
 * same order, while the element count and the bytes in use sit in the object's fixed part. A table
 * of sizes and offsets per kind lets the same helpers build, write and read back elements of each
 * kind. Edits are judged against a plain vector model or exact byte counts, and refusals by the
 * last recorded fatal message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/object_types.h"
#include "testsupport/fatal_recorder.h"

namespace element_list_test {

namespace {

// Goes through memcpy because the fields sit at byte offsets in raw buffers, where a cast pointer
// could break alignment or aliasing rules.
int32_t Word(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Equality compares raw bytes, so the kind and length words inside the header count as much as the
// body.
struct Element {
    std::vector<uint8_t> header, body;
    bool operator==(const Element&) const = default;
};

// A working object of the type, freed at the end of the test.
struct Working {
    explicit Working(int32_t type) { CreateOggettoTipo(o, type); }
    ~Working() { TerminateOggetto(o); }
    OggettoEspanso o{};
};

using Access = void (*)(OggettoEspanso&, int32_t&, void*, void*, int32_t);

// headerSize is the size of one header in the variable part; countOffset and bytesOffset are
// positions in the fixed part. The byte total covers headers and bodies together.
struct ListKind {
    const char* label;
    int32_t type;
    // Access codes used by the tests: 11 reads, 12 appends, 13 inserts before the position, 14
    // replaces, 15 deletes. Positions count from 1.
    Access access;
    int32_t headerSize, countOffset, bytesOffset;
};
const ListKind kPolyline{"polyline", kTipoPolilinea, AccessElemPL, 8, 96, 100};
const ListKind kDimension{"dimension", kTipoQuota, AccessElemQU, 16, 112, 116};
const ListKind kFill{"fill", kTipoRiempimento, AccessElemFI, 8, 104, 108};

// An element whose bytes tell it apart: header kind word, body filled with the seed.
Element Make(const ListKind& kind, int32_t seed) {
    Element e;
    // The first 8 bytes are overwritten below, so just the 16-byte dimension header keeps seed
    // bytes, in its last 8. They show whether the whole header travels with its element.
    e.header.assign(static_cast<size_t>(kind.headerSize), static_cast<uint8_t>(seed));
    int32_t length = 0, first = seed;
    if (kind.type == kTipoPolilinea) {
        static const int32_t kinds[] = {kElementoSegmento, kElementoQSpline, kElementoCSpline, kElementoArco};
        // The seed picks the kind modulo 4: seed 6 gives 6 % 4 = 2, a cubic, with a 72-byte body
        // filled with 0x46. Tests that need segments alone use multiples of 4.
        first = kinds[seed % 4];
        length = DimCorpoElementoPL(first);
    } else if (kind.type == kTipoQuota) {
        length = kDimCorpoElementoQuota;
    } else {
        // Fill bodies vary from 0 to 32 bytes: seed 7 gives 16, and a multiple of 5 gives an empty
        // body, so elements that are a header alone are covered too.
        length = 8 * (seed % 5);
    }
    std::memcpy(e.header.data(), &first, 4);
    std::memcpy(e.header.data() + 4, &length, 4);
    e.body.assign(static_cast<size_t>(length), static_cast<uint8_t>(0x40 + seed));
    return e;
}

Element Get(const ListKind& kind, OggettoEspanso& o, int32_t pos) {
    Element e;
    e.header.assign(static_cast<size_t>(kind.headerSize), 0);
    // Must hold the largest body, the 168 bytes of a dimension, since the real length is known
    // after the read, from the header's second word.
    e.body.assign(200, 0);
    kind.access(o, pos, e.header.data(), e.body.data(), 11);
    e.body.resize(static_cast<size_t>(Word(e.header.data() + 4)));
    return e;
}

// Takes the element and position by value: the access functions receive the position by reference
// and can write the body length into the header, which must not alter the caller's model.
void Put(const ListKind& kind, OggettoEspanso& o, int32_t pos, Element e, int32_t access) {
    kind.access(o, pos, e.header.data(), e.body.data(), access);
}

std::vector<Element> All(const ListKind& kind, OggettoEspanso& o) {
    std::vector<Element> all;
    for (int32_t i = 1; i <= Word(o.fissa + kind.countOffset); ++i)
        all.push_back(Get(kind, o, i));
    return all;
}

// The expected byte total, worked out from the model alone: three segments give 3 * (8 + 24) = 96.
int32_t BytesInUse(const std::vector<Element>& model, const ListKind& kind) {
    int32_t bytes = 0;
    for (const Element& e : model)
        bytes += kind.headerSize + static_cast<int32_t>(e.body.size());
    return bytes;
}

TEST(ElementList, AppendedSegmentsLieAfterAllHeaders) {
    Working w(kTipoPolilinea);
    for (int32_t seed : {4, 8, 12})
        Put(kPolyline, w.o, 0, Make(kPolyline, seed), 12);
    EXPECT_EQ(Word(w.o.fissa + 96), 3);
    EXPECT_EQ(Word(w.o.fissa + 100), 3 * 8 + 3 * 24);
    for (int32_t i = 0; i < 3; ++i) {
        // With three 8-byte headers the bodies start at byte 24 and follow every 24 bytes, so each
        // append has to move the earlier bodies up to make room for its header.
        EXPECT_EQ(Word(w.o.variabile + 8 * i), kElementoSegmento);
        EXPECT_EQ(w.o.variabile[24 + 24 * i], 0x40 + 4 * (i + 1));
    }
}

TEST(ElementList, EditsMatchAModelListForEveryKind) {
    for (const ListKind* kind : {&kPolyline, &kDimension, &kFill}) {
        SCOPED_TRACE(kind->label);
        Working w(kind->type);
        std::vector<Element> model;
        // Restarted with the same seed for each kind, so all three go through the same sequence of
        // operations and a failure can be repeated.
        std::mt19937 random(7);
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t n = static_cast<int32_t>(model.size());
            const int32_t op = static_cast<int32_t>(random() % 4);
            const int32_t pos = n > 0 ? 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(n)) : 1;
            const Element e = Make(*kind, static_cast<int32_t>(random() % 200));
            // An empty list has no position to insert at, replace or delete, so the first step has
            // to append.
            if (op == 0 || n == 0) {
                Put(*kind, w.o, 0, e, 12);
                model.push_back(e);
            } else if (op == 1) {
                Put(*kind, w.o, pos, e, 13);
                model.insert(model.begin() + (pos - 1), e);
            } else if (op == 2) {
                Put(*kind, w.o, pos, e, 14);
                model[static_cast<size_t>(pos - 1)] = e;
            } else if (n > 3) {
                // Deletion needs neither header nor body. It is skipped at three elements or
                // fewer, so the list does not shrink back to empty, and it works on a copy because
                // pos is still needed for the model.
                int32_t p = pos;
                kind->access(w.o, p, nullptr, nullptr, 15);
                model.erase(model.begin() + (pos - 1));
            }
            // Count and byte total are checked after every step, to stop at the first edit that
            // breaks them; the contents are compared once, at the end.
            ASSERT_EQ(Word(w.o.fissa + kind->countOffset), static_cast<int32_t>(model.size()));
            ASSERT_EQ(Word(w.o.fissa + kind->bytesOffset), BytesInUse(model, *kind));
        }
        EXPECT_EQ(All(*kind, w.o), model);
    }
}

TEST(ElementList, DeletingTheLastElementKeepsTheOthersAndShrinksBytesInUse) {
    Working w(kTipoPolilinea);
    std::vector<Element> model;
    for (int32_t seed : {0, 1, 2}) {
        model.push_back(Make(kPolyline, seed));
        Put(kPolyline, w.o, 0, model.back(), 12);
    }
    const int32_t before = Word(w.o.fissa + 100);
    int32_t pos = 3;
    AccessElemPL(w.o, pos, nullptr, nullptr, 15);
    model.pop_back();
    // Seed 2 made the last element a cubic: its 8-byte header and 72-byte body both leave the
    // total.
    EXPECT_EQ(Word(w.o.fissa + 100), before - 8 - 72);
    EXPECT_EQ(All(kPolyline, w.o), model);
    EXPECT_EQ(w.o.variabile[16], 0x40) << "the first body follows the two remaining headers";
}

TEST(ElementList, ReplacingASegmentByACubicGrowsBytesInUseBy48) {
    Working w(kTipoPolilinea);
    for (int32_t seed : {0, 4, 8})
        Put(kPolyline, w.o, 0, Make(kPolyline, seed), 12);
    const int32_t before = Word(w.o.fissa + 100);
    Put(kPolyline, w.o, 2, Make(kPolyline, 2), 14);
    // Segment body 24, cubic body 72: the difference is 48, and the header size does not change.
    EXPECT_EQ(Word(w.o.fissa + 100), before + 48);
    EXPECT_EQ(Get(kPolyline, w.o, 2), Make(kPolyline, 2));
    EXPECT_EQ(Get(kPolyline, w.o, 3), Make(kPolyline, 8));
}

TEST(ElementList, BodyLengthComesFromTheKindForPolylinesAndDimensions) {
    Working polyline(kTipoPolilinea), dimension(kTipoQuota), fill(kTipoRiempimento);
    uint8_t header[16] = {}, body[200] = {};
    const int32_t arc = kElementoArco, wrong = 999;
    std::memcpy(header, &arc, 4);
    std::memcpy(header + 4, &wrong, 4);
    int32_t pos = 0;
    AccessElemPL(polyline.o, pos, header, body, 12);
    // The wrong length 999 is replaced in the caller's own header by the arc's 48. It is set again
    // before the dimension call, which has to correct it to 168.
    EXPECT_EQ(Word(header + 4), 48);
    std::memcpy(header + 4, &wrong, 4);
    AccessElemQU(dimension.o, pos, header, body, 12);
    EXPECT_EQ(Word(header + 4), 168);
    const int32_t twelve = 12;
    std::memcpy(header + 4, &twelve, 4);
    AccessElemFI(fill.o, pos, header, body, 12);
    // A fill has no length fixed by its kind, so the caller's 12 is taken as it stands.
    EXPECT_EQ(Word(fill.o.fissa + 108), 8 + 12);
}

TEST(ElementList, RefusesBadPositionsCodesTypesKindsAndDamagedLists) {
    struct Case {
        const char* expected;
        int32_t type, position, access, kind;
    };
    // The list holds two elements, so position 3 is out of range even for an insertion; adding at
    // the end is done with code 12. The circle cases check that the object's type is refused for
    // reading as well as for writing.
    const Case cases[] = {
        {"AccessElemPL_1", kTipoPolilinea, 3, 13, kElementoSegmento},
        {"AccessElemPL_1", kTipoPolilinea, 0, 14, kElementoSegmento},
        {"AccessElemPL_1", kTipoPolilinea, 3, 11, kElementoSegmento},
        {"AccessElemPL_1", kTipoPolilinea, 3, 15, kElementoSegmento},
        {"AccessElemPL_2", kTipoPolilinea, 1, 16, kElementoSegmento},
        {"SizeEPL", kTipoPolilinea, 1, 13, 203102},
        {"AccessElemPL", kTipoCerchio, 1, 12, kElementoSegmento},
        {"AccessElemPL", kTipoCerchio, 1, 11, kElementoSegmento},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Working w(c.type);
        if (c.type == kTipoPolilinea) {
            Put(kPolyline, w.o, 0, Make(kPolyline, 0), 12);
            Put(kPolyline, w.o, 0, Make(kPolyline, 1), 12);
        }
        // Taken after the setup, so the comparison below proves that a refused call leaves the
        // variable part byte for byte as it was.
        std::vector<uint8_t> before(w.o.variabile, w.o.variabile + w.o.dimVariabile);
        testsupport::FatalErrorRecorder recorder;
        uint8_t header[8] = {}, body[72] = {};
        std::memcpy(header, &c.kind, 4);
        int32_t pos = c.position;
        AccessElemPL(w.o, pos, header, body, c.access);
        EXPECT_EQ(recorder.last(), c.expected);
        EXPECT_EQ(std::vector<uint8_t>(w.o.variabile, w.o.variabile + w.o.dimVariabile), before);
    }

    // A list whose fixed part does not match its headers (a damaged file) is left alone.
    Working w(kTipoPolilinea);
    Put(kPolyline, w.o, 0, Make(kPolyline, 0), 12);
    // A count of 1000 would need 8000 bytes of headers where 32 bytes are in use. Position 1 is
    // within that count, so the refusal comes from the mismatch and not from the position check.
    const int32_t lie = 1000;
    std::memcpy(w.o.fissa + 96, &lie, 4);
    testsupport::FatalErrorRecorder recorder;
    Element e = Make(kPolyline, 1);
    int32_t pos = 1;
    AccessElemPL(w.o, pos, e.header.data(), e.body.data(), 13);
    EXPECT_EQ(recorder.last(), "AccessElemPL");
    EXPECT_EQ(Word(w.o.fissa + 100), 32);
}

TEST(CopyPar, CarriesThePlacementAndShapeEntriesIntoTheNewType) {
    Working circle(kTipoCerchio), arc(kTipoArcoCerchio);
    Reallocate(circle.o.parametri, 7 * kDimParametro);
    circle.o.dimParametri = 7 * kDimParametro;
    circle.o.numParametri = 7;
    // Each entry is three 32-bit values, so 7 entries make 21 numbers, all different to reveal a
    // shifted copy.
    for (int32_t i = 0; i < 21; ++i)
        circle.o.parametri[i] = i + 1;
    CopyPar(arc.o, circle.o);
    ASSERT_EQ(arc.o.numParametri, 9);
    for (int32_t i = 0; i < 21; ++i)
        EXPECT_EQ(arc.o.parametri[i], i + 1);
    // The arc has 9 entries, two more than the circle supplies; those 6 values must be zero.
    for (int32_t i = 21; i < 27; ++i)
        EXPECT_EQ(arc.o.parametri[i], 0);

    // A polyline gets 6 placement entries plus those of its elements.
    Working rectangle(kTipoRettangolo), polyline(kTipoPolilinea);
    rectangle.o.numParametri = 8;
    for (int32_t seed : {0, 1, 2, 3})
        Put(kPolyline, polyline.o, 0, Make(kPolyline, seed), 12);
    CopyPar(polyline.o, rectangle.o);
    // After the 6 placement entries come 3 for the segment, 6 for the quadratic, 9 for the cubic
    // and 6 for the arc: 30 in all. The elements have to be in the list before CopyPar, as the
    // number depends on them.
    EXPECT_EQ(polyline.o.numParametri, 6 + 3 + 6 + 9 + 6);

    testsupport::FatalErrorRecorder recorder;
    Working line(kTipoRetta);
    CopyPar(line.o, circle.o);
    // A line is refused as the target for a circle's entries, and its own entry count stays at
    // zero.
    EXPECT_EQ(recorder.last(), "CopyPar2");
    EXPECT_EQ(line.o.numParametri, 0);
}

} // namespace

} // namespace element_list_test
