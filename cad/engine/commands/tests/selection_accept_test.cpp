// The verdicts the commands give objects that enter their selection lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/commands/selection_accept.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/module_merge_references.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_packing.h"
#include "cad/engine/database/object_types.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "cad/engine/geometry/tests/text_objects.h"
#include "testsupport/fatal_recorder.h"

namespace selection_accept_test {

namespace {

using geotest::Curva;

// Stores an object of a chosen kind and asks the selection rules for their verdict, where 0
// accepts and another number refuses. The storing helpers return the object's position in the
// module's list, counted from 1. They are public because the lambdas in the cases call them
// through a SelectionAccept reference, which protected access would forbid in the test classes
// derived from this one.
class SelectionAccept : public jobtest::JobFixture {
  public:
    // The count after storing is the new object's position only because the object goes in last.
    int32_t Store(OggettoEspanso& o) {
        AccessMDOgg(document, *module, o, 0, 13, 3, 0);
        return module->oggetti.count;
    }
    // A nonzero z takes the line out of the plane z = 0, which is what the cases call a raised
    // line.
    int32_t Line(double z = 0) {
        Curva c(kTipoRetta, {0.01, 0.01, 0});
        geotest::Retta(c, {0.02, 0.0, z});
        return Store(c.o);
    }
    // Writes the same two reals whatever the type; the cases use it for splines and polygons.
    int32_t Simple(int32_t type) {
        Curva c(type, {0.01, 0.01, 0});
        c.Reale(96, 0.01);
        c.Reale(104, 0.01);
        return Store(c.o);
    }
    int32_t Polyline(bool closed) {
        geotest::Polilinea p({{kElementoSegmento, {0.04, 0, 0}}, {kElementoSegmento, {0, 0.03, 0}}},
                             {0.01, 0.01, 0});
        // The points are the same in both variants, so an open and a closed polyline differ by
        // this flag alone.
        p.o.fissa[kOffPolilineaChiusa] = closed ? 1 : 0;
        return Store(p.o);
    }
    // Only the second string varies in length. The cases accept 255 characters there and refuse
    // 256, although "ab" brings the totals to 257 and 258.
    int32_t Text(int32_t characters) {
        OggettoEspanso o{};
        texttest::MakeText(o, {u"ab", std::u16string(static_cast<size_t>(characters), u'x')}, 1, 0, 1);
        const int32_t position = Store(o);
        // The expanded text is released only after it has been stored.
        TerminateOggetto(o);
        return position;
    }
    // The three scales are consecutive doubles, hence the steps of 8 bytes. Equal scales 2, 2, 2
    // pass command 111000, while 2, 2, 1 is refused with 14720.
    int32_t Instance(double sx, double sy, double sz) {
        Curva c(kTipoModulo, {0.01, 0.01, 0});
        c.Reale(kOffModuloScala, sx);
        c.Reale(kOffModuloScala + 8, sy);
        c.Reale(kOffModuloScala + 16, sz);
        const int32_t kind = kModuloBlocco, code = 1;
        std::memcpy(c.o.fissa + kOffModuloTipo, &kind, 4);
        std::memcpy(c.o.fissa + kOffModuloCodice, &code, 4);
        // Stored without the placed module: only the instance's own fields are read here.
        OggettoEspanso& o = c.o;
        DescrittoreOggetto d{};
        uint8_t* data = nullptr;
        // Packing fills the descriptor and allocates the data block, which this helper has to free
        // once the element is inserted. Inserting at count + 1 appends it.
        ComprimiOggetto(o, d, data);
        BoxElementIns(module->oggetti, module->oggetti.count + 1, &d, data);
        Deallocate(data);
        return module->oggetti.count;
    }
    // A line tied to another line.
    int32_t TiedLine() {
        const int32_t a = Line(), b = Line();
        // The tie is entered on both lines, each naming the code of the other, so neither end is
        // left without its partner.
        for (const auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            OggettoEspanso o{};
            CreateOggetto(o);
            EspandiOggettoModulo(*module, from, o);
            VoceLegame e{kLegameSemplice, 0, Code(to), 0, 0, 0};
            AccessTie(o, 0, e, 12);
            // The tie was added to an expanded copy; without putting that copy back at its
            // position, the stored line would remain untied.
            SostituisciOggettoBox(module->oggetti, from, o);
            TerminateOggetto(o);
        }
        return a;
    }
    // Each element of the list begins with its descriptor, so the code can be read without
    // expanding the object.
    int32_t Code(int32_t position) {
        return reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module->oggetti, position))->codice;
    }
    int32_t Type(int32_t position) {
        return reinterpret_cast<const DescrittoreOggetto*>(BoxElementAt(module->oggetti, position))->tipo;
    }
    // The verdict of the command for the object at position, listed as the pick lists it.
    int32_t Verdict(int32_t position, int32_t command, int32_t sub = 0, int32_t set = 1) {
        RecordInput& r = record();
        r.command = command;
        r.subCommand = sub;
        r.selectionSet = set;
        // Emptied before and after, so the list holds just the object being judged and one record
        // can serve many calls.
        SelectListLibera(r);
        SelectListAggiungi(r, {3, Code(position), 0, 0, {}});
        // Not a value that the cases expect, so a verdict that was never written shows up as a
        // failure.
        int32_t verdict = -1;
        SelectListObject_Modify(*module, position, r, Type(position), verdict);
        SelectListLibera(r);
        return verdict;
    }
};

