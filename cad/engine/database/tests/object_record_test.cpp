/*
 * Checks how drawing objects are created, copied, read and released. The object tests set one up
 * with CreateOggetto or CreateOggettoTipo, which give it five memory blocks, and release it with
 * TerminateOggetto. In between they put values into the fixed block by byte offset, where the
 * function under test has to find them. Unknown types are tried under a FatalErrorRecorder, which
 * gives back the name reported. The last two tests cover the placing of module instances and the
 * attributes gathered over several layer entries.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/vector.h"
#include "testsupport/fatal_recorder.h"

namespace object_record_test {

namespace {

void PutI32(OggettoEspanso& o, int32_t offset, int32_t v) {
    std::memcpy(o.fissa + offset, &v, 4);
}
void PutR8(OggettoEspanso& o, int32_t offset, double v) {
    std::memcpy(o.fissa + offset, &v, 8);
}
bool AllZero(const void* p, int32_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (int32_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

TEST(OggettoEspanso, CreateGivesZeroFilledBlocksOfTheAskedSizes) {
    OggettoEspanso o;
    CreateOggetto(o);
    EXPECT_EQ(o.dimFissa, 128);
    EXPECT_EQ(o.dimVariabile, 64);
    EXPECT_EQ(o.dimLegami, 64);
    EXPECT_EQ(o.dimParametri, 64);
    EXPECT_EQ(o.dimReali, 64);
    EXPECT_EQ(o.tipo, 0);
    EXPECT_EQ(o.numLegami + o.numParametri + o.numReali, 0);
    EXPECT_TRUE(AllZero(o.fissa, 128));
    EXPECT_TRUE(AllZero(o.variabile, 64) && AllZero(o.legami, 64) && AllZero(o.parametri, 64) &&
                AllZero(o.reali, 64));
    TerminateOggetto(o);
    EXPECT_EQ(o.fissa, nullptr);
    EXPECT_EQ(o.reali, nullptr);
}

TEST(OggettoEspanso, CreateByTypeSizesTheFixedPartByType) {
    struct Case {
        int32_t tipo, size;
    };
    // Expected byte sizes of the fixed block, from 136 for kTipoModulo to 3800 for
    // kTipoRiempimento, against the 128 of a plain CreateOggetto.
    const Case cases[] = {
        {kTipoPunto, 152},        {kTipoRetta, 176},       {kTipoQSpline, 200},    {kTipoCSpline, 224},
        {kTipoArcoCerchio, 176},  {kTipoArcoEllisse, 184}, {kTipoRettangolo, 168}, {kTipoCerchio, 160},
        {kTipoEllisse, 168},      {kTipoPoligono, 160},    {kTipoPolilinea, 160},  {kTipoQuota, 756},
        {kTipoRiempimento, 3800}, {kTipoImmagine, 192},    {kTipoScritta, 784},    {kTipoTesto, 296},
        {kTipoModulo, 136},       {kTipoSuperficie, 160},  {kTipoPrisma, 176},     {kTipoCilindro, 168}};
    for (const Case& c : cases) {
        OggettoEspanso o;
        CreateOggettoTipo(o, c.tipo);
        EXPECT_EQ(o.dimFissa, c.size) << c.tipo;
        EXPECT_EQ(o.tipo, c.tipo);
        TerminateOggetto(o);
    }
}

TEST(OggettoEspanso, UnknownTypeIsReportedAndKeepsTheSize) {
    testsupport::FatalErrorRecorder recorder;
    // An arbitrary start value: an unknown type must leave the size as it was, and so the object
    // created below with type 999 keeps the default 128.
    int32_t size = 77;
    SizeStOggetto(size, 200100);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(recorder.last(), "SizeStOggetto");
    OggettoEspanso o;
    CreateOggettoTipo(o, 999);
    EXPECT_EQ(o.dimFissa, 128);
    TerminateOggetto(o);
}

TEST(OggettoEspanso, CopyIsDeepTakesSourceSizesAndClearsTheSpareWord) {
    OggettoEspanso source, target;
    CreateOggettoTipo(source, kTipoRetta);
    CreateOggetto(target);
    source.codice = 5;
    source.layer = -3;
    source.utente = 1;
    // Source and target hold 9 and 4 here, so the 0 expected later shows that this word is neither
    // copied nor kept.
    source.riserva = 9;
    target.riserva = 4;
    PutR8(source, 96, 2.5);
    source.legami[10] = 0x5A;
    CopyOggetto(target, source);
    EXPECT_EQ(target.codice, 5);
    EXPECT_EQ(target.layer, -3);
    EXPECT_EQ(target.tipo, kTipoRetta);
    EXPECT_EQ(target.dimFissa, 176);
    EXPECT_EQ(target.dimLegami, 64);
    EXPECT_EQ(target.legami[10], 0x5A); // the whole block, though the tie count is 0
    EXPECT_EQ(target.utente, 1);
    EXPECT_EQ(target.riserva, 0);
    // Different pointers with equal bytes prove a deep copy; a shared block would reach
    // TerminateOggetto twice below.
    EXPECT_NE(target.fissa, source.fissa);
    EXPECT_EQ(std::memcmp(target.fissa, source.fissa, 176), 0);
    TerminateOggetto(source);
    TerminateOggetto(target);
}

TEST(StiliOggetto, GivesReferencesByKindOrTheirCells) {
    // refs[k] (word k + 1) belongs to style kind 20100 + k; the table gives each reference's
    // offset in the fixed part, 0 where the type has none.
    struct Case {
        int32_t tipo;
        int32_t offsets[7];
    };
    const Case cases[] = {
        {kTipoPunto, {0, 112, 0, 0, 0, 0, 116}},       {kTipoQuota, {0, 0, 0, 0, 124, 0, 0}},
        {kTipoRiempimento, {0, 120, 0, 0, 0, 124, 0}}, {kTipoScritta, {0, 112, 0, 116, 0, 0, 0}},
        {kTipoArcoEllisse, {0, 136, 140, 0, 0, 0, 0}}, {kTipoImmagine, {0, 0, 0, 0, 0, 0, 0}},
        {kTipoModulo, {0, 0, 0, 0, 0, 0, 0}}};
    testsupport::FatalErrorRecorder recorder;
    for (const Case& c : cases) {
        OggettoEspanso o;
        CreateOggettoTipo(o, c.tipo);
        // Starts at 1 because none of the cases has an offset for k = 0. A kTipoPunto object gets
        // 101 at byte 112 and 106 at byte 116, so refs[1] and refs[6] must return these.
        for (int32_t k = 1; k < 7; ++k)
            if (c.offsets[k]) PutI32(o, c.offsets[k], 100 + k);
        intptr_t refs[7];
        StiliOggetto(o, refs, kStiliLeggiValori);
        for (int32_t k = 0; k < 7; ++k)
            EXPECT_EQ(refs[k], c.offsets[k] ? 100 + k : 0) << c.tipo << " word " << k + 1;
        StiliOggetto(o, refs, kStiliLeggiIndirizzi);
        for (int32_t k = 0; k < 7; ++k) {
            const intptr_t cell = c.offsets[k] ? reinterpret_cast<intptr_t>(o.fissa + c.offsets[k]) : 0;
            EXPECT_EQ(refs[k], cell);
        }
        // A mode other than the two reads clears all seven words and, as the empty recorder shows
        // after the loop, reports nothing.
        StiliOggetto(o, refs, 3);
        for (intptr_t w : refs)
            EXPECT_EQ(w, 0);
        TerminateOggetto(o);
    }
    EXPECT_TRUE(recorder.empty());
    OggettoEspanso o;
    CreateOggetto(o);
    o.tipo = 12345;
    intptr_t refs[7];
    StiliOggetto(o, refs, kStiliLeggiValori);
    EXPECT_EQ(recorder.last(), "StiliOggetto");
    TerminateOggetto(o);
}

TEST(ModoOggetto, WritesTheLowByteAtTheTypePlace) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoCSpline);
    // 511 is 0x1FF, so just its low byte, 255, reaches the cell. Operation 2 writes and operation
    // 1 reads back; value is zeroed in between so that the second 255 must come from the object.
    int32_t value = 511;
    ModoOggetto(o, value, 2);
    EXPECT_EQ(o.fissa[168], 255);
    value = 0;
    ModoOggetto(o, value, 1);
    EXPECT_EQ(value, 255);
    testsupport::FatalErrorRecorder recorder;
    o.tipo = 1;
    ModoOggetto(o, value, 1);
    EXPECT_EQ(recorder.last(), "ModoOggetto");
    TerminateOggetto(o);
}

TEST(ModuleInstance, TransformScalesTheFrameColumnsAndMirrorsZ) {
    OggettoEspanso o;
    CreateOggettoTipo(o, kTipoModulo);
    const double origin[3] = {1, 2, 3};
    std::memcpy(o.fissa, origin, sizeof origin);
    // Puts 1.0 at elements 0, 4 and 8 of the nine doubles from byte 24, that is at bytes 24, 56
    // and 88. With this identity frame the matrix shows the scale factors alone.
    for (int32_t i = 0; i < 3; ++i)
        PutR8(o, 24 + 8 * (4 * i), 1.0);
    PutR8(o, 96, 2);
    PutR8(o, 104, 3);
    PutR8(o, 112, 4);
    o.fissa[128] = kModoSpecchiato;
    Vettore3 O{};
    MatriceRotazione M{};
    TrasformazioneOModulo(o.fissa, O, M);
    EXPECT_EQ(O.x, 1);
    EXPECT_EQ(O.z, 3);
    const double expected[9] = {2, 0, 0, 0, 3, 0, 0, 0, -4};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(M.m[i], expected[i]) << i;
    TerminateOggetto(o);
}

TEST(ModuleInstance, AttributesKeepTheFirstColourOnceNoColourIsInherited) {
    int32_t acc[3] = {0, 0, 0};
    // The first entry brings 0x800 and colour 5, and the later colours 6 and 7 do not replace it.
    // The flags are joined, 0x800 | 0 | 1 = 0x801, and acc[0] stands at 3 after three calls.
    const VoceLayer levels[3] = {{0x800, 5, {}, 0}, {0, 6, {}, 0}, {1, 7, {}, 0}};
    for (const VoceLayer& v : levels)
        AccumulaAttributiOModulo(v, acc);
    EXPECT_EQ(acc[0], 3);
    EXPECT_EQ(acc[1], 5);
    EXPECT_EQ(acc[2], 0x801);
}

} // namespace

} // namespace object_record_test
