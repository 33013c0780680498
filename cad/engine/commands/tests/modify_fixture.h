// A drawing module with a view (job_fixture.h) for the modification tests: objects stored through
// object access, a selection list of their codes, point entries, the world points of a stored
// object, and undo and redo of what a store recorded.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/modify_script.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/tests/job_fixture.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/undo.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface_cleanup.h"
#include "cad/engine/geometry/tests/intersection_test_objects.h"
#include "platform/core/message_box.h"

namespace modifytest {

inline constexpr double kTol = 1e-9;

// The texts of the message boxes shown while it lives, kept instead of shown (one at a time).
class MessaggiTenuti {
  public:
    MessaggiTenuti() : previous(platform::SetMessageBoxHandler(Tieni)) { Testi().clear(); }
    ~MessaggiTenuti() { platform::SetMessageBoxHandler(previous); }
    MessaggiTenuti(const MessaggiTenuti&) = delete;
    MessaggiTenuti& operator=(const MessaggiTenuti&) = delete;
    std::vector<std::string>& testi = Testi();

  private:
    static std::vector<std::string>& Testi() {
        static std::vector<std::string> kept;
        return kept;
    }
    static int32_t Tieni(const platform::MessageBoxRequest& request) {
        Testi().emplace_back(request.text);
        return 1;
    }
    platform::MessageBoxHandler previous;
};

class ModifyFixture : public jobtest::JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        // The module's own undo block, made large enough for the head the store writes.
        Deallocate(module->undo);
        Allocate(module->undo, kDimTestaUndo);
    }
    void TearDown() override {
        if (record().selList) Deallocate(record().selList);
        if (record().objectBuilt.fissa) TerminateOggetto(record().objectBuilt);
        JobFixture::TearDown();
    }

    // Stores the object at the end of the module, with the module's first colour and line style
    // where it has none; its code.
    int32_t Add(OggettoEspanso& o) {
        if (const LayoutOggetto* layout = LayoutTipoOggetto(o.tipo))
            for (int32_t k : {kIndiceColore, kIndiceLinea})
                if (layout->riferimento[k] >= 0 && accesstest::GetInt(o.fissa, layout->riferimento[k]) == 0)
                    accesstest::PutInt(o.fissa + layout->riferimento[k], 1);
        AccessMDOgg(document, *module, o, 0, kAccessoInserisci, kInserisciInFondo, 0);
        return o.codice;
    }
    int32_t AddLine(Vettore3 from, Vettore3 to) {
        geotest::Curva c(kTipoRetta, from);
        geotest::Retta(c, {to.x - from.x, to.y - from.y, to.z - from.z});
        return Add(c.o);
    }
    // A surface with the mesh, its frame at the origin turned to a standard plane (1 xy, 2 xz, 3 yz).
    int32_t AddSurface(const std::vector<Vettore3>& vertices, const std::vector<std::vector<int32_t>>& faces,
                       Vettore3 origin = {0, 0, 0}, int32_t plane = 1) {
        geotest::Curva s(kTipoSuperficie, origin);
        MatriceRotazione M;
        MatRotazN(M, plane);
        s.Matrice(M);
        EXPECT_TRUE(ScriviMeshSuperficie(s.o, {vertices, faces}));
        return Add(s.o);
    }
    // A fresh, empty undo buffer, as the job gives the store.
    void EmptyUndo() { std::memset(module->undo, 0, kDimTestaUndo); }

    // The selection list of the codes, each flagged selected.
    void Select(const std::vector<int32_t>& codes) {
        RecordInput& r = record();
        const int32_t bytes = static_cast<int32_t>((codes.size() + 1) * sizeof(ElementoSelezione));
        if (r.selList) Deallocate(r.selList);
        Allocate(r.selList, bytes);
        r.selListBytes = bytes;
        r.selCount = 0;
        for (int32_t code : codes) {
            ElementoSelezione& e = r.selList[r.selCount++];
            e.stato = kSelInsieme1;
            e.codice = code;
        }
    }
    std::vector<int32_t> Selected() {
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < record().selCount; ++i)
            codes.push_back(record().selList[i].codice);
        return codes;
    }

    OggettoEspanso Expand(int32_t code) {
        OggettoEspanso o{};
        CreateOggetto(o);
        const int32_t pos = BoxElementFind(module->oggetti, code);
        EXPECT_NE(pos, 0) << "object " << code;
        if (pos != 0) EspandiOggettoModulo(*module, pos, o);
        return o;
    }
    // The world points of a curve object: its node points placed by its frame.
    std::vector<Vettore3> WorldPoints(int32_t code) {
        OggettoEspanso o = Expand(code);
        std::vector<Vettore3> points(8);
        int32_t n = 0;
        switch (o.tipo) {
        case kTipoRetta:
            RettaToNodi(o.fissa, points.data());
            n = 2;
            break;
        case kTipoQSpline:
            QSplineToNodi(o.fissa, points.data());
            n = 3;
            break;
        case kTipoCSpline:
            CSplineToNodi(o.fissa, points.data());
            n = 4;
            break;
        case kTipoArcoCerchio:
            ArcoCerchioToNodi(o.fissa, points.data());
            n = 3;
            break;
        default:
            points[0] = {0, 0, 0};
            n = 1;
            break;
        }
        points.resize(static_cast<size_t>(n));
        Vettore3 origin;
        MatriceRotazione M;
        RiferimentoFissa(o.fissa, origin, M);
        for (Vettore3& p : points)
            p = {origin.x + M.m[0] * p.x + M.m[3] * p.y + M.m[6] * p.z,
                 origin.y + M.m[1] * p.x + M.m[4] * p.y + M.m[7] * p.z,
                 origin.z + M.m[2] * p.x + M.m[5] * p.y + M.m[8] * p.z};
        TerminateOggetto(o);
        return points;
    }
    std::vector<int32_t> Codes() { return accesstest::Codes(*module); }
    std::vector<uint8_t> Snapshot() { return accesstest::Snapshot(*module); }
    std::vector<int32_t> TieCodes(int32_t code) {
        OggettoEspanso o = Expand(code);
        std::vector<int32_t> codes;
        for (int32_t t = 1; t <= o.numLegami; ++t)
            codes.push_back(LegameOggetto(o, t).codice);
        TerminateOggetto(o);
        return codes;
    }

    // Undo of what the module's buffer holds restores `before`; redo gives `after` again.
    void ExpectUndoRedo(const std::vector<uint8_t>& before) {
        const std::vector<uint8_t> after = Snapshot();
        std::vector<uint8_t> step = accesstest::TakeUndo(*module);
        ASSERT_EQ(TestUndoVuoto(step.data()), 0) << "the store recorded an undo step";
        const std::vector<uint8_t> redo = accesstest::Apply(document, *module, step);
        EXPECT_EQ(Snapshot(), before) << "undo restores the module";
        accesstest::Apply(document, *module, redo);
        EXPECT_EQ(Snapshot(), after) << "redo gives the change again";
    }
};

// A test name for a table case: the words of its description run together, letters and digits only.
template <typename Caso> std::string NomeCaso(const testing::TestParamInfo<Caso>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.name; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

inline void ExpectNear(const Vettore3& a, const Vettore3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
    EXPECT_NEAR(a.z, b.z, kTol) << what;
}

} // namespace modifytest