TEST_F(SelectionAccept, ModifyCommandsByObject) {
    struct Case {
        const char* object;
        // A function rather than a stored position, so the object is made only when its case runs,
        // after the module has been emptied.
        std::function<int32_t(SelectionAccept&)> make;
        int32_t command, sub, set, verdict;
    };
    const auto line = [](SelectionAccept& t) { return t.Line(); };
    const auto raised = [](SelectionAccept& t) { return t.Line(1.0); };
    const auto open = [](SelectionAccept& t) { return t.Polyline(false); };
    const auto closed = [](SelectionAccept& t) { return t.Polyline(true); };
    const auto spline = [](SelectionAccept& t) { return t.Simple(kTipoCSpline); };
    const auto polygon = [](SelectionAccept& t) { return t.Simple(kTipoPoligono); };
    const auto tied = [](SelectionAccept& t) { return t.TiedLine(); };
    // The selection set can decide by itself: 106000 takes a tied or raised line in set 1 and
    // refuses both in set 2, and 107000 refuses a closed polyline only in set 2. A raised line is
    // refused with 14522 in each refusing case, a tied one with 14513.
    const Case cases[] = {
        {"polyline", open, 101003, 0, 1, 14714},
        {"polyline", open, 105000, 0, 1, 0},
        {"polyline", open, 106000, 0, 1, 0},
        {"polyline", open, 107000, 0, 1, 0},
        {"open polyline", open, 107000, 0, 2, 0},
        {"closed polyline", closed, 107000, 0, 2, 14717},
        {"closed polyline", closed, 107000, 0, 1, 0},
        {"tied line", tied, 103000, 0, 1, 14513},
        {"tied line", tied, 101001, 0, 1, 0},
        {"tied line", tied, 106000, 0, 1, 0},
        {"tied line", tied, 106000, 0, 2, 14513},
        {"spline", spline, 104000, 104002, 1, 14521},
        {"spline", spline, 104000, 104001, 1, 0},
        {"polygon", polygon, 104000, 104002, 1, 14714},
        {"raised line", raised, 101003, 0, 1, 14522},
        {"raised line", raised, 103000, 0, 1, 14522},
        {"raised line", raised, 104000, 104001, 1, 14522},
        {"raised line", raised, 105000, 0, 1, 14522},
        {"raised line", raised, 107000, 0, 1, 14522},
        {"raised line", raised, 106000, 0, 1, 0},
        {"raised line", raised, 106000, 0, 2, 14522},
        {"raised line", raised, 101001, 0, 1, 0},
        {"line", line, 111000, 0, 1, 14714},
        {"polygon", polygon, 111000, 0, 1, 0},
        {"text of 255", [](SelectionAccept& t) { return t.Text(255); }, 111000, 0, 1, 0},
        {"text of 256", [](SelectionAccept& t) { return t.Text(256); }, 111000, 0, 1, 14719},
        {"instance 2, 2, 2", [](SelectionAccept& t) { return t.Instance(2, 2, 2); }, 111000, 0, 1, 0},
        {"instance 2, 2, 1", [](SelectionAccept& t) { return t.Instance(2, 2, 1); }, 111000, 0, 1, 14720},
        {"instance", [](SelectionAccept& t) { return t.Instance(1, 1, 1); }, 111200, 0, 1, 14714},
        {"line", line, 112000, 112100, 1, 0},
        {"instance", [](SelectionAccept& t) { return t.Instance(1, 1, 1); }, 112000, 112100, 1, 0},
        {"polygon", polygon, 117000, 0, 1, 0},
        {"line", line, 117000, 0, 1, 14714},
        {"line", line, 117000, 0, 2, 0},
        {"line", line, 111010, 0, 1, 14714},
        {"line", line, 102000, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Deleting the first element until none is left also covers the tied case, which stores
        // two lines. Positions then start from 1 again.
        while (module->oggetti.count > 0)
            BoxElementDel(module->oggetti, 1);
        const int32_t position = c.make(*this);
        EXPECT_EQ(Verdict(position, c.command, c.sub, c.set), c.verdict)
            << c.object << " for " << c.command << "/" << c.sub << " set " << c.set;
    }
}

TEST_F(SelectionAccept, QueryOfLengthOrAreaNeedsACurve) {
    const int32_t instance = Instance(1, 1, 1);
    // Must be set before the call, as Verdict fills in command, subcommand and set but leaves this
    // field alone. Here it alone turns the refusal of the same instance into acceptance.
    record().targetCode = 112103;
    EXPECT_EQ(Verdict(instance, 112000, 112100), 14714);
    record().targetCode = 112101;
    EXPECT_EQ(Verdict(instance, 112000, 112100), 0);
}

TEST_F(SelectionAccept, InsertCommandsTakeTheirBoundaries) {
    struct Case {
        int32_t command, sub, type, verdict;
    };
    // The same type can get opposite verdicts: kTipoScritta is refused for 202200 with 202204 but
    // accepted for 205100.
    const Case cases[] = {
        {202200, 202204, kTipoRetta, 0},       {202200, 202204, kTipoArcoCerchio, 0},
        {202200, 202204, kTipoCerchio, 0},     {202200, 202204, kTipoPolilinea, 0},
        {202200, 202204, kTipoCSpline, 0},     {202200, 202204, kTipoPunto, 14714},
        {202200, 202204, kTipoScritta, 14714}, {205100, 0, kTipoScritta, 0},
        {205100, 0, kTipoRetta, 14714},        {205100, 0, kTipoQuota, 14714},
        {302100, 0, kTipoPolilinea, 0},        {302100, 0, kTipoCerchio, 0},
        {302100, 0, kTipoTesto, 14714},
    };
    for (const Case& c : cases) {
        // These rules are given only the record and a type, so no object is stored and a zeroed
        // local record is enough.
        RecordInput r{};
        r.command = c.command;
        r.subCommand = c.sub;
        int32_t verdict = -1;
        SelectListObject_Insert(r, c.type, verdict);
        EXPECT_EQ(verdict, c.verdict) << c.command << " " << c.type;
    }
}

// Reaches the fallback in four ways: an unknown command, a known command with another subcommand,
// a known command with another set, and an insert command. Each reports the name of a different
// function, and the verdict still has to change from -1 to 0.
TEST_F(SelectionAccept, ACommandWithoutRulesIsAnInternalErrorAndAccepts) {
    testsupport::FatalErrorRecorder fatal;
    const int32_t position = Line();
    EXPECT_EQ(Verdict(position, 999999), 0);
    // Read after each call, because it gives only the latest error.
    EXPECT_EQ(fatal.last(), "SelectListObject_Modify");
    EXPECT_EQ(Verdict(position, 112000, 112200), 0);
    EXPECT_EQ(fatal.last(), "SelectListObject_Modify_S");
    // Command 107000 has rules for sets 1 and 2, as the cases above show; set 3 is the one that
    // falls through.
    EXPECT_EQ(Verdict(position, 107000, 0, 3), 0);
    EXPECT_EQ(fatal.last(), "SelectList_Estendi");
    RecordInput r{};
    r.command = 201100;
    int32_t verdict = -1;
    SelectListObject_Insert(r, kTipoRetta, verdict);
    EXPECT_EQ(verdict, 0);
    EXPECT_EQ(fatal.last(), "SelectListObject_Insert");
}

} // namespace

} // namespace selection_accept_test
