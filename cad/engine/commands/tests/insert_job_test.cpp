/*
 * Drives the InsertObject job routine with scripted events in place of a user and checks what it
 * leaves in the drawing module. Input is written as a list of Passo: Start clears the input record
 * and opens a command, Play turns a step into events, and Follow calls the routine again while it
 * asks for that and copies the undo steps it reports. Stored expands the resulting object for
 * comparison, and applying a copied step with Undo must give the module back byte for byte. Other
 * tests end a command early and compare the module, and in some the back buffer, with their state
 * before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/insert_script.h"
#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/module_file.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/rotation.h"
#include "platform/core/message_box.h"
#include "platform/core/pointer_ids.h"
#include "testsupport/fatal_recorder.h"

namespace insert_job_test {

namespace {

// CountMessage takes the place of a box that would wait for a user: it counts the request and
// answers 1 at once. SetUp puts the count back to zero, so a test reads only its own messages.
int32_t g_messages = 0;
int32_t CountMessage(const platform::MessageBoxRequest&) {
    ++g_messages;
    return 1;
}

constexpr double kPi = std::numbers::pi;

// One input of a scripted stream.
struct Passo {
    enum Kind { Typed, Right, Text, Pick, Module, Picture } kind;
    // A position for Typed and Pick. For Picture only x is used, as the width over the height.
    Vettore3 p{};
    std::u16string text{};
};
Passo T(double x, double y) {
    return {Passo::Typed, {x, y, 0}};
}
Passo Right() {
    return {Passo::Right};
}
Passo Text(std::u16string s) {
    return {Passo::Text, {}, std::move(s)};
}
Passo Pick(double x, double y) {
    return {Passo::Pick, {x, y, 0}};
}
// The module the fixture's block module is (chosen in the module dialog).
Passo Module() {
    return {Passo::Module};
}
// A picture read by the picture dialog, of that width over height.
Passo Picture(double ratio) {
    return {Passo::Picture, {ratio, 0, 0}};
}

// A field of the stored object's fixed part: a real, or a 32-bit integer when integer is set.
struct Campo {
    // A byte offset into the fixed part. The value is a double for both sorts of field; a 32-bit
    // integer fits in it exactly, so casting it back for the comparison loses nothing.
    int32_t offset;
    double value;
    bool integer = false;
};

// The fixture keeps what has to outlive a single call of the routine: the undo copies, the typed
// text and picture bytes that the record points at, and the message handler to be put back.
class InsertJob : public jobtest::JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
        ASSERT_NE(block, nullptr);
        // The pick aperture of the program: 2 mm of paper.
        ValoriPRO().aperturaPick = 0.002;
        g_messages = 0;
        previousHandler = platform::SetMessageBoxHandler(CountMessage);
        // Current styles of the view, written into every new object.
        for (int32_t code = 11; code <= 16; ++code) {
            // Ten times the view code, so 110 to 160: the value of a style reference in a stored
            // object tells which view code it was taken from.
            int32_t value = code * 10;
            StoreValueGRC(*module, &value, code);
        }
    }
    void TearDown() override {
        // A command still open holds work buffers, and the End event lets the routine release
        // them. This has to happen before the base TearDown, while the document and module are
        // still there.
        if (record().auxBuffer) Send(InsertObject, kJobEventEnd, 0);
        for (void* u : undos)
            Deallocate(u);
        JobFixture::TearDown();
        platform::SetMessageBoxHandler(previousHandler);
    }
    // Runs the routine again while it asks (8) and copies every stored undo step (41).
    int32_t Follow(int32_t answer) {
        while (answer == kJobAnswerRunAgain || answer == kJobAnswerModuleChanged) {
            if (answer == kJobAnswerModuleChanged) {
                // The routine hands over the stored undo step as an id in job.param. The first
                // four bytes of the step are its length in bytes, which is enough to copy it
                // whole. The copy belongs to undos, so a test can apply it after the routine has
                // gone on to other steps.
                void* undo = platform::PointerFromId(static_cast<uint32_t>(job.param));
                EXPECT_NE(undo, nullptr);
                EXPECT_EQ(TestUndoVuoto(undo), 0);
                int32_t length = 0;
                std::memcpy(&length, undo, 4);
                void* copy = nullptr;
                Allocate(copy, length);
                std::memcpy(copy, undo, static_cast<size_t>(length));
                undos.push_back(copy);
            }
            // An empty event answers each request, so a step that stores an object and then goes
            // on is driven to the point where it waits for input or has finished.
            answer = Send(InsertObject, 0, 0);
        }
        return answer;
    }
    int32_t Play(const Passo& s) {
        switch (s.kind) {
        case Passo::Typed:
            // A typed point takes two events, the commit and then the confirmation. The
            // coordinates are written again in between, so that the confirmation finds them
            // whatever the first call left in the record. Only the answer to the confirmation is
            // followed.
            record().point = record().modelPoint = s.p;
            Send(InsertObject, kJobEventNumbers, kNumbersCommitted);
            record().point = record().modelPoint = s.p;
            return Follow(Send(InsertObject, kJobEventNumbers, kNumbersConfirmed));
        case Passo::Right:
            return Follow(Send(InsertObject, kJobEventMouse, kMouseRight, 5, 5));
        case Passo::Text:
            // Kept in the fixture because the record holds a pointer to the characters, while the
            // step they came from may be a temporary, as in Play(Text(u"Ab")).
            typed = s.text;
            record().typedText = typed.data();
            record().typedTextLength = static_cast<int32_t>(typed.size());
            return Follow(Send(InsertObject, kJobEventText, 0));
        case Passo::Pick: {
            int32_t x, y;
            // A pick goes through the mouse: the drawing position becomes a pixel, the pointer
            // moves there and then clicks. The curve to be picked therefore has to be drawn in the
            // view, which is what RunDrawable is for.
            PixelOf(s.p.x, s.p.y, x, y);
            Send(InsertObject, kJobEventMouse, kMouseMove, x, y);
            return Follow(Send(InsertObject, kJobEventMouse, kMouseLeft, x, y));
        }
        case Passo::Module:
            return Follow(Send(InsertObject, kJobEventDialogAnswer, block->tipo, 0, 0, block->codice));
        case Passo::Picture:
            // The dialog's result is put into the record before the answer is sent. An answer sent
            // with these fields still at zero means that no picture was read.
            record().pictureData = picture.data();
            record().pictureBytes = static_cast<int32_t>(picture.size());
            record().pictureRatio = s.p.x;
            return Follow(Send(InsertObject, kJobEventDialogAnswer, 0));
        default:
            return 0;
        }
    }
    int32_t Start(int32_t command, int32_t sub) {
        // Each command starts from a record of zero bytes. The command before it must have ended
        // by then, as the pointers to its buffers are wiped with the rest.
        bytes.assign(sizeof(RecordInput), 0);
        return Follow(Send(InsertObject, kJobEventStart, command, 0, 0, sub));
    }
    int32_t Run(int32_t command, int32_t sub, const std::vector<Passo>& steps) {
        int32_t answer = Start(command, sub);
        for (const Passo& s : steps)
            answer = Play(s);
        return answer;
    }
    // The same with the module's first colour and line styles current, so that the curve it
    // stores can be drawn, and so picked; the view's test styles come back afterwards.
    int32_t RunDrawable(int32_t command, int32_t sub, const std::vector<Passo>& steps) {
        int32_t first = 1;
        StoreValueGRC(*module, &first, 11);
        StoreValueGRC(*module, &first, 12);
        const int32_t answer = Run(command, sub, steps);
        for (int32_t code : {11, 12}) {
            int32_t test = code * 10;
            StoreValueGRC(*module, &test, code);
        }
        return answer;
    }
    std::vector<uint8_t> ModuleBytes() {
        // The module in the form in which it is written to disk. Comparing two such images covers
        // everything that is saved, so a test need not know which parts a command might touch.
        filetest::TempFile file;
        WriteModulo(file.handle(), *module);
        return file.Bytes();
    }
    // The object at a position (the last one by default).
    OggettoEspanso Stored(int32_t position = 0) {
        OggettoEspanso o{};
        CreateOggetto(o);
        // Positions count from 1, which leaves 0 free to mean the last object, whose position is
        // the count. The caller has to end the returned object with TerminateOggetto.
        EspandiOggettoModulo(*module, position ? position : module->oggetti.count, o);
        return o;
    }
    void Undo(void* record) {
        void* inverse = nullptr;
        Allocate(inverse, 12);
        // The inverse step is dropped here, so what is undone through this helper cannot be
        // redone.
        UndoRedo(document, *module, record, inverse);
        Deallocate(inverse);
    }
    // The origin and frame of a fixed part.
    static void Frame(const OggettoEspanso& o, Vettore3& origin, MatriceRotazione& M) {
        RiferimentoFissa(o.fissa, origin, M);
    }

    // Owned copies, oldest first. A test that empties the list frees them before, and TearDown
    // frees what is left.
    std::vector<void*> undos;
    std::u16string typed;
    // A picture's data as the dialog hands them over: the kind word, then the file.
    std::vector<uint8_t> picture = {2, 0, 0, 0, 'B', 'M', 1, 2, 3};
    RecordModulo* block = nullptr;
    platform::MessageBoxHandler previousHandler = nullptr;
};

// Angles are in radians and positive anticlockwise: Turned(kPi / 2) has its x axis, m[0..2], along
// (0, 1, 0).
MatriceRotazione Turned(double angle) {
    MatriceRotazione M{};
    MatRotazLA(M, angle, 1); // about the normal of working plane 1
    return M;
}

// One row of the table: the command with its input, then what the stored object must hold. The
// origin and frame are in world coordinates, while lengths, angles and points are measured in the
// object's own frame.
struct Caso {
    const char* name;
    int32_t command, sub;
    std::vector<Passo> steps;
    int32_t type;
    Vettore3 origin;
    MatriceRotazione frame;
    std::vector<Campo> fields;
    std::vector<int32_t> styleOffsets;               // colour and line / text / point style references
    std::vector<std::pair<double, double>> points{}; // the element list of a dimension
};

// The points of a dimension's element list.
std::vector<std::pair<double, double>> PuntiQuota(const OggettoEspanso& o) {
    std::vector<std::pair<double, double>> out;
    // Elements count from 1, and the first two doubles of a body are what is compared. If an
    // element cannot be reached the loop stops, and the shorter list fails the caller's check of
    // the size.
    const int32_t n = NumeroElementiLista(o);
    for (int32_t k = 1; k <= n; ++k) {
        uint8_t *head = nullptr, *body = nullptr;
        if (!ElementoLista(o, k, head, body)) break;
        double xy[2];
        std::memcpy(xy, body, sizeof xy);
        out.emplace_back(xy[0], xy[1]);
    }
    return out;
}

// Each row is run, must report exactly one undo step, has its object compared and is then undone.
// The undo is part of the check, and it also gives the next row the same module to start from.
TEST_F(InsertJob, EachKindAndVariantStoresTheObjectItsStepsDescribe) {
    const MatriceRotazione I = Turned(0);
    // The point (r2, r2) lies 2 from the centre at 45 degrees, so the cylinder's row expects
    // radius 2 and a frame turned by kPi / 4.
    const double r2 = std::sqrt(2.0);
    // The line from (1, 1) to (4, 5) keeps the vector (3, 4). The rectangle drawn from (4, 3) back
    // to (1, 1) keeps its first corner as origin and turns by half a circle, so its sides 3 and 2
    // stay positive. The circumscribed triangle, whose side is 1 from the centre, has its vertices
    // at 1 / cos(60 degrees) = 2. In the coordinate dimension the x axis runs along (0, 1), so (2,
    // 3) becomes (3, -2). The angular dimension keeps distance and angle: (0, 1) becomes (1, kPi /
    // 2).
    const std::vector<Caso> cases = {
        {"point", 200200, 0, {T(1, 2)}, kTipoPunto, {1, 2, 0}, I, {{96, 1.0}}, {112, 116}},
        {"line",
         201100,
         0,
         {T(1, 1), T(4, 5), Right()},
         kTipoRetta,
         {1, 1, 0},
         I,
         {{96, 3}, {104, 4}, {112, 0}},
         {128, 132}},
        {"quadratic spline",
         201200,
         201210,
         {T(0, 0), T(4, 0), T(2, 3)},
         kTipoQSpline,
         {0, 0, 0},
         I,
         {{96, 2}, {104, 3}, {120, 4}, {128, 0}},
         {152, 156}},
        {"cubic spline",
         201200,
         201220,
         {T(0, 0), T(3, 0), T(1, 1), T(4, 1)},
         kTipoCSpline,
         {0, 0, 0},
         I,
         {{96, 1}, {104, 1}, {120, 2}, {128, -1}, {144, 3}},
         {176, 180}},
        {"arc by centre",
         201300,
         201301,
         {T(0, 0), T(2, 0), T(0, 2)},
         kTipoArcoCerchio,
         {0, 0, 0},
         I,
         {{96, 2}, {104, 0}, {112, kPi / 2}},
         {128, 132}},
        {"arc through three points",
         201300,
         201302,
         {T(1, 0), T(-1, 0), T(0, 1)},
         kTipoArcoCerchio,
         {0, 0, 0},
         I,
         {{96, 1}, {104, 0}, {112, kPi}},
         {128, 132}},
        {"ellipse arc by centre",
         201400,
         201401,
         {T(0, 0), T(3, 0), T(0, 2), T(1, 1), T(-1, 1)},
         kTipoArcoEllisse,
         {0, 0, 0},
         I,
         {{96, 3}, {104, 2}, {112, kPi / 4}, {120, kPi / 2}},
         {136, 140}},
        {"ellipse arc by axis ends",
         201400,
         201402,
         {T(-3, 0), T(3, 0), T(0, 2), T(1, 1), T(-1, 1)},
         kTipoArcoEllisse,
         {0, 0, 0},
         I,
         {{96, 3}, {104, 2}, {112, kPi / 4}, {120, kPi / 2}},
         {136, 140}},
        {"rectangle",
         202100,
         0,
         {T(1, 1), T(4, 3)},
         kTipoRettangolo,
         {1, 1, 0},
         I,
         {{96, 3}, {104, 2}},
         {120, 124}},
        {"rectangle backwards",
         202100,
         0,
         {T(4, 3), T(1, 1)},
         kTipoRettangolo,
         {4, 3, 0},
         Turned(kPi),
         {{96, 3}, {104, 2}},
         {120, 124}},
        {"circle by centre",
         202200,
         202201,
         {T(1, 1), T(1, 3)},
         kTipoCerchio,
         {1, 1, 0},
         Turned(kPi / 2),
         {{96, 2}},
         {112, 116}},
        {"circle by diameter",
         202200,
         202202,
         {T(0, 0), T(4, 0)},
         kTipoCerchio,
         {2, 0, 0},
         I,
         {{96, 2}},
         {112, 116}},
        {"circle through three points",
         202200,
         202203,
         {T(1, 0), T(-1, 0), T(0, 1)},
         kTipoCerchio,
         {0, 0, 0},
         I,
         {{96, 1}},
         {112, 116}},
        {"ellipse by centre",
         202300,
         202301,
         {T(0, 0), T(3, 0), T(0, 2)},
         kTipoEllisse,
         {0, 0, 0},
         I,
         {{96, 3}, {104, 2}},
         {120, 124}},
        {"ellipse by axis",
         202300,
         202302,
         {T(-3, 0), T(3, 0), T(0, 2)},
         kTipoEllisse,
         {0, 0, 0},
         I,
         {{96, 3}, {104, 2}},
         {120, 124}},
        {"inscribed polygon",
         202400,
         202401,
         {T(0, 0), T(0, 2)},
         kTipoPoligono,
         {0, 0, 0},
         Turned(kPi / 2),
         {{96, 2}, {104, 3, true}},
         {112, 116}},
        {"circumscribed polygon",
         202400,
         202402,
         {T(0, 0), T(1, 0)},
         kTipoPoligono,
         {0, 0, 0},
         Turned(-kPi / 3),
         {{96, 2}, {104, 3, true}},
         {112, 116}},
        {"module instance",
         207000,
         0,
         {},
         kTipoModulo,
         {2, 3, 0},
         I,
         {{96, 1}, {104, 1}, {112, 1}, {kOffModuloTipo, kModuloBlocco, true}},
         {}},
        {"prism",
         303200,
         0,
         {T(0, 0), T(2, 1), T(0, 5)},
         kTipoPrisma,
         {0, 0, 0},
         I,
         {{96, 2}, {104, 1}, {112, 5}},
         {128, 132}},
        {"cylinder",
         303300,
         0,
         {T(0, 0), T(r2, r2), T(0, 3)},
         kTipoCilindro,
         {0, 0, 0},
         Turned(kPi / 4),
         {{96, 2}, {104, 3}},
         {120, 124}},
        {"linear dimension",
         204100,
         204110,
         {T(0, 0), T(1, 0), T(0, 1), T(2, 1), Right()},
         kTipoQuota,
         {0, 0, 0},
         I,
         {{96, 1}, {104, 1}},
         {},
         {{0, 1}, {2, 1}}},
        {"angular dimension",
         204100,
         204120,
         {T(0, 0), T(1, 0), T(0, 1), T(-1, 0), Right()},
         kTipoQuota,
         {0, 0, 0},
         I,
         {},
         {},
         {{1, kPi / 2}, {1, kPi}}},
        {"coordinate dimension, frame turned towards its direction",
         204100,
         204130,
         {T(0, 0), T(0, 1), T(2, 3), T(1, 1), Right()},
         kTipoQuota,
         {0, 0, 0},
         Turned(kPi / 2),
         {{96, 1}},
         {},
         {{3, -2}, {1, -1}}},
        {"radius dimension",
         204100,
         204140,
         {T(0, 0), T(2, 0), T(3, 0), T(4, 1)},
         kTipoQuota,
         {0, 0, 0},
         I,
         {{96, 2}},
         {},
         {{3, 0}, {4, 1}}},
        {"leader",
         204100,
         204160,
         {Text(u"Nota"), T(0, 0), T(1, 0), T(1, 1), T(3, 1), Right()},
         kTipoQuota,
         {0, 0, 0},
         I,
         {},
         {},
         {{1, 1}, {3, 1}}},
        {"solid fill",
         205100,
         205110,
         {Pick(0.01, 0.025), Right(), T(0.02, 0.02)},
         kTipoRiempimento,
         {0.02, 0.02, 0},
         I,
         {{kOffRiempimentoNumBordi, 1, true}, {124, -1, true}},
         {}},
        {"hatch turned by its direction point",
         205100,
         205120,
         {Pick(0.01, 0.025), Right(), T(0, 0), T(0, 1)},
         kTipoRiempimento,
         {0, 0, 0},
         Turned(kPi / 2),
         {{kOffRiempimentoNumBordi, 1, true}},
         {}},
        {"module fill",
         205100,
         205130,
         {Pick(0.01, 0.025), Right(), Module(), T(0, 0), T(1, 0)},
         kTipoRiempimento,
         {0, 0, 0},
         I,
         {{kOffRiempimentoModulo, kModuloBlocco, true}, {120, -1, true}, {124, -1, true}},
         {}},
        {"picture",
         205600,
         0,
         {Picture(2.0), T(1, 1), T(5, 3)},
         kTipoImmagine,
         {1, 1, 0},
         I,
         {{96, 4}, {104, 2}, {176, 2}, {184, 9, true}},
         {}},
        {"picture, second corner below and left",
         205600,
         0,
         {Picture(0.5), T(5, 3), T(1, 1)},
         kTipoImmagine,
         {1, 1, 0},
         I,
         {{96, 4}, {104, 2}, {176, 0.5}, {184, 9, true}},
         {}},
        {"text of several lines from the dialog",
         206100,
         206121,
         {Text(u"Uno\nDue"), T(1, 1), T(3, 1)},
         kTipoTesto,
         {1, 1, 0},
         I,
         {{96, 1}, {120, 12, true}, {124, 20, true}},
         {}},
        {"text of several lines typed in the view",
         206100,
         206122,
         {T(1, 1), T(1, 3), Text(u"A\nBC"), Right()},
         kTipoTesto,
         {1, 1, 0},
         Turned(kPi / 2),
         {{120, 6, true}, {124, 20, true}},
         {}},
        {"surface swept from a line",
         302100,
         0,
         {Pick(0.075, 0.01)},
         kTipoSuperficie,
         {0, 0, 0},
         I,
         {{kOffSuperficieNumVertici, 14, true}},
         {}},
    };
    // A rectangle and a line to pick as the boundary of the fills and the profile of the surfaces.
    RunDrawable(202100, 0, {T(0.01, 0.01), T(0.05, 0.04)});
    RunDrawable(201100, 0, {T(0.06, 0.01), T(0.09, 0.01), Right()});
    // The undo copies of the setup are dropped, but the two curves stay for the whole table. Its
    // picks hit them: (0.01, 0.025) is halfway up the rectangle's left side and (0.075, 0.01) is
    // the middle of the line.
    for (void* u : undos)
        Deallocate(u);
    undos.clear();
    for (const Caso& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = ModuleBytes();
        // Copies from earlier rows stay in the list, so a row is judged by the list growing by
        // one.
        const size_t undosBefore = undos.size();
        std::vector<Passo> steps = c.steps;
        int32_t answer = Start(c.command, c.sub);
        // An instance needs its module before its position. The dialog's answer is sent here with
        // the block's type and code, and the point (2, 3) then places the instance, which is why
        // this row has no steps in the table.
        if (c.command == 207000) {
            job.subCommand = block->codice;
            EXPECT_EQ(record().inputKind, kInputModule);
            answer = Follow(Send(InsertObject, kJobEventDialogAnswer, kModuloBlocco, 0, 0, block->codice));
            steps = {T(2, 3)};
        }
        for (const Passo& s : steps)
            answer = Play(s);
        EXPECT_EQ(answer, kJobAnswerFinished);
        // Fatal, because the undo at the end of the row takes undos.back() and would otherwise
        // apply the step of another row.
        ASSERT_EQ(undos.size(), undosBefore + 1) << "one undo step per insertion";
        OggettoEspanso o = Stored();
        EXPECT_EQ(o.tipo, c.type);
        Vettore3 origin;
        MatriceRotazione M;
        Frame(o, origin, M);
        EXPECT_NEAR(origin.x, c.origin.x, 1e-9);
        EXPECT_NEAR(origin.y, c.origin.y, 1e-9);
        EXPECT_NEAR(origin.z, c.origin.z, 1e-9);
        for (int32_t k = 0; k < 9; ++k)
            EXPECT_NEAR(M.m[k], c.frame.m[k], 1e-9) << "frame " << k;
        std::vector<int32_t> checked;
        for (const Campo& f : c.fields) {
            checked.push_back(f.offset);
            if (f.integer)
                EXPECT_EQ(InteroFissa(o.fissa, f.offset), static_cast<int32_t>(f.value)) << f.offset;
            else
                EXPECT_NEAR(RealeFissa(o.fissa, f.offset), f.value, 1e-9) << f.offset;
        }
        // The colour comes from view code 11, the other styles from their own codes, unless the
        // kind has a value of its own there.
        const LayoutOggetto* layout = LayoutTipoOggetto(c.type);
        // A negative offset means that the type has no reference of that sort. The rest are
        // expected to hold ten times the view code 11 + k: for the text style, k = 2, that is 130.
        for (int32_t k = 0; k < 6; ++k) {
            if (layout->riferimento[k] >= 0 &&
                std::find(checked.begin(), checked.end(), layout->riferimento[k]) == checked.end()) {
                EXPECT_EQ(InteroFissa(o.fissa, layout->riferimento[k]), (11 + k) * 10) << "style " << k;
            }
        }
        if (!c.points.empty()) {
            const auto points = PuntiQuota(o);
            ASSERT_EQ(points.size(), c.points.size());
            for (size_t k = 0; k < points.size(); ++k) {
                EXPECT_NEAR(points[k].first, c.points[k].first, 1e-9) << "element " << k + 1;
                EXPECT_NEAR(points[k].second, c.points[k].second, 1e-9) << "element " << k + 1;
            }
        }
        TerminateOggetto(o);
        Undo(undos.back());
        EXPECT_EQ(ModuleBytes(), before) << "undo gives the module back";
    }
}

TEST_F(InsertJob, AHexagonBySideHasItsCentreLeftOfTheSide) {
    // View code 400 holds the number of sides of a new polygon. It is set to six here; the
    // polygons of the table above come out with three.
    int32_t sides = 6;
    StoreValueGRC(*module, &sides, 400);
    EXPECT_EQ(Run(202400, 202403, {T(0, 0), T(1, 0)}), kJobAnswerFinished);
    OggettoEspanso o = Stored();
    Vettore3 origin;
    MatriceRotazione M;
    Frame(o, origin, M);
    // A hexagon's radius equals its side, 1 here, and its centre lies sqrt(3) / 2 away from the
    // middle of the side, (0.5, 0). The side runs along x, so left of it means a positive y.
    EXPECT_NEAR(origin.x, 0.5, 1e-9);
    EXPECT_NEAR(origin.y, std::sqrt(3.0) / 2, 1e-9);
    EXPECT_NEAR(RealeFissa(o.fissa, 96), 1.0, 1e-9);
    EXPECT_EQ(InteroFissa(o.fissa, kOffPoligonoLati), 6);
    // The frame points from the centre to the first end of the side. From (0.5, 0.866) the point
    // (0, 0) lies in the direction (-0.5, -0.866), which is -120 degrees, or -kPi / 2 - kPi / 6.
    const MatriceRotazione expected = Turned(-kPi / 2 - kPi / 6);
    for (int32_t k = 0; k < 9; ++k)
        EXPECT_NEAR(M.m[k], expected.m[k], 1e-9) << k;
    TerminateOggetto(o);
}

TEST_F(InsertJob, ALineGoesOnFromTheStoredEndUntilTheRightButton) {
    // The second point has already stored the line from (0, 0) to (1, 0), and its end is the one
    // point left in the record, as the start of the next line. The point (1, 2) alone then makes a
    // second line with the vector (0, 2), and the right button adds no third.
    Run(201100, 0, {T(0, 0), T(1, 0)});
    EXPECT_EQ(record().promptId, 11582) << "only the second end is asked";
    EXPECT_EQ(record().pointCount, 1);
    EXPECT_EQ(Play(T(1, 2)), kJobAnswerGoOn);
    EXPECT_EQ(Play(Right()), kJobAnswerFinished);
    ASSERT_EQ(module->oggetti.count, 2);
    // Each line is a step of its own, so the last one can be undone without losing the one before.
    ASSERT_EQ(undos.size(), 2u);
    OggettoEspanso second = Stored(2);
    Vettore3 origin;
    MatriceRotazione M;
    Frame(second, origin, M);
    EXPECT_NEAR(origin.x, 1, 1e-12);
    EXPECT_NEAR(RealeFissa(second.fissa, 104), 2, 1e-12);
    OggettoEspanso first = Stored(1);
    EXPECT_NE(second.codice, first.codice);
    TerminateOggetto(first);
    TerminateOggetto(second);
}

TEST_F(InsertJob, APolylineStoresItsCommittedElementsWhenEnded) {
    // What an element must hold: its kind, and the doubles of its body, three for each point.
    struct Elemento {
        int32_t kind;
        std::vector<double> body;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::vector<Passo>>> segments; // kind, then its points
        bool escape;
        std::vector<Elemento> expected;
    };
    // Points are relative to the start of their element: (2, 0) to (2, 3) gives (0, 3, 0). With
    // kind 203102 only the distance to the point counts: the 5 from (1, 0) to (1, 5) is laid along
    // the segment before it and gives (5, 0, 0). Arc and quadratic elements are typed as start,
    // end and a third point, but are stored with the third point ahead of the end.
    const Case cases[] = {
        {"two segments and Esc",
         {{203101, {T(0, 0), T(2, 0), T(2, 3)}}},
         true,
         {{kElementoSegmento, {2, 0, 0}}, {kElementoSegmento, {0, 3, 0}}}},
        {"right button drops the element following the pointer",
         {{203101, {T(0, 0), T(1, 0)}}, {203102, {T(1, 5)}}},
         false,
         {{kElementoSegmento, {1, 0, 0}}, {kElementoSegmento, {5, 0, 0}}}},
        {"arc element",
         {{203201, {T(0, 0), T(2, 0), T(1, 1)}}},
         false,
         {{kElementoArco, {1, 1, 0, 2, 0, 0}}}},
        {"quadratic element",
         {{203103, {T(0, 0), T(2, 0), T(1, 2)}}},
         false,
         {{kElementoQSpline, {1, 2, 0, 2, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = ModuleBytes();
        Start(203100, c.segments.front().first);
        for (size_t s = 0; s < c.segments.size(); ++s) {
            // The first kind is chosen by the start of the command, a later one by a segment event
            // while the polyline is open. Its element goes on from the last point, so its own list
            // of points has no start.
            if (s > 0) Send(InsertObject, kJobEventSegment, c.segments[s].first);
            for (const Passo& p : c.segments[s].second)
                Play(p);
        }
        // A provisional point follows the pointer; it is never stored.
        record().point = record().modelPoint = {9, 9, 0};
        Send(InsertObject, kJobEventNumbers, kNumbersCommitted);
        // Both ways of ending must store the elements already confirmed. The point (9, 9) was
        // committed but not confirmed, so its element is still following the pointer and has to be
        // dropped.
        const int32_t answer = c.escape ? Follow(Send(InsertObject, kJobEventEnd, 0)) : Play(Right());
        EXPECT_EQ(answer, kJobAnswerFinished);
        // One step covers the whole polyline, whatever its number of elements. The list is emptied
        // at the end of each case, so the count starts from zero.
        ASSERT_EQ(undos.size(), 1u);
        OggettoEspanso o = Stored();
        ASSERT_EQ(o.tipo, kTipoPolilinea);
        ASSERT_EQ(NumeroElementiLista(o), static_cast<int32_t>(c.expected.size()));
        for (size_t k = 0; k < c.expected.size(); ++k) {
            uint8_t *head = nullptr, *body = nullptr;
            ASSERT_TRUE(ElementoLista(o, static_cast<int32_t>(k + 1), head, body));
            int32_t kind = 0;
            std::memcpy(&kind, head, 4);
            EXPECT_EQ(kind, c.expected[k].kind);
            for (size_t i = 0; i < c.expected[k].body.size(); ++i) {
                double v = 0;
                std::memcpy(&v, body + 8 * i, 8);
                EXPECT_NEAR(v, c.expected[k].body[i], 1e-9) << k << "," << i;
            }
        }
        TerminateOggetto(o);
        Undo(undos.back());
        EXPECT_EQ(ModuleBytes(), before);
        for (void* u : undos)
            Deallocate(u);
        undos.clear();
    }
}

TEST_F(InsertJob, TextsTakeTheTypedTextAndEmptyOnesStoreNothing) {
    // Single-line text typed in the view: origin, direction, then the text and Enter.
    int32_t answer = Run(206100, 206112, {T(1, 1), T(1, 3), Text(u"Ciao")});
    // The text event alone does not store the label: the command still waits for typing, and the
    // right button is what ends it.
    EXPECT_EQ(record().inputKind, kInputTyping);
    answer = Play(Right());
    EXPECT_EQ(answer, kJobAnswerFinished);
    ASSERT_EQ(module->oggetti.count, 1);
    OggettoEspanso o = Stored();
    EXPECT_EQ(o.tipo, kTipoScritta);
    EXPECT_EQ(o.fissa[kOffScrittaNumCaratteri], 4);
    // The characters stand in the fixed part as 16-bit units, and the count kept beside them says
    // where they end.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(o.fissa + kOffScrittaTesto), 4), u"Ciao");
    EXPECT_EQ(InteroFissa(o.fissa, 116), 130) << "the view's text style";
    Vettore3 origin;
    MatriceRotazione M;
    Frame(o, origin, M);
    EXPECT_NEAR(M.m[1], 1.0, 1e-12) << "turned towards the direction point";
    TerminateOggetto(o);

    // From the dialog: an empty text ends the command at once.
    EXPECT_EQ(Run(206100, 206111, {Text(u"")}), kJobAnswerFinished);
    // A 300-character text keeps its first 255.
    Run(206100, 206111, {Text(std::u16string(300, u'x')), T(0, 0), T(1, 0)});
    // The number of characters is kept in a single byte, so 255 is the longest text a label can
    // hold; the other 45 characters are dropped.
    o = Stored();
    EXPECT_EQ(o.fissa[kOffScrittaNumCaratteri], 255);
    TerminateOggetto(o);
    // The two are the label Ciao and the one cut to 255 characters; the empty text has added
    // nothing.
    EXPECT_EQ(module->oggetti.count, 2);
}

TEST_F(InsertJob, ARightButtonOrEscBeforeTheLastStepStoresNothing) {
    // kJobEventMouse stands for the right button here, which Play(Right()) sends.
    for (int32_t end : {kJobEventEnd, kJobEventMouse}) {
        SCOPED_TRACE(end);
        const std::vector<uint8_t> before = ModuleBytes();
        // Only the first end of the line has been given, so there is nothing yet that could be
        // stored.
        Run(201100, 0, {T(0, 0)});
        const int32_t answer =
            end == kJobEventEnd ? Follow(Send(InsertObject, kJobEventEnd, 0)) : Play(Right());
        EXPECT_EQ(answer, kJobAnswerFinished);
        EXPECT_TRUE(undos.empty());
        EXPECT_EQ(ModuleBytes(), before);
        EXPECT_EQ(record().auxBuffer, nullptr) << "the work buffers are freed";
    }
}

TEST_F(InsertJob, EscAtAnyStepLeavesModuleAndBackBufferAsTheyWere) {
    // Something drawn already, so that the XOR passes cross real pixels; its left side is the
    // boundary the fills pick.
    RunDrawable(202100, 0, {T(0.002, 0.002), T(0.08, 0.06)});
    // This picture is the back buffer before the commands, not the fixture's picture bytes of the
    // same name, which Play still uses for a Picture step.
    const std::vector<uint32_t> picture = Pixels();
    const std::vector<uint8_t> stored = ModuleBytes();
    const Passo a = T(0.01, 0.01), b = T(0.05, 0.02), c = T(0.03, 0.06), e = T(0.07, 0.05), f = T(0.02, 0.04);
    const Passo edge = Pick(0.002, 0.03);
    struct Case {
        const char* name;
        int32_t command, sub;
        std::vector<Passo> steps;
    };
    // The rows stop in different states: before any input, between two points, while text is being
    // typed, with a boundary already selected. Each state has its own feedback on the screen, and
    // ending the command has to take all of it away.
    const Case cases[] = {
        {"line, first point", 201100, 0, {}},
        {"line, second point", 201100, 0, {a}},
        {"arc, third point", 201300, 201301, {a, b}},
        {"circle, radius", 202200, 202201, {a}},
        {"rectangle, second corner", 202100, 0, {a}},
        {"ellipse arc, end", 201400, 201401, {a, b, c, e}},
        {"text, direction", 206100, 206112, {a}},
        {"text of several lines, typing", 206100, 206122, {a, b, Text(u"A\nB")}},
        {"polyline, first element", 203100, 203101, {a}},
        {"linear dimension, first element", 204100, 204110, {a, b, c}},
        {"radius dimension, text point", 204100, 204140, {a, b}},
        {"leader, second point", 204100, 204160, {Text(u"Nota"), a, b}},
        {"fill, boundary picked", 205100, 205120, {edge}},
        {"fill, direction", 205100, 205120, {edge, Right(), a}},
        {"picture, second corner", 205600, 0, {Picture(1.5), a}},
        {"surface, profile pick", 302100, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start(k.command, k.sub);
        for (const Passo& s : k.steps)
            Play(s);
        // The pointer moves with the preview and the cross-hair following it.
        int32_t x, y;
        PixelOf(0.06, 0.03, x, y);
        Send(InsertObject, kJobEventMouse, kMouseMove, x, y);
        // The second move has to remove the feedback drawn by the first before it draws its own. A
        // trace left behind by that would show in the comparison after Esc.
        Send(InsertObject, kJobEventMouse, kMouseMove, x + 7, y - 5);
        EXPECT_NE(Pixels(), picture) << "the feedback is on the screen";
        EXPECT_EQ(Follow(Send(InsertObject, kJobEventEnd, 0)), kJobAnswerFinished);
        // Each case has to give back exactly the first picture and the first bytes, so both can
        // serve for all the cases without being taken again.
        EXPECT_EQ(Pixels(), picture);
        EXPECT_EQ(ModuleBytes(), stored);
    }
}

TEST_F(InsertJob, TheOutlineOfATextTypedInTheViewShowsAtOnceAndGoesWithEsc) {
    // A text style 4 mm high in a font the tests carry.
    RecordStileTesto style{};
    InitStileTesto(style);
    // Lengths are in metres, so 0.004 is the height of 4 mm.
    style.hc = 0.004;
    const std::u16string font = u"Liberation Sans";
    // The name is copied as 16-bit characters, two bytes each, without a terminator; NN carries
    // its length.
    std::memcpy(style.NF, font.data(), 2 * font.size());
    style.NN = static_cast<int8_t>(font.size());
    int32_t code = AddStyle(20103, &style, sizeof style);
    // View code 13 is the current text style. The style just added replaces the test value 130
    // there, so that the outline is measured with a known font and height.
    StoreValueGRC(*module, &code, 13);
    for (int32_t sub : {206112, 206122}) {
        SCOPED_TRACE(sub);
        const std::vector<uint32_t> picture = Pixels();
        // Typed points send number events and no mouse event, so an outline found after this call
        // was drawn by the routine itself when it came to the typing step.
        Run(206100, sub, {T(0.01, 0.01), T(0.05, 0.01)});
        ASSERT_EQ(record().inputKind, kInputTyping);
        EXPECT_EQ(record().rectangleShown, 1) << "shown before the pointer moves";
        EXPECT_NE(Pixels(), picture);
        Play(Text(u"Ab"));
        EXPECT_EQ(record().rectangleShown, 1) << "drawn again around the typed text";
        EXPECT_EQ(Follow(Send(InsertObject, kJobEventEnd, 0)), kJobAnswerFinished);
        EXPECT_EQ(Pixels(), picture);
    }
}

TEST_F(InsertJob, ATangentCircleTouchesBothPickedCurvesNearThePicks) {
    // Two lines crossing at right angles at (0.05, 0.05) and a circle at the lower right.
    RunDrawable(201100, 0, {T(0.0, 0.05), T(0.1, 0.05), Right()});
    RunDrawable(201100, 0, {T(0.05, 0.0), T(0.05, 0.1), Right()});
    RunDrawable(202200, 202201, {T(0.08, 0.025), T(0.09, 0.025)});
    // The right button ended each of the two line commands after one line, so the drawing holds
    // just these two lines and the circle.
    ASSERT_EQ(module->oggetti.count, 3);
    struct Case {
        const char* name;
        Vettore3 pick1, pick2;
        Vettore3 centre;
    };
    // A circle of radius r that touches both lines has its centre r away from each, which leaves
    // four places, one in each quadrant: 0.05 plus or minus 0.01 in x and in y. The picks choose
    // among them: (0.06, 0.05) on the right half of one line and (0.05, 0.06) on the upper half of
    // the other give the centre (0.06, 0.06).
    const double r = 0.01;
    const Case cases[] = {
        {"upper right quadrant", {0.06, 0.05, 0}, {0.05, 0.06, 0}, {0.06, 0.06, 0}},
        {"lower left quadrant", {0.04, 0.05, 0}, {0.05, 0.04, 0}, {0.04, 0.04, 0}},
        {"upper left quadrant", {0.04, 0.05, 0}, {0.05, 0.06, 0}, {0.04, 0.06, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(202200, 202204);
        EXPECT_EQ(record().inputKind, kInputPick);
        Play(Pick(c.pick1.x, c.pick1.y));
        EXPECT_EQ(record().promptId, 11402);
        Play(Pick(c.pick2.x, c.pick2.y));
        EXPECT_EQ(record().promptId, 11477);
        // The position point sits near the picks; the radius point is r away from it.
        const Vettore3 at{(c.pick1.x + c.pick2.x) / 2, (c.pick1.y + c.pick2.y) / 2, 0};
        Play(T(at.x, at.y));
        EXPECT_EQ(Play(T(at.x + r, at.y)), kJobAnswerFinished);
        OggettoEspanso o = Stored();
        ASSERT_EQ(o.tipo, kTipoCerchio);
        Vettore3 origin;
        MatriceRotazione M;
        Frame(o, origin, M);
        EXPECT_NEAR(RealeFissa(o.fissa, 96), r, 1e-9);
        EXPECT_NEAR(origin.x, c.centre.x, 1e-9);
        EXPECT_NEAR(origin.y, c.centre.y, 1e-9);
        TerminateOggetto(o);
        // The new circle is taken out again, so that the picks of the next case meet only the
        // lines and the circle drawn first.
        Undo(undos.back());
        Deallocate(undos.back());
        undos.pop_back();
    }
    // A circle is taken as a tangent as a line is.
    Start(202200, 202204);
    // The point (0.09, 0.025) lies on the first circle, whose centre is (0.08, 0.025) and radius
    // 0.01. The prompt for the second curve shows that the pick was taken.
    Play(Pick(0.09, 0.025));
    EXPECT_EQ(record().selCount, 1);
    EXPECT_EQ(record().promptId, 11402);
    Send(InsertObject, kJobEventEnd, 0);
}

TEST_F(InsertJob, PointStepsCarryAKeyTableAndTheClockwiseOptionTurnsAnArcBack) {
    Start(201300, 201301);
    EXPECT_NE(record().inputModes, nullptr) << "a point step carries a key table";
    // Ctrl held with the clockwise option on in the step's table.
    int32_t options[1] = {111 | (1 << 24)};
    // An entry of the table has its option in the low 16 bits, and bit 24 says that the option is
    // on. The record only points at this array, so the array has to last until the command has
    // finished.
    record().inputModes = options;
    record().inputModeCount = 1;
    ValoriPRO().ctrlPremuto = 1;
    Play(T(0, 0));
    Play(T(0.02, 0));
    Play(T(0, 0.02));
    ValoriPRO().ctrlPremuto = 0;
    OggettoEspanso o = Stored();
    // The short way from (0.02, 0) to (0, 0.02) is a quarter turn anticlockwise, kPi / 2. Going
    // clockwise joins the same ends by three quarters, kPi / 2 - 2 * kPi = -3 * kPi / 2, and the
    // minus sign gives the direction.
    EXPECT_NEAR(RealeFissa(o.fissa, 112), kPi / 2 - 2 * kPi, 1e-9);
    TerminateOggetto(o);

    Start(202200, 202204);
    EXPECT_EQ(record().inputModes, nullptr) << "a pick step carries none";
    Send(InsertObject, kJobEventEnd, 0);
}

TEST_F(InsertJob, TheCtrlOptionThatClosesAPolylineEndsItAtItsStart) {
    Run(203100, 203101, {T(0, 0), T(2, 0), T(2, 2)});
    // Three points have made two elements, and the command now waits for the end of a third with
    // that step's table in place.
    ASSERT_EQ(record().step, 2);
    ASSERT_NE(record().inputModes, nullptr);
    // The next element's table offers closing: with Ctrl held and the option on, the pointer
    // anywhere gives the start point.
    bool offered = false;
    for (int32_t i = 0; i < record().inputModeCount; ++i)
        if (static_cast<int16_t>(record().inputModes[i] & 0xFFFF) == 201) {
            record().inputModes[i] |= 1 << 24;
            offered = true;
        }
    // This check comes before Ctrl is set: a fatal failure leaves the test at once, and the key
    // state is shared with the tests that follow.
    ASSERT_TRUE(offered);
    ValoriPRO().ctrlPremuto = 1;
    Send(InsertObject, kJobEventMouse, kMouseMove, 200, 100);
    const int32_t answer = Follow(Send(InsertObject, kJobEventMouse, kMouseLeft, 200, 100));
    ValoriPRO().ctrlPremuto = 0;
    EXPECT_EQ(answer, kJobAnswerFinished) << "a closed polyline is stored at once";
    OggettoEspanso o = Stored();
    ASSERT_EQ(o.tipo, kTipoPolilinea);
    EXPECT_EQ(o.fissa[kOffPolilineaChiusa], 1);
    ASSERT_EQ(NumeroElementiLista(o), 3);
    uint8_t *head = nullptr, *body = nullptr;
    ASSERT_TRUE(ElementoLista(o, 3, head, body));
    double v[3];
    std::memcpy(v, body, sizeof v);
    // The closing element runs from the last point (2, 2) to the start (0, 0), so relative to its
    // own start it ends at (-2, -2).
    EXPECT_NEAR(v[0], -2, 1e-9);
    EXPECT_NEAR(v[1], -2, 1e-9);
    TerminateOggetto(o);
}

TEST_F(InsertJob, ATypedHeightIsTakenAsItIs) {
    for (int32_t command : {303200, 303300}) {
        SCOPED_TRACE(command);
        Run(command, 0, {T(0, 0), T(2, 1)});
        ASSERT_EQ(record().promptId, 11458);
        // A distance in the number bar leaves the point where it was.
        record().numericValues[0] = 7;
        // The confirmed point is the one already given for the base, (2, 1), so a height of 7 can
        // come only from the number bar.
        EXPECT_EQ(Play(T(2, 1)), kJobAnswerFinished);
        OggettoEspanso o = Stored();
        // The height is the third real of a prism, after its two sides, but the second of a
        // cylinder, after the radius.
        EXPECT_NEAR(RealeFissa(o.fissa, command == 303200 ? 112 : 104), 7, 1e-12);
        TerminateOggetto(o);
    }
}

TEST_F(InsertJob, PlacingAModuleIntoItselfIsRefused) {
    // The dialog's answer names the drawing module itself in place of the block. The command has
    // to end on that answer, before it asks for a position.
    Start(207000, 0);
    const int32_t answer =
        Follow(Send(InsertObject, kJobEventDialogAnswer, module->tipo, 0, 0, module->codice));
    EXPECT_EQ(answer, kJobAnswerFinished);
    EXPECT_EQ(module->oggetti.count, 0);
    EXPECT_EQ(g_messages, 1) << "the refusal is told";
}

TEST_F(InsertJob, VariantsWithoutAnObjectEndAtOnceStoringNothing) {
    // Start already follows the routine to its last answer, so these commands finish without a
    // single step of input.
    EXPECT_EQ(Start(204100, 204190), kJobAnswerFinished);
    EXPECT_EQ(Start(205100, 205140), kJobAnswerFinished);
    EXPECT_EQ(module->oggetti.count, 0);
}

TEST_F(InsertJob, ALeaderKeepsItsTextOnItsLastElement) {
    // Byte 9 of an element's head is its number of characters, and the text starts 40 bytes into
    // the body. An element without text gives an empty string, so the list shows which element
    // carries the text.
    const auto texts = [](const OggettoEspanso& o) {
        std::vector<std::u16string> out;
        for (int32_t k = 1; k <= NumeroElementiLista(o); ++k) {
            uint8_t *head = nullptr, *body = nullptr;
            if (ElementoLista(o, k, head, body))
                out.emplace_back(reinterpret_cast<const char16_t*>(body + 40), head[9]);
        }
        return out;
    };
    // The first two points give the origin and direction; (1, 1) and (3, 1) become the elements.
    // The text belongs to the second, and the first must come out empty.
    Run(204100, 204160, {Text(u"Nota"), T(0, 0), T(1, 0), T(1, 1), T(3, 1), Right()});
    OggettoEspanso o = Stored();
    EXPECT_EQ(texts(o), (std::vector<std::u16string>{u"", u"Nota"}));
    TerminateOggetto(o);
    // Ended with an element under the pointer: that element goes, its text stays on the one before.
    Run(204100, 204160, {Text(u"Nota"), T(0, 0), T(1, 0), T(1, 1)});
    record().point = record().modelPoint = {4, 4, 0};
    // The point (4, 4) is committed without being confirmed, which leaves an element following the
    // pointer when Esc arrives.
    Send(InsertObject, kJobEventNumbers, kNumbersCommitted);
    EXPECT_EQ(Follow(Send(InsertObject, kJobEventEnd, 0)), kJobAnswerFinished);
    o = Stored();
    EXPECT_EQ(PuntiQuota(o), (std::vector<std::pair<double, double>>{{1, 1}}));
    EXPECT_EQ(texts(o), (std::vector<std::u16string>{u"Nota"}));
    TerminateOggetto(o);
    // A text longer than an element holds keeps its first 63 characters.
    Run(204100, 204160, {Text(std::u16string(80, u'x')), T(0, 0), T(1, 0), T(1, 1), Right()});
    o = Stored();
    EXPECT_EQ(texts(o), (std::vector<std::u16string>{std::u16string(63, u'x')}));
    TerminateOggetto(o);
}

TEST_F(InsertJob, AVolumeIsTheSurfaceSweptFromItsProfileClosedAtItsEnds) {
    RunDrawable(202100, 0, {T(0.01, 0.01), T(0.05, 0.04)});
    // Both commands run as 302100 once they have started, so the record shows that number for
    // either. What is left of the difference is the closure written into the surface, 1 for the
    // volume 303100 and 0 for 302100.
    for (int32_t command : {302100, 303100}) {
        SCOPED_TRACE(command);
        Start(command, 0);
        EXPECT_EQ(record().inputKind, kInputPick) << "the first call goes on to the pick";
        EXPECT_EQ(record().command, 302100);
        // One pick on the rectangle's left side completes the command; unlike the fills, it needs
        // no right button to close the selection.
        EXPECT_EQ(Play(Pick(0.01, 0.025)), kJobAnswerFinished);
        OggettoEspanso o = Stored();
        EXPECT_EQ(o.tipo, kTipoSuperficie);
        EXPECT_EQ(o.fissa[kOffSuperficieChiusura], command == 303100 ? 1 : 0);
        EXPECT_GT(InteroFissa(o.fissa, kOffSuperficieNumFacce), 0);
        TerminateOggetto(o);
    }
}

TEST_F(InsertJob, SurfaceCommandsStartFromTheViewsParametersAndSetTheirOwnSweep) {
    // Every field of the view's block holds a value the commands never set.
    ParametriSuperficie view{};
    view.modo = 2;
    view.chiusura = 5;
    view.riservato = 77;
    view.sezioniEstrusione = 3;
    view.vettoreEstrusione = {4.0, 5.0, 6.0};
    view.sezioniRivoluzione = 9;
    view.asse = 3;
    view.angolo = 0.5;
    for (int32_t command : {302100, 303100}) {
        SCOPED_TRACE(command);
        // Written again for each command, so that the second starts from the same values as the
        // first and not from what the first may have left in the view.
        std::memcpy(module->grc + kGRCParametriSuperficie, &view, sizeof view);
        Start(command, 0);
        ASSERT_NE(record().surfaceParameters, nullptr);
        const ParametriSuperficie& p = *record().surfaceParameters;
        // Only this field may come through unchanged. The others were given values that differ
        // from the expected ones, for example closure 5 against 0 or 1, 3 extrusion sections
        // against 7 and an angle of 0.5 against a full turn, so a field the command failed to set
        // would show.
        EXPECT_EQ(p.riservato, 77) << "the field the sweep leaves keeps the view's value";
        EXPECT_EQ(p.modo, 1);
        EXPECT_EQ(p.chiusura, command == 303100 ? 1 : 0);
        EXPECT_EQ(p.sezioniEstrusione, 7);
        EXPECT_EQ(p.vettoreEstrusione.x, 0.0);
        EXPECT_EQ(p.vettoreEstrusione.y, 0.0);
        EXPECT_EQ(p.vettoreEstrusione.z, 1.0);
        EXPECT_EQ(p.sezioniRivoluzione, 21);
        EXPECT_EQ(p.asse, 1);
        EXPECT_DOUBLE_EQ(p.angolo, 2 * kPi);
        Send(InsertObject, kJobEventEnd, 0);
    }
}

TEST_F(InsertJob, ACompletedPolylineElementLeavesOrthoOnItsEnd) {
    // The step that completes each element kind; the tangent arc leaves the base as it was.
    struct Case {
        int32_t sub, completingStep, base;
    } cases[] = {
        {203101, 3, 2}, {203102, 3, 2}, {203103, 4, 2}, {203104, 4, 2},
        {203105, 5, 2}, {203106, 5, 2}, {203201, 4, 2}, {203202, 3, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        // InsertObject_Comandi is called directly, without job events, on a record set two steps
        // before the completing one. For 203101 that is step 1 with one point: the first call
        // leads to step 2 with done still 0, the second to step 3 with done at 1.
        bytes.assign(sizeof(RecordInput), 0);
        RecordInput& r = record();
        r.command = 203100;
        r.subCommand = c.sub;
        r.step = c.completingStep - 2;
        r.pointCount = c.completingStep - 2;
        InsertObject_Comandi(document, *module, r);
        // A marker put in between the two calls, so that only the completing step can replace it.
        // Where it is still -7 afterwards, as for 203202, that step did not touch the base.
        SetOrthoBase(r, -7);
        EXPECT_EQ(r.done, 0);
        InsertObject_Comandi(document, *module, r);
        EXPECT_EQ(r.step, c.completingStep);
        EXPECT_EQ(r.done, 1);
        EXPECT_EQ(OrthoBase(r), c.base);
    }
    // Zeroed so that TearDown finds no auxBuffer and sends no End for a command that was not
    // started through the routine.
    bytes.assign(sizeof(RecordInput), 0);
}

TEST_F(InsertJob, AFillKeepsItsBoundaryAsTheModulesLastSelection) {
    RunDrawable(202100, 0, {T(0.01, 0.01), T(0.05, 0.04)});
    OggettoEspanso rectangle = Stored();
    const int32_t boundary = rectangle.codice;
    TerminateOggetto(rectangle);
    Run(205100, 205110, {Pick(0.01, 0.025), Right(), T(0.02, 0.02)});
    // The module keeps the fill's boundary after the command is over, as one entry that names the
    // rectangle by its code.
    ASSERT_EQ(module->numSelezioneRicordata, 1);
    EXPECT_EQ(static_cast<const ElementoSelezione*>(module->selezioneRicordata)[0].codice, boundary);
    // The next fill takes that selection again instead of a pick.
    Start(205100, 205120);
    // The event selects the remembered boundary without a click. From there the fill goes on as
    // after a pick: the right button closes the selection, and two points give the origin and
    // direction.
    Send(InsertObject, kJobEventReselect, 1);
    EXPECT_EQ(record().selCount, 1);
    for (const Passo& p : {Right(), T(0, 0), T(1, 0)})
        Play(p);
    OggettoEspanso fill = Stored();
    EXPECT_EQ(fill.tipo, kTipoRiempimento);
    EXPECT_EQ(InteroFissa(fill.fissa, kOffRiempimentoNumBordi), 1);
    TerminateOggetto(fill);
}

TEST_F(InsertJob, APictureDialogThatReadNothingEndsTheCommand) {
    Start(205600, 0);
    EXPECT_EQ(record().inputKind, kInputPicture);
    // The picture fields are still zero from Start, so this answer stands for a dialog that was
    // closed without a picture.
    EXPECT_EQ(Follow(Send(InsertObject, kJobEventDialogAnswer, 0)), kJobAnswerFinished);
    EXPECT_EQ(module->oggetti.count, 0);
}

} // namespace

} // namespace insert_job_test
