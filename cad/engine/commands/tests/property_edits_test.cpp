/*
 * Checks how the fields of the properties dialog are filled for a selection and what an apply
 * writes back into the objects. Most tests open a selection, change Fields() as the dialog would,
 * call Apply and read the objects again from the module through Codes. The job record carries the
 * edits from one step to the next, so Open has to come before any edit and the edits before Apply.
 * The last two tests send the job its events instead, one confirming the dialog and one leaving
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cad/engine/commands/job_routines.h"
#include "cad/engine/commands/tests/properties_fixture.h"
#include "cad/engine/database/style_record.h"
#include "platform/core/pointer_ids.h"

namespace property_edits_test {

namespace {

// Lines a (layer 2, colour 2, line style 1) and b (layer 5, colour 2, line style 2, the colour
// attribute set), a text t (colour 2, text style 1) and a dimension q with its own style data.
class PropertyEdits : public modifytest::PropertiesFixture {
  protected:
    void SetUp() override {
        PropertiesFixture::SetUp();
        // The two line styles that a and b refer to by the codes 1 and 2.
        for (double width : {0.001, 0.002}) {
            RecordStileLinea style{};
            style.TY = 1;
            style.sp = width;
            AddStyle(kStileLinea, &style, sizeof style);
        }
        a = Line(2, 2, 1, 0);
        b = Line(5, 2, 2, 0x10);
        geotest::Curva text(kTipoTesto);
        accesstest::SetStyle(text.o, kIndiceColore, 2);
        accesstest::SetStyle(text.o, kIndiceTesto, 1);
        t = Add(text.o);
        geotest::Curva dimension(kTipoQuota);
        q = Add(dimension.o);
        // Empties the undo buffer, so that building the objects is not part of the step a test
        // undoes.
        EmptyUndo();
    }
    int32_t Line(int32_t layer, int32_t colour, int32_t line, int32_t mode) {
        geotest::Curva l(kTipoRetta);
        geotest::Retta(l, {1, 0, 0});
        l.o.layer = layer;
        accesstest::SetStyle(l.o, kIndiceColore, colour);
        accesstest::SetStyle(l.o, kIndiceLinea, line);
        // The last argument sets the direction: 2 writes the mode into the object, 1 in Codes
        // reads it out.
        ModoOggetto(l.o, mode, 2);
        return Add(l.o);
    }
    // Expands the object from the module anew and returns eight numbers: the six style codes, the
    // layer at index 6 and the mode word last. A line of layer 2 with colour 2 and line style 1
    // gives 2, 1, -1, -1, -1, -1, 2, 0, where -1 stands for a kind the line does not have.
    std::vector<int32_t> Codes(int32_t code) {
        OggettoEspanso o = Expand(code);
        int32_t codes[6];
        uint8_t *style = nullptr, *colour = nullptr;
        ModificaOggettoSTI_MOD_Codes(o.fissa, style, colour, codes, o.tipo, 1);
        int32_t mode = 0;
        ModoOggetto(o, mode, 1);
        std::vector<int32_t> out(codes, codes + 6);
        out.push_back(o.layer);
        out.push_back(mode);
        TerminateOggetto(o);
        return out;
    }
    int32_t a = 0, b = 0, t = 0, q = 0;
};

TEST_F(PropertyEdits, OneDimensionShowsItsDimensionStyleAndKeepsColourAndLine) {
    Open({q});
    EXPECT_EQ(std::vector<int32_t>(Fields().styleCodes, Fields().styleCodes + 6),
              (std::vector<int32_t>{kStileNonEditato, kStileNonEditato, kStileAssente, 0, kStileAssente,
                                    kStileAssente}));
    EXPECT_EQ(Fields().ownColour, nullptr);
    ASSERT_NE(Fields().ownStyleData, nullptr) << "its own dimension data";
    const std::vector<int32_t> before = Codes(q);
    Fields().styleCodes[kIndiceColore] = 4; // not the dimension's: never written
    ASSERT_EQ(Apply(), 0);
    EXPECT_EQ(Codes(q), before);
}

TEST_F(PropertyEdits, OneLineStartsItsOwnDataFromTheStyleItUses) {
    Open({a});
    ASSERT_NE(Fields().ownStyleData, nullptr);
    ASSERT_NE(Fields().ownColour, nullptr);
    StiliModulo* lines = PointerStiliModulo(*module, kStileLinea);
    const uint8_t* entry = PointerStile(lines->voci, 1);
    RecordStileLinea expanded{};
    const uint8_t* stream = entry;
    EspandiStileLinea(stream, entry + sizeof expanded, expanded);
    EXPECT_EQ(std::memcmp(Fields().ownStyleData, &expanded, sizeof expanded), 0);

    // Choosing the own data keeps what the dialog edited in place.
    Fields().styleCodes[kIndiceLinea] = 0;
    reinterpret_cast<RecordStileLinea*>(Fields().ownStyleData)->sp = 0.004;
    ASSERT_EQ(Apply(), 0);
    OggettoEspanso o = Expand(a);
    EXPECT_EQ(accesstest::GetInt(o.fissa, LayoutTipoOggetto(kTipoRetta)->riferimento[kIndiceLinea]), 0);
    // The line's own style data lies at byte 144 of its fixed part. It started as a copy of style
    // 1 with the width 0.001, so 0.004 can only come from the edit.
    EXPECT_DOUBLE_EQ(reinterpret_cast<const RecordStileLinea*>(o.fissa + 144)->sp, 0.004);
    TerminateOggetto(o);
}

TEST_F(PropertyEdits, SeveralObjectsShowWhatTheyShareAndMarkWhatDiffers) {
    Open({a, b});
    EXPECT_EQ(Fields().dialogLayer, kLayerDiversi);
    EXPECT_EQ(Fields().styleCodes[kIndiceColore], 2);
    EXPECT_EQ(Fields().styleCodes[kIndiceLinea], kStileDiverso);
    // The modes are 0 and 0x10, so the colour attribute differs; the line width attribute, 0x20,
    // is set in neither and shows as 0.
    EXPECT_EQ(Fields().forceColour, kAttributoDiverso);
    EXPECT_EQ(Fields().forceLineWidth, 0);
    EXPECT_EQ(Fields().ownColour, nullptr);
    EXPECT_EQ(Fields().ownStyleData, nullptr);
    EXPECT_EQ(Fields().object.rowCount, 0) << "no geometric rows for several objects";
}

TEST_F(PropertyEdits, ALineAndATextMergeTheirCodesByTheTable) {
    Open({a, t});
    EXPECT_EQ(Fields().styleCodes[kIndiceColore], 2);
    // Kinds that the two objects do not share do not merge alike: the line style slot ends as
    // kStileNonEditato, the text style slot as kStileAssente.
    EXPECT_EQ(Fields().styleCodes[kIndiceLinea], kStileNonEditato);
    EXPECT_EQ(Fields().styleCodes[kIndiceTesto], kStileAssente);
}

// Applying to a mixed selection changes the fields the user set and nothing that the objects do
// not share.
TEST_F(PropertyEdits, AMixedSelectionChangesOnlyTheFieldsTheUserSet) {
    const std::vector<uint8_t> before = Snapshot();
    Open({a, b, t, q});
    Fields().forceLineWidth = 1; // the one field the user set
    ASSERT_EQ(Apply(), 0);
    auto with = [](std::vector<int32_t> v, int32_t mode) {
        v.back() = mode;
        return v;
    };
    EXPECT_EQ(Codes(a), (std::vector<int32_t>{2, 1, -1, -1, -1, -1, 2, 0x20}));
    // The width bit is added to what the object had, 0x10 | 0x20 = 0x30. The colour attribute was
    // shown as differing and left so, and each line keeps its own value of it.
    EXPECT_EQ(Codes(b), (std::vector<int32_t>{2, 2, -1, -1, -1, -1, 5, 0x30}));
    EXPECT_EQ(Codes(t), with(Codes(t), 0x20));
    EXPECT_EQ(Codes(q)[kIndiceQuota], 0);
    ExpectUndoRedo(before);
}

TEST_F(PropertyEdits, AChosenLayerAndStyleGoToEveryObjectThatHoldsTheKind) {
    Open({a, b, t});
    Fields().dialogLayer = 7;
    Fields().styleCodes[kIndiceColore] = 3;
    ASSERT_EQ(Apply(), 0);
    for (int32_t code : {a, b, t}) {
        EXPECT_EQ(Codes(code)[kIndiceColore], 3) << code;
        EXPECT_EQ(Codes(code)[6], 7) << code;
    }
    // The line styles differ and were not chosen in the dialog, so the apply leaves 1 and 2 where
    // they were.
    EXPECT_EQ(Codes(a)[kIndiceLinea], 1);
    EXPECT_EQ(Codes(b)[kIndiceLinea], 2);
}

TEST_F(PropertyEdits, AModuleInstanceKeepsItsModeFlags) {
    RecordModulo* block = nullptr;
    InsertNewModulo(document, block, kModuloBlocco, u"Blocco");
    geotest::Curva instance(kTipoModulo);
    // The instance has to name an existing block, whose code is known after the insertion.
    accesstest::SetInstance(instance.o, kModuloBlocco, block->codice);
    const int32_t m = Add(instance.o);
    Open({a, m});
    Fields().forceColour = 1;
    ASSERT_EQ(Apply(), 0);
    EXPECT_EQ(Codes(m).back(), 0);
    EXPECT_EQ(Codes(a).back(), 0x10);
}

// The command run through the modify job as the view runs it for one object given by its code:
// the dialog step fills the fields, the confirmation stores one undo step.
TEST_F(PropertyEdits, TheCommandByCodeFillsTheDialogAndStoresOnConfirmation) {
    const std::vector<uint8_t> before = Snapshot();
    bytes.assign(sizeof(RecordInput), 0);
    // The object's code travels in the event; nothing is selected beforehand.
    job.extra1 = a;
    int32_t answer = Send(ModifyObject, kJobEventStart, kModProprieta, 0, 0, kSubProprietaCodice);
    ASSERT_EQ(answer, kJobAnswerGoOn);
    // The start step asks to be run again, and the dialog fields are filled by that second call,
    // sent with event 0.
    ASSERT_EQ(record().inputKind, kInputRunAgain);
    answer = Send(ModifyObject, 0, 0);
    ASSERT_EQ(answer, kJobAnswerGoOn);
    ASSERT_EQ(record().inputKind, kInputCommandDialog);
    EXPECT_EQ(Fields().typeNameId, 11902);
    EXPECT_EQ(Fields().dialogLayer, 2);
    // Row 7 is the first after the six placement rows: the x of the line's end, the real at byte
    // 96 read back below.
    ImpostaValoreRealeRiga(Fields().object, 7, 2.0);
    answer = Send(ModifyObject, kJobEventDialogOk, 0);
    EXPECT_EQ(answer, kJobAnswerModuleChanged);
    // The answer hands over the undo buffer as an id in the event's parameter, which has to be
    // turned back into a pointer.
    EXPECT_EQ(platform::PointerFromId(static_cast<uint32_t>(job.param)), module->undo);
    OggettoEspanso o = Expand(a);
    double x = 0;
    std::memcpy(&x, o.fissa + 96, 8);
    EXPECT_DOUBLE_EQ(x, 2.0);
    TerminateOggetto(o);
    ExpectUndoRedo(before);
    EXPECT_EQ(Send(ModifyObject, 0, 0), kJobAnswerFinished);
    EXPECT_EQ(Fields().object.rows, nullptr) << "the tables are freed with the job";
}

TEST_F(PropertyEdits, ACancelledDialogChangesNothing) {
    const std::vector<uint8_t> before = Snapshot();
    bytes.assign(sizeof(RecordInput), 0);
    job.extra1 = b;
    Send(ModifyObject, kJobEventStart, kModProprieta, 0, 0, kSubProprietaCodice);
    Send(ModifyObject, 0, 0);
    ASSERT_EQ(record().inputKind, kInputCommandDialog);
    // The new value sits in the record's table. Without kJobEventDialogOk it is not stored, so the
    // module has to stay equal byte for byte.
    ImpostaValoreRealeRiga(Fields().object, 7, 2.0);
    EXPECT_EQ(Send(ModifyObject, kJobAnswerGoOn, 0), kJobAnswerFinished);
    EXPECT_EQ(Snapshot(), before);
}

} // namespace

} // namespace property_edits_test
