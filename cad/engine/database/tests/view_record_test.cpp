/*
 * Exercises a drawing module's view record, a raw byte block, through its coded reads and writes
 * and by looking at fixed byte offsets. The fixture builds a module with default view values, and
 * the tests then change fields, run the projection, window, sample drawing, layer count and step
 * functions, and compare the bytes or numbers that result. Host callbacks come from a services
 * table that is not tied to a module, so the fixture saves it before a test and puts it back
 * afterwards. Callbacks installed by the tests report through globals, which a test must reset
 * before it counts or compares calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "testsupport/fatal_recorder.h"

namespace view_record_test {

namespace {

// Reads through memcpy, so a field may lie at any byte offset without an alignment problem. The
// offset counts from the start of the whole record, so offsets within the stored part must first
// go through Stored().
int32_t IntAt(const uint8_t* record, int32_t at) {
    int32_t v;
    std::memcpy(&v, record + at, 4);
    return v;
}
double RealAt(const uint8_t* record, int32_t at) {
    double v;
    std::memcpy(&v, record + at, 8);
    return v;
}
void PutReal(uint8_t* record, int32_t at, double v) {
    std::memcpy(record + at, &v, 8);
}
// Some constants, such as kGRCCartaX and kGRCBoxVista, are used directly as record offsets, while
// others, such as kGRCOriginX and kGRCMondoX, count from the start of the stored part and need
// this shift. Mixing the two kinds up reads a different field without any error.
int32_t Stored(int32_t offset) {
    return kGRCStoredOffset + offset;
}

// A drawing module whose view record has its defaults, as a newly inserted module has.
class ViewRecord : public ::testing::Test {
  protected:
    // The services are saved here rather than in each test, so a test may call SetServiziVistaGRC
    // freely and needs no cleanup of its own, even when an ASSERT leaves it early.
    void SetUp() override {
        Allocate(module, static_cast<int32_t>(sizeof(RecordModulo)));
        CreateModulo(*module, kModuloDisegno);
        InitGRCModulo(*module);
        saved = GetServiziVistaGRC();
    }
    // The saved services go back first, so that the module is terminated with them in place and
    // not with a test's recording callbacks.
    void TearDown() override {
        SetServiziVistaGRC(saved);
        TerminateModulo(*module);
        Deallocate(module);
    }
    int32_t GetInt(int32_t code) {
        // The odd starting value shows up in a failure when a code writes nothing; starting from 0
        // would hide that for the many fields whose default is 0. Use this only for codes that
        // yield one int32: code 5 writes two and code 6 writes a pointer.
        int32_t v = -12345;
        LoadValueGRC(*module, &v, code);
        return v;
    }
    // For codes that yield a single real. Codes 274 to 277 write three reals and 281 writes four,
    // so they need an array of their own and would overrun this variable.
    double GetReal(int32_t code) {
        double v = -12345;
        LoadValueGRC(*module, &v, code);
        return v;
    }
    RecordModulo* module = nullptr;
    ServiziVistaGRC saved;
};

TEST_F(ViewRecord, DefaultsOfTheIntegerAndColourCodes) {
    struct Case {
        int32_t code;
        int32_t value;
    } cases[] = {
        {101, 0xFFFFFF}, {102, 0xFF0000}, {103, 0},  {104, 0xFF0000}, {105, 0xC0C0C0}, {106, 0xFF00FF},
        {107, 0xFF0000}, {108, 0x606060}, {111, 0},  {112, 0},        {11, 1},         {12, 1},
        {13, 1},         {14, 1},         {15, 1},   {16, 1},         {19, 1},         {51, 1},
        {52, 1},         {53, 1},         {221, 0},  {207, 1},        {204, 1},        {205, 1},
        {206, 1},        {208, 0},        {400, 3},  {401, 101},      {402, 1},        {92, 1},
        {93, 0},         {271, 2},        {272, 11}, {273, 1},        {278, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInt(c.code), c.value) << c.code;
    // Code 400 reads 3 while this copy starts at 6, so the two copies differ in a record with
    // defaults. The first write of 400 makes them equal.
    EXPECT_EQ(IntAt(module->grc, Stored(316)), 6); // the second copy of the count
    EXPECT_EQ(IntAt(module->grc, kGRCScopo), 1);
}

TEST_F(ViewRecord, DefaultsOfTheRealCodes) {
    EXPECT_EQ(GetReal(33), 1.0);
    for (int32_t code : {201, 202, 203, 279, 280})
        EXPECT_EQ(GetReal(code), 1.0) << code;
    double point[3];
    LoadValueGRC(*module, point, 274);
    EXPECT_EQ(point[0], 101.0);
    EXPECT_EQ(point[1], 101.0);
    EXPECT_EQ(point[2], 101.0);
    // The angles are in radians. They feed the default projection, which the lighting point test
    // below works out by hand.
    LoadValueGRC(*module, point, 275);
    EXPECT_EQ(point[0], 1.2);
    EXPECT_EQ(point[1], 0.0);
    EXPECT_EQ(point[2], 2.35);
    // The default direction has three equal parts of 1/sqrt(3), about 0.577, so its length is 1.
    LoadValueGRC(*module, point, 277);
    for (double v : point)
        EXPECT_NEAR(v, 1.0 / std::sqrt(3.0), 1e-15);
    double shading[4];
    LoadValueGRC(*module, shading, 281);
    EXPECT_EQ(shading[0], 0.6);
    EXPECT_EQ(shading[1], 0.8);
    EXPECT_EQ(shading[2], 0.6);
    EXPECT_EQ(shading[3], 1.5);
}

TEST_F(ViewRecord, DefaultsOfTheTypedValuesFramesAndSwitches) {
    const uint8_t* r = module->grc;
    const int32_t ones[] = {368, 376, 384, 392, 408, 416, 432, 440, 448, 456,
                            480, 488, 496, 504, 512, 560, 568, 576, 624, 632};
    for (int32_t at : ones)
        EXPECT_EQ(RealAt(r, Stored(at)), 1.0) << at;
    // The expected literal is pi/2 rounded to ten decimals, about 5e-12 away from the full value,
    // so the tolerance accepts a field that holds either form.
    EXPECT_NEAR(RealAt(r, Stored(464)), 1.5707963268, 1e-10);
    EXPECT_NEAR(RealAt(r, Stored(472)), 1.5707963268, 1e-10);
    EXPECT_EQ(IntAt(r, Stored(524)), 1);
    EXPECT_EQ(IntAt(r, Stored(588)), 1);
    EXPECT_EQ(IntAt(r, Stored(352)), 0);
    EXPECT_EQ(RealAt(r, Stored(400)), 0.0);
    EXPECT_EQ(RealAt(r, kGRCRealeIstanza), 1.0);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A byte comparison is stricter than comparing numbers: a -0.0 in place of a zero would fail
    // here.
    EXPECT_EQ(0, std::memcmp(r + kGRCMatriceIstanza, identity, sizeof identity));
    EXPECT_EQ(RealAt(r, kGRCAttributi + 12), 2.0);
    EXPECT_EQ(RealAt(r, kGRCAttributi + 20), 2.0);
}

// SetDefaultGRC is not a full wipe. It clears the words at 4 to 16 but leaves the first word, the
// origin and the values of codes 251 and 42 alone, so running it on a used record does not bring
// back the state of a new one.
TEST_F(ViewRecord, DefaultsKeepFieldsWithoutADefault) {
    uint8_t* r = module->grc;
    std::memset(r + Stored(0), 0x7E, 24); // reserved word, reserved block, origin x
    SetDefaultGRC(r);
    EXPECT_EQ(IntAt(r, Stored(0)), 0x7E7E7E7E);
    for (int32_t at = 4; at < 20; at += 4)
        EXPECT_EQ(IntAt(r, Stored(at)), 0) << at;
    PutReal(r, Stored(kGRCOriginX), 7.5);
    int32_t snap = 0x5F;
    StoreValueGRC(*module, &snap, 251);
    int32_t grid = 1;
    StoreValueGRC(*module, &grid, 42);
    SetDefaultGRC(r);
    EXPECT_EQ(GetReal(31), 7.5);
    EXPECT_EQ(GetInt(251), 0x5F);
    EXPECT_EQ(GetInt(42), 1);
}

TEST_F(ViewRecord, LightingPointFollowsTheInverseProjection) {
    // Rz(2.35)·Ry(0)·Rx(1.2): its third row is (0, sin 1.2, cos 1.2).
    double light[3];
    // With the default point 274 at (101, 101, 101), the light lies one unit from it along the
    // third row of the rotation. That row is about (0, 0.932, 0.362), which gives roughly (101,
    // 101.932, 101.362). Changing the default angles or the order of the rotations moves this
    // point.
    LoadValueGRC(*module, light, 276);
    EXPECT_NEAR(light[0], 101.0, 1e-12);
    EXPECT_NEAR(light[1], 101.0 + std::sin(1.2), 1e-12);
    EXPECT_NEAR(light[2], 101.0 + std::cos(1.2), 1e-12);
}

// Every read/write code: a write followed by a read gives the value back, whichever sign the
// caller passes.
TEST_F(ViewRecord, EveryReadWriteCodeRoundTrips) {
    // Code 400 cannot be in this list, because its value is clamped to at most 100 and the numbers
    // written here start at 1000.
    const int32_t ints[] = {1,   4,   11,  12,  13,  14,  15,  16,  19,  41,  42,  43,  44,  51,  54,
                            72,  92,  93,  101, 102, 103, 104, 105, 106, 107, 108, 111, 112, 204, 205,
                            206, 207, 208, 221, 251, 252, 253, 254, 255, 272, 278, 301, 401, 402};
    int32_t n = 0;
    for (int32_t code : ints) {
        // Each code gets its own number, so a write that is ignored cannot pass by finding the
        // value of an earlier one. n has already been raised when the sign is chosen: code 1 is
        // written as +1 with 1000, code 4 as -4 with 1001, and so on in turn.
        int32_t v = 1000 + n++;
        StoreValueGRC(*module, &v, (n % 2) ? code : -code);
        EXPECT_EQ(GetInt(code), v) << code;
        int32_t read = 0;
        // In LoadStoreValueGRC the sign gives the direction: a negative code reads into the buffer
        // and a positive code writes from it. StoreValueGRC and LoadValueGRC fix the direction
        // themselves and accept either sign.
        LoadStoreValueGRC(*module, &read, -code);
        EXPECT_EQ(read, v) << code;
    }
    const int32_t reals[] = {31, 32, 33, 201, 202, 203, 279, 280};
    for (int32_t code : reals) {
        // Values such as 31.25 or 280.25 are exact in binary, so the comparison needs no
        // tolerance.
        double v = 0.25 + code;
        LoadStoreValueGRC(*module, &v, code);
        EXPECT_EQ(GetReal(code), v) << code;
    }
    for (int32_t code : {274, 276, 277}) {
        double p[3] = {code + 0.5, -2.0, 3.0};
        StoreValueGRC(*module, p, code);
        double q[3] = {};
        LoadValueGRC(*module, q, code);
        EXPECT_EQ(0, std::memcmp(p, q, sizeof p)) << code;
    }
    double shading[4] = {0.1, 0.2, 0.3, 0.4};
    StoreValueGRC(*module, shading, 281);
    double back[4] = {};
    LoadValueGRC(*module, back, 281);
    EXPECT_EQ(0, std::memcmp(shading, back, sizeof shading));
}

TEST_F(ViewRecord, ColourStoredWithEitherSignIsTheSame) {
    int32_t colour = 0x123456;
    StoreValueGRC(*module, &colour, -101);
    EXPECT_EQ(GetInt(101), 0x123456);
    colour = 0x654321;
    StoreValueGRC(*module, &colour, 101);
    EXPECT_EQ(GetInt(-101), 0x654321);
    EXPECT_EQ(IntAt(module->grc, Stored(88)), 0x654321);
}

TEST_F(ViewRecord, ColoursAndStyleCodesLieInTheStoredPart) {
    struct Case {
        int32_t code;
        int32_t offset;
    } cases[] = {{101, 88},  {102, 92},  {103, 96},  {104, 100}, {106, 104}, {107, 108}, {108, 112},
                 {105, 116}, {111, 136}, {112, 140}, {11, 144},  {12, 148},  {13, 152},  {19, 156},
                 {14, 160},  {15, 164},  {16, 168},  {41, 188},  {44, 200},  {51, 204},  {54, 216},
                 {221, 236}, {207, 240}, {204, 268}, {208, 280}, {251, 284}, {401, 320}, {402, 324},
                 {92, 344},  {93, 348},  {271, 872}, {272, 876}, {273, 880}, {278, 884}, {72, 68}};
    for (const Case& c : cases) {
        // The number carries its code, for example 77101 for code 101, so a value that lands in
        // another code's field is recognised. For 273 this stores 77273, a projection kind with no
        // matrix of its own; the value must still be kept as written.
        int32_t v = 77000 + c.code;
        StoreValueGRC(*module, &v, c.code);
        EXPECT_EQ(IntAt(module->grc, Stored(c.offset)), v) << c.code;
    }
}

TEST_F(ViewRecord, ReadOnlyCodesReadTheirFields) {
    uint8_t* r = module->grc;
    SetDeviceGRC(r, 0x11, 0x22);
    // Code 5 hands back both devices at once, the first and then the second, so the buffer must
    // hold two int32.
    int32_t devices[2] = {};
    LoadValueGRC(*module, devices, 5);
    EXPECT_EQ(devices[0], 0x11);
    EXPECT_EQ(devices[1], 0x22);
    std::memcpy(r + kGRCFinestra, "\x07\0\0\0", 4);
    EXPECT_EQ(GetInt(2), 7);
    std::memcpy(r + kGRCShell8, "\x08\0\0\0", 4);
    EXPECT_EQ(GetInt(8), 8);
    std::memcpy(r + kGRCAttributi, "\x02\0\0\0", 4);
    EXPECT_EQ(GetInt(61), 2);
    // These fields have no write code, so the test fills them by bytes, lowest byte first: 33 22
    // 11 00 is read as 0x112233 on a little-endian machine.
    std::memcpy(r + kGRCColoreForzato, "\x33\x22\x11\0", 4);
    EXPECT_EQ(GetInt(81), 0x112233);
    PutReal(r, Stored(kGRCMondoX), 4.5);
    PutReal(r, Stored(kGRCMondoY), 3.5);
    EXPECT_EQ(GetReal(34), 4.5);
    EXPECT_EQ(GetReal(35), 3.5);
    int32_t erase = 1;
    // Code 302 can be written but not read, so the result is checked in the record itself.
    StoreValueGRC(*module, &erase, 302);
    EXPECT_EQ(IntAt(r, kGRCRenderer302), 1);
}

TEST_F(ViewRecord, MissingFormsAndUnknownCodesAreFatal) {
    testsupport::FatalErrorRecorder fatal;
    const std::vector<uint8_t> before(module->grc, module->grc + kSizeGRC);
    // Eight words give room for the largest value a code can move, which is 32 bytes for the four
    // reals of 281, so a code handled by mistake does not overrun the buffer.
    int32_t v[8] = {};
    for (int32_t code : {2, 3, 5, 6, 7, 8, 34, 35, 61, 81}) // read only
        LoadStoreValueGRC(*module, v, code);
    LoadStoreValueGRC(*module, v, -302); // write only
    // INT32_MIN is the awkward entry: its absolute value does not fit in an int32, so code that
    // simply negates a negative code would overflow on it.
    for (int32_t code : {0, 17, 20, 36, 55, 109, 110, 113, 209, 256, 282, 303, 403, 9999, INT32_MIN})
        LoadStoreValueGRC(*module, v, code);
    StoreValueGRC(*module, v, 9);
    // The 27 reports are ten writes to read-only codes, one read of 302, fifteen unknown codes and
    // the write of 9. The recorder lets the calls return, so the comparison after this can show
    // that none of them changed a byte of the record.
    EXPECT_EQ(fatal.names(), std::vector<std::string>(27, "LoadStoreValueGRC"));
    EXPECT_EQ(0, std::memcmp(before.data(), module->grc, kSizeGRC));
    fatal.clear();
    // Reading code 9 is reported under a different name from writing it, which is why the recorder
    // is cleared and this case is checked apart.
    LoadValueGRC(*module, v, 9);
    EXPECT_EQ(fatal.names(), std::vector<std::string>{"***"});
}

TEST_F(ViewRecord, CountIsClampedAndStoredTwice) {
    struct Case {
        // Values are held to the range 3 to 100: 1 and -7 become 3, 500 becomes 100, and both
        // limits are kept as they are. Both stored copies must get the clamped value, not the one
        // passed in.
        int32_t stored;
        int32_t kept;
    } cases[] = {{1, 3}, {500, 100}, {50, 50}, {-7, 3}, {3, 3}, {100, 100}};
    for (const Case& c : cases) {
        int32_t v = c.stored;
        StoreValueGRC(*module, &v, 400);
        EXPECT_EQ(GetInt(400), c.kept) << c.stored;
        EXPECT_EQ(IntAt(module->grc, Stored(312)), c.kept);
        EXPECT_EQ(IntAt(module->grc, Stored(316)), c.kept);
    }
}

TEST_F(ViewRecord, InputRecordValuesAreZeroWithoutAJob) {
    // The outputs start as -1 and a non-null pointer, so the test passes only if the codes really
    // write zero and null and do not just leave the buffer alone.
    int32_t tip = -1, count = -1;
    void* options = &tip;
    LoadValueGRC(*module, &tip, 3);
    LoadValueGRC(*module, &options, 6);
    LoadValueGRC(*module, &count, 7);
    EXPECT_EQ(tip, 0);
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(count, 0);
    void* input = &tip;
    LoadValueGRC(*module, &input, 10);
    EXPECT_EQ(input, nullptr);
}

TEST_F(ViewRecord, CurrentInputRecordRoundTripsThroughItsSlot) {
    struct FakeInput {
        int32_t tip;
        int32_t items;
        void* list;
    } job{240, 4, &job};
    ServiziVistaGRC services;
    // The record knows nothing of the job's layout. Codes 3, 6 and 7 are answered by this callback
    // from the job held under code 10, and the callback gets the plain positive code.
    services.valoreInput = [](void* input, void* value, int32_t code) {
        const auto* in = static_cast<const FakeInput*>(input);
        if (code == 3) std::memcpy(value, &in->tip, 4);
        if (code == 6) std::memcpy(value, &in->list, sizeof(void*));
        if (code == 7) std::memcpy(value, &in->items, 4);
    };
    SetServiziVistaGRC(services);
    // Code 10 moves a pointer, so the buffer is the address of a pointer variable and not the
    // job's own address.
    void* in = &job;
    StoreValueGRC(*module, &in, 10);
    void* out = nullptr;
    LoadValueGRC(*module, &out, 10);
    EXPECT_EQ(out, &job);
    EXPECT_EQ(GetInt(3), 240);
    EXPECT_EQ(GetInt(7), 4);
    void* list = nullptr;
    LoadValueGRC(*module, &list, 6);
    EXPECT_EQ(list, &job);
    // A byte copy of the record refers to the same job.
    RecordModulo* copy = nullptr;
    Allocate(copy, static_cast<int32_t>(sizeof(RecordModulo)));
    CreateModulo(*copy, kModuloDisegno);
    // The job is a local variable that outlives the copy, and the copy is terminated while the
    // first module still uses it. The record only refers to a job, so neither copying nor
    // terminating may duplicate or free it.
    CopyGRCModulo(*copy, *module);
    out = nullptr;
    LoadValueGRC(*copy, &out, 10);
    EXPECT_EQ(out, &job);
    TerminateModulo(*copy);
    Deallocate(copy);
    in = nullptr;
    // The callback is still installed and would dereference a null input. After the slot is
    // cleared, code 3 must therefore give 0 without reaching the callback.
    StoreValueGRC(*module, &in, 10);
    EXPECT_EQ(GetInt(3), 0);
}

TEST_F(ViewRecord, StyleSwitchWritesInvalidateCachedExtentsWhenNotZero) {
    int32_t code = 0, pos = 0;
    NewCodeBox(module->oggetti, code, pos);
    std::vector<uint8_t> data(64, 0);
    const int32_t tick = 4242;
    std::memcpy(data.data(), &tick, 4);
    uint8_t element[32] = {};
    // The second word is the size of the data, 64 bytes, and must agree with the vector above; the
    // third is the code that NewCodeBox gave out. The tick under test is the first word of the
    // data.
    const int32_t words[4] = {0, 64, code, 200200};
    std::memcpy(element, words, sizeof words);
    BoxElementIns(module->oggetti, pos, element, data.data());
    module->limiti.tick = 99;

    struct Case {
        int32_t code;
        int32_t value;
        bool invalidates;
    } cases[] = {{52, 0, false}, {53, 0, false}, {51, 2, false},
                 {54, 1, false}, {52, 2, true},  {53, 1, true}};
    for (const Case& c : cases) {
        // Both ticks are set again before each case, because an invalidating write leaves them at
        // 0 and the next case could not then tell whether it had cleared them itself.
        std::memcpy(BoxElementData(module->oggetti, 1), &tick, 4);
        module->limiti.tick = 99;
        int32_t v = c.value;
        StoreValueGRC(*module, &v, c.code);
        EXPECT_EQ(IntAt(BoxElementData(module->oggetti, 1), 0), c.invalidates ? 0 : tick) << c.code;
        EXPECT_EQ(module->limiti.tick, c.invalidates ? 0 : 99) << c.code;
    }
}

// The callback captures nothing, so it reports through these globals. They keep their values from
// one test to the next, so the count must be zeroed before use.
RecordModulo* g_zoomed = nullptr;
int32_t g_zooms = 0;

TEST_F(ViewRecord, ViewKindWritesZoomToExtentsAndRecomputeTheProjection) {
    ServiziVistaGRC services;
    services.zoomLimitiModulo = [](RecordModulo& m) {
        g_zoomed = &m;
        ++g_zooms;
    };
    SetServiziVistaGRC(services);
    g_zooms = 0;
    int32_t three = 3;
    // Writes of 271, 273 and 275 each zoom exactly once, while 272 does not zoom at all. The
    // counts run 1 after 271, 2 after kind 4, 3 after kind 1 and 4 after the angles, and stay at 4
    // after 272.
    StoreValueGRC(*module, &three, 271);
    EXPECT_EQ(g_zooms, 1);
    EXPECT_EQ(g_zoomed, module);

    int32_t kind = 4;
    StoreValueGRC(*module, &kind, 273);
    EXPECT_EQ(g_zooms, 2);
    EXPECT_NEAR(RealAt(module->grc, kGRCMatriceProiezione), -0.8660254037844386, 1e-15);

    double angles[3] = {0.0, 0.0, 0.0};
    // Kind 1 is the kind built from the three angles, so it must be selected again before zero
    // angles can be expected to give the identity.
    kind = 1;
    StoreValueGRC(*module, &kind, 273);
    StoreValueGRC(*module, angles, 275);
    EXPECT_EQ(g_zooms, 4);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The elements are compared as numbers, so a -0.0 left by the products of sines and cosines
    // still counts as zero; a byte comparison would reject it.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(RealAt(module->grc, kGRCMatriceProiezione + 8 * i), identity[i]) << i;

    int32_t representation = 21;
    StoreValueGRC(*module, &representation, 272);
    EXPECT_EQ(g_zooms, 4);
}

TEST_F(ViewRecord, ProjectionTimesItsInverseIsTheIdentity) {
    for (int32_t kind = 1; kind <= 4; ++kind) {
        // The kind is put straight into its field, which bypasses what a write of 273 does, so
        // ProiezioneSet has to be called by hand to bring both matrices up to date.
        std::memcpy(module->grc + Stored(880), &kind, 4);
        ProiezioneSet(module->grc);
        double P[9], G[9];
        std::memcpy(P, module->grc + kGRCMatriceProiezione, sizeof P);
        std::memcpy(G, module->grc + kGRCMatriceProiezioneInversa, sizeof G);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k)
                    s += P[3 * k + i] * G[3 * j + k];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << kind << " " << i << j;
            }
    }
    // Kind 2: view x = -c2·X + Y, so row 1 of P is (-c2, 1, 0).
    int32_t two = 2;
    std::memcpy(module->grc + Stored(880), &two, 4);
    ProiezioneSet(module->grc);
    EXPECT_NEAR(RealAt(module->grc, kGRCMatriceProiezione + 0), -0.7071067811865475, 1e-15);
    // Byte 24 is element 3, the first row of the second column, and byte 16 below is element 2,
    // the third row of the first column.
    EXPECT_EQ(RealAt(module->grc, kGRCMatriceProiezione + 24), 1.0);
    EXPECT_EQ(RealAt(module->grc, kGRCMatriceProiezione + 16), 0.5);
}

TEST_F(ViewRecord, UnknownProjectionKindGivesIdentityWithoutFailing) {
    testsupport::FatalErrorRecorder fatal;
    // An unknown kind is tolerated, not reported: both matrices become an exact identity, down to
    // positive zeros, and no fatal error is raised.
    int32_t kind = 7;
    std::memcpy(module->grc + Stored(880), &kind, 4);
    ProiezioneSet(module->grc);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(module->grc + kGRCMatriceProiezione, identity, sizeof identity));
    EXPECT_EQ(0, std::memcmp(module->grc + kGRCMatriceProiezioneInversa, identity, sizeof identity));
    EXPECT_TRUE(fatal.empty());
}

// A window of 0.2 m x 0.1 m of paper.
void GiveWindow(uint8_t* record) {
    // World size is paper size divided by scale, so at a scale of 0.01 this window shows 20 x 10
    // world units.
    PutReal(record, kGRCCartaX, 0.2);
    PutReal(record, kGRCCartaY, 0.1);
}

TEST_F(ViewRecord, SetViewOriginAndScaleRebuildsWindowAndClipBoxes) {
    uint8_t* r = module->grc;
    GiveWindow(r);
    // Operation 11 takes the origin x, the origin y and the scale, and then derives the world
    // size, the diagonal and both boxes from them. These belong together, so a scale written alone
    // would not be enough.
    const double values[3] = {-1.0, -1.0, 0.01};
    SetVistaGRC(r, values, 11);
    EXPECT_EQ(GetReal(31), -1.0);
    EXPECT_EQ(GetReal(32), -1.0);
    EXPECT_EQ(GetReal(33), 0.01);
    EXPECT_NEAR(GetReal(34), 20.0, 1e-12);
    EXPECT_NEAR(GetReal(35), 10.0, 1e-12);
    EXPECT_NEAR(RealAt(r, Stored(kGRCMondoDiagonale)), std::sqrt(500.0), 1e-12);
    // The boxes are the window widened by 1% of its size on each side. The window runs from -1 to
    // 19 and from -1 to 9, and margins of 0.2 and 0.1 give -1.2 to 19.2 and -1.1 to 9.1. Corners
    // run counter-clockwise from the lower left, 24 bytes apart.
    const double expected[4][2] = {{-1.2, -1.1}, {19.2, -1.1}, {19.2, 9.1}, {-1.2, 9.1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(RealAt(r, kGRCBoxVista + 24 * i), expected[i][0], 1e-12) << i;
        EXPECT_NEAR(RealAt(r, kGRCBoxVista + 24 * i + 8), expected[i][1], 1e-12) << i;
    }
    EXPECT_EQ(0, std::memcmp(r + kGRCBoxVista, r + kGRCBoxRidisegno, 96));

    // The scale is held between 1e-9 and 1e9. The lower limit also catches a scale of 0, which
    // would otherwise be a divisor when the world size is worked out.
    const double huge[3] = {0.0, 0.0, 1e12};
    SetVistaGRC(r, huge, 11);
    EXPECT_EQ(GetReal(33), 1e9);
    const double tiny[3] = {0.0, 0.0, 0.0};
    SetVistaGRC(r, tiny, 11);
    EXPECT_EQ(GetReal(33), 1e-9);
}

TEST_F(ViewRecord, FitRectangleCentresItAndIgnoresFlatOnes) {
    uint8_t* r = module->grc;
    GiveWindow(r);
    const double rectangle[4] = {10.0, 4.0, 0.0, 0.0}; // corners in any order
    SetVistaGRC(r, rectangle, 12);
    // At 0.02 the window is 10 x 5 world units around the rectangle's centre (5, 2), so the origin
    // is 5 - 5 = 0 and 2 - 2.5 = -0.5.
    EXPECT_NEAR(GetReal(33), 0.02, 1e-15); // min(0.2 / 10, 0.1 / 4)
    EXPECT_NEAR(GetReal(31), 0.0, 1e-12);
    EXPECT_NEAR(GetReal(32), -0.5, 1e-12); // 4 high inside a 5-high window
    const std::vector<uint8_t> before(r, r + kSizeGRC);
    // The two corners share y = 2, so the height is 0 and no scale could be derived from it. The
    // call must leave the whole record as it was, not only the scale.
    const double flat[4] = {1.0, 2.0, 5.0, 2.0};
    SetVistaGRC(r, flat, 12);
    EXPECT_EQ(0, std::memcmp(before.data(), r, kSizeGRC));
    SetVistaGRC(r, flat, 7); // operations 7, 8 and 9 change nothing
    EXPECT_EQ(0, std::memcmp(before.data(), r, kSizeGRC));
}

TEST_F(ViewRecord, ScaleFactorOfPickedPoints) {
    uint8_t* r = module->grc;
    const double values[3] = {0.0, 0.0, 0.01};
    SetVistaGRC(r, values, 11);
    PutReal(r, kGRCPixelX, 0.0002);
    InitValuePRO(nullptr);
    // Offsets 3 and 4 make a distance of 5 world units, or 0.05 on paper at this scale, which is
    // then divided by 0.03. In the next check the distance is only 0.00001 on paper, less than one
    // pixel, so the pixel size of 0.0002 takes its place.
    EXPECT_NEAR(FattoreScalaPunti(r, 3.0, 4.0), 0.05 / 0.03, 1e-14);
    EXPECT_NEAR(FattoreScalaPunti(r, 0.001, 0.0), 0.0002 / 0.03, 1e-14);
}

TEST_F(ViewRecord, CreateAndTerminateAFreeStandingRecord) {
    uint8_t* record = nullptr;
    CreateGRC(record);
    ASSERT_NE(record, nullptr);
    // A record made on its own must match the module's byte for byte, so creation has to give
    // every byte a fixed value, including bytes between fields.
    EXPECT_EQ(0, std::memcmp(record, module->grc, kSizeGRC));
    SetDeviceGRC(record, 5, 6);
    EXPECT_EQ(IntAt(record, kGRCDcUscita), 5);
    EXPECT_EQ(IntAt(record, kGRCDcSecondo), 6);
    TerminateGRC(record);
    EXPECT_EQ(record, nullptr);
}

TEST_F(ViewRecord, CopyTakesTheWholeRecord) {
    RecordModulo* copy = nullptr;
    Allocate(copy, static_cast<int32_t>(sizeof(RecordModulo)));
    CreateModulo(*copy, kModuloBlocco);
    // The factor 7 is odd, so the pattern repeats only after 256 bytes and a short or shifted copy
    // shows up. Both modules are later terminated with this pattern in their records, so
    // termination must not follow a handle kept there.
    for (int32_t i = 0; i < kSizeGRC; ++i)
        module->grc[i] = static_cast<uint8_t>(i * 7);
    CopyGRCModulo(*copy, *module);
    EXPECT_EQ(0, std::memcmp(copy->grc, module->grc, kSizeGRC));
    TerminateModulo(*copy);
    Deallocate(copy);
}

// ---- the colour sample -----------------------------------------------------------------------

struct Call {
    std::string what;
    int32_t a = 0;
    int32_t b = 0;
    double x = 0;
    double y = 0;
    // For a "mode" entry this is the forced colour found in the record at the moment of the call;
    // for a "cursor" entry it is the cursor's mode.
    int32_t forced = 0;
    RecordStileLinea style{};
};
std::vector<Call> g_calls;

ServiziVistaGRC RecordingServices() {
    ServiziVistaGRC s;
    // The forced colour is read during the call, so the drawing code must put it in the record
    // before it sets the mode; setting it afterwards would record the previous row's colour.
    s.setModeDraw = [](uint8_t* grc, int32_t mode) {
        g_calls.push_back({"mode", mode, 0, 0, 0, IntAt(grc, kGRCColoreForzato)});
    };
    s.stileLinea = [](uint8_t*, const RecordStileLinea& style) {
        Call c{"style"};
        c.style = style;
        g_calls.push_back(c);
    };
    s.createPenLine = [](uint8_t*, uint32_t(&pens)[2]) {
        // Two recognisable pen numbers let the sample test check that the pair made here is the
        // same pair handed to deletePenLine.
        pens[0] = 31;
        pens[1] = 32;
        g_calls.push_back({"pen"});
    };
    s.deletePenLine = [](uint8_t*, uint32_t(&pens)[2]) {
        g_calls.push_back({"unpen", static_cast<int32_t>(pens[0]), static_cast<int32_t>(pens[1])});
    };
    s.drawLine = [](uint8_t*, const double(&seg)[6]) { g_calls.push_back({"line", 0, 0, seg[0], seg[1]}); };
    s.trasMondoPixel = [](uint8_t*, int32_t(&pixel)[2], const double(&world)[3]) {
        // Ten pixels per world unit, truncated, with no flip of the y axis, so the expected pixels
        // can be worked out by hand: y = 7.5 becomes 75.
        pixel[0] = static_cast<int32_t>(world[0] * 10);
        pixel[1] = static_cast<int32_t>(world[1] * 10);
    };
    s.drawCursor = [](uint8_t*, int32_t x, int32_t y, int32_t mode) {
        g_calls.push_back({"cursor", x, y, 0, 0, mode});
    };
    s.drawMarker = [](uint8_t*, int32_t x, int32_t y) { g_calls.push_back({"marker", x, y}); };
    s.disegnaMarkerPunto = [](uint8_t*, const double(&p)[3]) {
        g_calls.push_back({"point", 0, 0, p[0], p[1]});
    };
    return s;
}

TEST_F(ViewRecord, ColourSampleDrawsTenRowsTopToBottom) {
    uint8_t* r = module->grc;
    GiveWindow(r);
    const double values[3] = {0.0, 0.0, 0.01}; // a 20 x 10 world window
    SetVistaGRC(r, values, 11);
    const int32_t colours[][2] = {{111, 0x0000AA}, {112, 0x00BB00}, {108, 0xCC0000}, {105, 0x0D0D0D}};
    for (const auto& c : colours) {
        int32_t v = c[1];
        StoreValueGRC(*module, &v, c[0]);
    }
    SetServiziVistaGRC(RecordingServices());
    g_calls.clear();
    DisegnaCampioneColori(r);

    // Row i lies at y = 10 + 0.5 - i.
    ASSERT_GE(g_calls.size(), 3u);
    // Rows are one unit high in the 10-unit window. Row 1 makes no recorded call, row 2 is the
    // point at y = 8.5, row 3 the cursor at 7.5 and row 4 the marker at 6.5; rows 5 to 10 are
    // lines from 5.5 down to 0.5.
    EXPECT_EQ(g_calls[0].what, "point");
    EXPECT_DOUBLE_EQ(g_calls[0].x, 10.0);
    EXPECT_DOUBLE_EQ(g_calls[0].y, 8.5);
    EXPECT_EQ(g_calls[1].what, "cursor");
    EXPECT_EQ(g_calls[1].a, 100);
    EXPECT_EQ(g_calls[1].b, 75);
    EXPECT_EQ(g_calls[1].forced, 1);
    EXPECT_EQ(g_calls[2].what, "marker");
    EXPECT_EQ(g_calls[2].b, 65);

    const std::vector<Call> lines(g_calls.begin() + 3, g_calls.end());
    ASSERT_EQ(lines.size(), 6u * 5u);
    const int32_t modes[6] = {303, 305, 301, 301, 301, 301};
    // -1 marks the two rows whose forced colour is not checked. The other four must show the
    // values of codes 111, 112, 108 and 105 in that order, all drawn in mode 301.
    const int32_t forced[6] = {-1, -1, 0x0000AA, 0x00BB00, 0xCC0000, 0x0D0D0D};
    for (int row = 0; row < 6; ++row) {
        // Each line row makes five calls in a fixed order: mode, style, pen, line, unpen. The pen
        // must come after the mode and style it is made from, and is deleted before the next row.
        const Call* c = &lines[5 * static_cast<size_t>(row)];
        EXPECT_EQ(c[0].what, "mode");
        EXPECT_EQ(c[0].a, modes[row]);
        if (forced[row] >= 0) {
            EXPECT_EQ(c[0].forced, forced[row]) << row;
        }
        EXPECT_EQ(c[1].what, "style");
        EXPECT_EQ(c[1].style.MD, 8);
        EXPECT_EQ(c[2].what, "pen");
        EXPECT_EQ(c[3].what, "line");
        EXPECT_NEAR(c[3].x, 10.0 - 20.0 / 3, 1e-12);
        EXPECT_NEAR(c[3].y, 10.5 - (row + 5), 1e-12);
        EXPECT_EQ(c[4].what, "unpen");
        EXPECT_EQ(c[4].a, 31);
        EXPECT_EQ(c[4].b, 32);
    }
    // The style record is packed: its reals are read by value.
    const double thick = lines[1].style.sp, thin = lines[6].style.sp;
    EXPECT_EQ(thick, 10.0 / 40);
    EXPECT_EQ(thin, 0.0);
    // Index 16 is the style call of the fourth line row (5 * 3 + 1), the one coloured by code 112.
    // The next row, at index 21, goes back to type 1.
    const RecordStileLinea& dashed = lines[16].style;
    EXPECT_EQ(dashed.TY, 2);
    const double cycle = dashed.lc;
    EXPECT_EQ(cycle, 0.003);
    EXPECT_EQ(dashed.P[0], 100);
    EXPECT_EQ(dashed.P[1], 100);
    EXPECT_EQ(lines[21].style.TY, 1);
}

// A view whose host lacks a service still gets the rest of the sample: only what the missing
// service does is left out (the pixel service takes the cursor and marker rows with it, as they
// are placed by pixel).
TEST_F(ViewRecord, ColourSampleLeavesOutOnlyWhatAMissingServiceDoes) {
    uint8_t* r = module->grc;
    GiveWindow(r);
    const double values[3] = {0.0, 0.0, 0.01};
    SetVistaGRC(r, values, 11);
    const auto drawn = [&](const ServiziVistaGRC& services) {
        SetServiziVistaGRC(services);
        g_calls.clear();
        DisegnaCampioneColori(r);
        std::vector<std::string> what;
        for (const Call& c : g_calls)
            what.push_back(c.what);
        return what;
    };
    // The full run is the reference for the cases below: 3 calls for the point, cursor and marker,
    // then 5 for each of the 6 lines.
    const std::vector<std::string> whole = drawn(RecordingServices());
    ASSERT_EQ(whole.size(), 3u + 6u * 5u);
    struct Case {
        const char* missing;
        void (*remove)(ServiziVistaGRC&);
        std::vector<std::string> leftOut;
    } const cases[] = {
        {"setModeDraw", [](ServiziVistaGRC& s) { s.setModeDraw = nullptr; }, {"mode"}},
        {"stileLinea", [](ServiziVistaGRC& s) { s.stileLinea = nullptr; }, {"style"}},
        {"createPenLine", [](ServiziVistaGRC& s) { s.createPenLine = nullptr; }, {"pen"}},
        {"deletePenLine", [](ServiziVistaGRC& s) { s.deletePenLine = nullptr; }, {"unpen"}},
        {"drawLine", [](ServiziVistaGRC& s) { s.drawLine = nullptr; }, {"line"}},
        {"trasMondoPixel", [](ServiziVistaGRC& s) { s.trasMondoPixel = nullptr; }, {"cursor", "marker"}},
        {"drawCursor", [](ServiziVistaGRC& s) { s.drawCursor = nullptr; }, {"cursor"}},
        {"drawMarker", [](ServiziVistaGRC& s) { s.drawMarker = nullptr; }, {"marker"}},
        {"disegnaMarkerPunto", [](ServiziVistaGRC& s) { s.disegnaMarkerPunto = nullptr; }, {"point"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        ServiziVistaGRC services = RecordingServices();
        c.remove(services);
        std::vector<std::string> expected;
        // Only the tags of the missing service are taken out, and the order of the rest must stay
        // the same. Even without createPenLine, the "unpen" calls are therefore still expected.
        for (const std::string& what : whole)
            if (std::find(c.leftOut.begin(), c.leftOut.end(), what) == c.leftOut.end())
                expected.push_back(what);
        EXPECT_EQ(drawn(services), expected);
    }
    EXPECT_TRUE(drawn(ServiziVistaGRC{}).empty());
}

// ---- the layer table ---------------------------------------------------------------------------

void AddObjectOnLayer(RecordModulo& module, int32_t layer) {
    int32_t code = 0, pos = 0;
    NewCodeBox(module.oggetti, code, pos);
    uint8_t element[32] = {};
    // The fifth word of the element is its layer, the field that the count goes by. The second is
    // the data size and must match the 56 bytes passed with it.
    const int32_t words[5] = {0, 56, code, 200200, layer};
    std::memcpy(element, words, sizeof words);
    const std::vector<uint8_t> data(56, 0);
    BoxElementIns(module.oggetti, pos, element, data.data());
}

TEST(LayerTable, EntryIndexPutsLayerZeroInTheMiddle) {
    // The index is the layer plus 128, so the valid layers -127 to 127 use entries 1 to 255 and
    // entry 0 stays spare.
    EXPECT_EQ(IndiceLayer(-127), 1);
    EXPECT_EQ(IndiceLayer(0), 128);
    EXPECT_EQ(IndiceLayer(127), 255);
    EXPECT_EQ(kLayerTableEntries, 256);
}

TEST_F(ViewRecord, CountObjectsPerLayer) {
    for (VoceLayer& entry : module->layer)
        entry.numOggetti = 9;
    ContaOggettiLayer(*module);
    for (const VoceLayer& entry : module->layer)
        EXPECT_EQ(entry.numOggetti, 0);

    // Layer 128 would map to entry 256, one past the end of the table, and -200 to a negative
    // index, so the count has to skip such objects before it uses the index.
    for (int32_t layer : {-127, 0, 0, 5, 127, 128, -200})
        AddObjectOnLayer(*module, layer);
    ContaOggettiLayer(*module);
    EXPECT_EQ(module->layer[1].numOggetti, 1); // layer -127: the first layer entry
    EXPECT_EQ(module->layer[IndiceLayer(0)].numOggetti, 2);
    EXPECT_EQ(module->layer[IndiceLayer(5)].numOggetti, 1);
    EXPECT_EQ(module->layer[IndiceLayer(127)].numOggetti, 1);
    EXPECT_EQ(module->layer[0].numOggetti, 0); // the spare entry
    int32_t total = 0;
    for (const VoceLayer& entry : module->layer)
        total += entry.numOggetti;
    EXPECT_EQ(total, 5); // layers outside -127..127 are not counted
}

TEST_F(ViewRecord, ModuleOpenedAnewShowsOriginMinusOneAtOneToHundred) {
    RecordDocumento* doc = nullptr;
    Allocate(doc, static_cast<int32_t>(sizeof(RecordDocumento)));
    CreateDocumento(*doc);
    RecordModulo* opened = nullptr;
    int32_t code = 0;
    OpenModulo(*doc, opened, kModuloDisegno, code, u"Vista");
    ASSERT_NE(opened, nullptr);
    // A module opened through a document does not start with the bare record defaults, where the
    // scale is 1.0: opening also sets the origin and a scale of 0.01.
    double v = 0;
    LoadValueGRC(*opened, &v, 31);
    EXPECT_EQ(v, -1.0);
    LoadValueGRC(*opened, &v, 33);
    EXPECT_EQ(v, 0.01);
    EXPECT_EQ(opened->stili[0].voci.count, 20);
    EXPECT_EQ(opened->stili[1].voci.count, 1);
    // Opening it again adds nothing.
    RecordModulo* again = nullptr;
    OpenModulo(*doc, again, kModuloDisegno, code, nullptr);
    EXPECT_EQ(again, opened);
    EXPECT_EQ(opened->stili[0].voci.count, 20);
    TerminateDocumento(*doc);
    Deallocate(doc);
}

} // namespace

namespace {

// The world dialog's steps arrive as three int32 under 277-279: they move the origin, the angles
// or the lighting point and leave the light direction, the 3-D switch and the perspective
// distance (the view values of those codes) as they were.
TEST_F(ViewRecord, WorldDialogStepsMoveTheirTripleAndKeepTheValuesOfTheirCodes) {
    // Origin and light steps are in hundredths of the window's diagonal: with 50, a step of 5
    // moves 5 * 50 / 100 = 2.5 and a step of -3 moves -1.5. Angle steps are whole degrees and do
    // not depend on the diagonal.
    PutReal(module->grc, Stored(kGRCMondoDiagonale), 50.0);
    const std::vector<uint8_t> before(module->grc, module->grc + kSizeGRC);
    double point[3];
    struct Case {
        int32_t code, triple;
        int32_t step[3];
        double moved[3];
    } cases[] = {
        {kPassoOrigine, 274, {0, 5, 0}, {0, 2.5, 0}},
        {kPassoAngoli, 275, {-10, 0, 0}, {-10 * std::numbers::pi / 180, 0, 0}},
        {kPassoLuce, 276, {0, 0, -3}, {0, 0, -1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LoadValueGRC(*module, point, c.triple);
        // The start is read anew for each case, so the expected move is relative to whatever the
        // earlier steps left behind.
        const double start[3] = {point[0], point[1], point[2]};
        PassoVistaGRC(*module, c.step, c.code);
        LoadValueGRC(*module, point, c.triple);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(point[i], start[i] + c.moved[i], 1e-12) << i;
    }
    // A step code and a view value code can be the same number. If the step function passed its
    // code on to StoreValueGRC, it would overwrite these values instead of moving the triple.
    EXPECT_EQ(0, std::memcmp(module->grc + Stored(976), before.data() + Stored(976), 24)) << "direction";
    EXPECT_EQ(GetInt(278), 1);
    EXPECT_EQ(GetReal(279), 1.0);
    // The angles' step recomputed the projection like a write of 275.
    const double angles[3] = {1.2 - 10 * std::numbers::pi / 180, 0, 2.35};
    // Writing the angles that the step should have reached gives a reference matrix. The zero step
    // below recomputes from the stored angles and must reproduce its 72 bytes exactly.
    StoreValueGRC(*module, const_cast<double*>(angles), 275);
    const std::vector<uint8_t> projected(module->grc + kGRCMatriceProiezione,
                                         module->grc + kGRCMatriceProiezione + 72);
    const int32_t none[3] = {0, 0, 0};
    PassoVistaGRC(*module, none, kPassoAngoli);
    EXPECT_EQ(0, std::memcmp(module->grc + kGRCMatriceProiezione, projected.data(), 72));
}

TEST_F(ViewRecord, WorldDialogStepUnderAnotherCodeChangesNothing) {
    const std::vector<uint8_t> before(module->grc, module->grc + kSizeGRC);
    const int32_t step[3] = {10, 10, 10};
    // 280 is a valid code for reading and writing a view value, but it is not a step code, so the
    // step must be ignored and not stored under it.
    PassoVistaGRC(*module, step, 280);
    EXPECT_EQ(0, std::memcmp(module->grc, before.data(), kSizeGRC));
}

} // namespace

} // namespace view_record_test
