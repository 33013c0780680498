/*
 * Saves modules and documents as templates, loads module templates back and checks which parts
 * cross over and which stay behind. A template carries layers, styles and graphic settings but no
 * objects, and styles arrive with a use counter of 0. Loading takes a mask that selects the parts
 * and returns its outcome through a result variable: 0 when the file was accepted, 1 when it was
 * refused. A refusal must leave the target as it was, show one message and stay off the fatal
 * path. The helpers write styles and objects straight into the boxes of a module, and the fixture
 * saves its file while it is being built.
 */
#include "cad/engine/database/templates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad/services/import_name_wizard.h"
#include "cad/services/procedure_tree.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/fuzz/module_template_fuzz.h"
#include "cad/engine/database/module_file.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_files.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/tests/document_file_test_support.h"
#include "cad/engine/database/view_record.h"
#include "testsupport/fatal_recorder.h"
#include "testsupport/fuzz_inputs.h"

namespace templates_test {

using filetest::MessageObserver;
using filetest::SetI32;
using filetest::TempFile;

namespace {

void AddStyle(RecordModulo& m, int32_t code, int32_t counter, int32_t colour, const std::u16string& name) {
    StiliModulo& t = m.stili[0];
    // The position is fixed before the first insertion, because voci.count grows with it and the
    // name must land at the same position as the record.
    const int32_t pos = t.voci.count + 1;
    RecordStileColore r{colour, colour};
    BoxElementHead head{0, 8, code, counter};
    BoxElementIns(t.voci, pos, &head, &r);
    DescrittoreNomeStile d{0, static_cast<int32_t>(2 * name.size())};
    BoxElementIns(t.nomi, pos, &d, name.data());
}
const BoxElementHead& StyleAt(const RecordModulo& m, int32_t pos) {
    return *reinterpret_cast<const BoxElementHead*>(BoxElement(m.stili[0].voci, pos, 16));
}
// An object of 64 zero bytes is enough, as the tests only look at whether objects are kept and how
// many.
void AddObject(RecordModulo& m, int32_t code) {
    uint8_t data[64] = {};
    BoxElementHead head[2] = {{0, 64, code, 201100}, {}};
    BoxElementIns(m.oggetti, m.oggetti.count + 1, head, data);
}

// Ties the module to a scope, so it is terminated even when a failed ASSERT leaves the test early.
struct Module {
    explicit Module(int32_t kind) { CreateModulo(m, kind); }
    ~Module() { TerminateModulo(m); }
    RecordModulo m;
};

TEST(Templates, DocumentTemplateKeepsModulesAndStylesWithoutContentOrUses) {
    RecordDocumento source, modello;
    CreateDocumento(source);
    CreateDocumento(modello);
    for (int32_t kind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        RecordModulo* m = nullptr;
        InsertNewModulo(source, m, kind, u"Uno");
        AddStyle(*m, 21, 5, 7, u"Rosso");
        AddObject(*m, 1);
        Box* table = nullptr;
        GetPointerBoxModuli(source, kind, table);
        // The module counter 2 and the style counter 5 are set so that the zeros expected in the
        // template prove a reset.
        reinterpret_cast<ElementModulo*>(BoxElement(*table, 1, 16))->counter = 2;
    }
    CreateModelloDocumento(source, modello);
    for (int32_t kind : {kModuloDisegno, kModuloBlocco, kModuloProcesso, kModuloProcedura}) {
        Box* table = nullptr;
        GetPointerBoxModuli(modello, kind, table);
        ASSERT_EQ(table->count, 1);
        const ElementModulo& e = *reinterpret_cast<ElementModulo*>(BoxElement(*table, 1, 16));
        EXPECT_EQ(e.counter, 0);
        EXPECT_EQ(std::u16string(e.modulo->nome), u"Uno");
        EXPECT_EQ(e.modulo->oggetti.count, 0);
        ASSERT_EQ(e.modulo->stili[0].voci.count, 1);
        EXPECT_EQ(StyleAt(*e.modulo, 1).fourth, 0);
        // These two kinds can also hold statements, which count as content and must be gone from
        // the template.
        if (kind == kModuloProcesso || kind == kModuloProcedura) {
            EXPECT_EQ(ProcessoHasStatements(*e.modulo), 0);
        }
        Box* original = nullptr;
        GetPointerBoxModuli(source, kind, original);
        // The source still has its object, so the template was made from copies and not by
        // emptying the original modules.
        EXPECT_EQ(reinterpret_cast<ElementModulo*>(BoxElement(*original, 1, 16))->modulo->oggetti.count, 1);
    }
    TerminateDocumento(modello);
    TerminateDocumento(source);
}

// A template saved from a module with layer 4 passed on (negative flags), layer -3 its own,
// a style and graphic settings; loaded into a module with layers -3 and 4 defined.
struct Fixture {
    Fixture() : saved(kModuloDisegno), target(kModuloDisegno) {
        // The top bit makes the flags negative, which marks the layer as one to pass on. Layer -3
        // below has flags 1 and is not passed on.
        saved.m.layer[IndiceLayer(4)].flags = static_cast<int32_t>(0x80000001u);
        saved.m.layer[IndiceLayer(4)].nome[0] = u'T';
        saved.m.layer[IndiceLayer(-3)].flags = 1;
        saved.m.layer[IndiceLayer(-3)].nome[0] = u'T';
        // Layer 0 gets a name but no flags, to show that it crosses over without the mark.
        saved.m.layer[IndiceLayer(0)].nome[0] = u'Z';
        AddStyle(saved.m, 21, 3, 7, u"Rosso");
        AddObject(saved.m, 1);
        target.m.layer[IndiceLayer(4)].flags = 2;
        target.m.layer[IndiceLayer(-3)].flags = 2;
        target.m.layer[IndiceLayer(-3)].nome[0] = u'M';
        // The file is written last and holds the state of this moment. A test that changes saved
        // afterwards has to save it again.
        SalvaModelloModulo(file.handle(), saved.m, 1);
    }
    int32_t Load(int32_t mask) {
        void* undo = nullptr;
        // Neither 0 nor 1, so a load that forgets to set the result is not taken for an outcome.
        int32_t result = -1;
        CaricaModelloModulo(file.handle(), target.m, undo, mask, result);
        return result;
    }
    TempFile file;
    Module saved;
    Module target;
};

// The second template is shorter and goes into the same file, so the file must be cut to the new
// length. Otherwise the old tail would stay behind and the declared length would differ from the
// size on disk.
TEST(Templates, SavingOverALongerTemplateLeavesNothingOfItsTail) {
    Fixture f; // f.file holds the template of a module with a style and an object
    const size_t longer = f.file.Bytes().size();
    Module plain(kModuloDisegno);
    SalvaModelloModulo(f.file.handle(), plain.m, kControlloSovrascrittura);
    const std::vector<uint8_t> bytes = f.file.Bytes();
    ASSERT_LT(bytes.size(), longer);
    int32_t declared = 0;
    std::memcpy(&declared, bytes.data() + offsetof(CodiciFile2, lenFile), 4);
    EXPECT_EQ(static_cast<size_t>(declared), bytes.size());
    int32_t result = -1;
    // The opening check that is run on an existing template has to accept the rewritten file as
    // well.
    ControlCodiciFile2(f.file.handle(), kFileModelloModulo, kControlloApertura, result);
    EXPECT_EQ(result, 0);
}

// The letters tell the origin: T and Z come from the template, M belongs to the target. Layer 4 is
// replaced because its flags are negative, layer 0 is replaced in any case, and layer -3 keeps the
// target's name. Styles stay out because the mask does not ask for them.
TEST(Templates, LayersFromATemplateAreThosePassedOnAndLayerZero) {
    Fixture f;
    ASSERT_EQ(f.Load(kModelloLayer), 0);
    EXPECT_EQ(f.target.m.layer[IndiceLayer(4)].nome[0], u'T');
    EXPECT_EQ(f.target.m.layer[IndiceLayer(0)].nome[0], u'Z');
    EXPECT_EQ(f.target.m.layer[IndiceLayer(-3)].nome[0], u'M');
    EXPECT_EQ(f.target.m.stili[0].voci.count, 0);
    EXPECT_EQ(f.target.m.oggetti.count, 0);
}

TEST(Templates, StylesArriveUnusedAndAWizardCancelLoadsNone) {
    {
        Fixture f;
        ASSERT_EQ(f.Load(kModelloStili | kModelloLayer), 0);
        ASSERT_EQ(f.target.m.stili[0].voci.count, 1);
        // The style was saved with counter 3, but nothing in the target uses it yet.
        EXPECT_EQ(StyleAt(f.target.m, 1).fourth, 0);
        EXPECT_EQ(f.target.m.oggetti.count, 0);
    }
    {
        Fixture f;
        // The handler stands in for a user who cancels, which it signals with result 1. The load
        // still returns 0 and brings the layers, and only the styles are dropped.
        const ImportNameWizardHandler previous = SetImportNameWizardHandler(
            [](RecordDocumento&, RecordModulo&, TabelleCodici&, int32_t& result) { result = 1; });
        EXPECT_EQ(f.Load(kModelloStili | kModelloLayer), 0);
        // The previous handler is put back before any check that could end the test, so later
        // tests do not inherit the cancel.
        SetImportNameWizardHandler(previous);
        EXPECT_EQ(f.target.m.stili[0].voci.count, 0);
        EXPECT_EQ(f.target.m.layer[IndiceLayer(4)].nome[0], u'T');
    }
}

TEST(Templates, GraphicSettingsKeepTheTargetsStyleCodesAndTextOrigin) {
    Fixture f;
    const int32_t codes[7] = {11, 12, 13, 14, 15, 16, 19};
    for (int32_t i = 0; i < 7; ++i) {
        // Different numbers on each side show where a value came from: for code 12 the template
        // holds 101 and the target 201, and 201 must remain.
        int32_t theirs = 100 + i, mine = 200 + i;
        StoreValueGRC(f.saved.m, &theirs, codes[i]);
        StoreValueGRC(f.target.m, &mine, codes[i]);
    }
    const double scale = 123.0;
    std::memcpy(f.saved.m.grc + kGRCStoredOffset + kGRCScale, &scale, 8);
    // The fixture's own file was written before these settings were changed, so they need a second
    // save.
    TempFile again;
    SalvaModelloModulo(again.handle(), f.saved.m, 1);
    void* undo = nullptr;
    int32_t result = -1;
    CaricaModelloModulo(again.handle(), f.target.m, undo, kModelloGrafica, result);
    ASSERT_EQ(result, 0);
    for (int32_t i = 0; i < 7; ++i) {
        int32_t v = 0;
        LoadValueGRC(f.target.m, &v, codes[i]);
        EXPECT_EQ(v, 200 + i) << codes[i];
    }
    double got = 0;
    // Copied byte by byte because grc is addressed by byte offsets, and a double there need not be
    // aligned.
    std::memcpy(&got, f.target.m.grc + kGRCStoredOffset + kGRCScale, 8);
    EXPECT_EQ(got, 123.0);
}

// The load is accepted with result 0 but has no effect, unlike a refused file, which gives 1. The
// mask 0x7E asks for six parts at once, and flags of -1 would mark layer 4 to be passed on to
// another kind of module.
TEST(Templates, AVariablesModuleTakesNothing) {
    TempFile file;
    Module saved(kModuloDisegno);
    saved.m.layer[IndiceLayer(4)].flags = -1;
    AddStyle(saved.m, 21, 0, 7, u"Rosso");
    SalvaModelloModulo(file.handle(), saved.m, 1);
    Module target(kModuloVariabili);
    void* undo = nullptr;
    int32_t result = -1;
    CaricaModelloModulo(file.handle(), target.m, undo, 0x7E, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(target.m.layer[IndiceLayer(4)].flags, 0);
    EXPECT_EQ(target.m.stili[0].voci.count, 0);
}

TEST(Templates, RefusedFilesChangeNothingAndShowTheirMessage) {
    Fixture f;
    std::vector<uint8_t> good = f.file.Bytes();
    // A style file is not a module template.
    FileStili styles;
    CreateFileStili(styles, kStileColore);
    TempFile other;
    WriteFileStili(other.handle(), styles, 1);
    TerminateFileStili(styles);
    // A damaged body behind a sound header: a section number that does not exist.
    std::vector<uint8_t> damaged = good;
    // Everything from offset 64 on is overwritten in steps of four bytes, so the header still
    // passes and the error appears only while the body is read.
    for (size_t at = 64; at + 4 <= damaged.size(); at += 4) SetI32(damaged, at, 0x7fff0000);
    damaged.resize(good.size());
    TempFile broken;
    broken.Set(damaged);
    for (TempFile* file : {&other, &broken}) {
        Module target(kModuloDisegno);
        testsupport::FatalErrorRecorder fatal;
        MessageObserver messages;
        void* undo = nullptr;
        // Starts at 0, the value for success, so the 1 below must have been set by the load.
        int32_t result = 0;
        CaricaModelloModulo(file->handle(), target.m, undo, 0x7E, result);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(target.m.layer[IndiceLayer(4)].flags, 0);
        EXPECT_EQ(target.m.stili[0].voci.count, 0);
    }
}

// The fuzzer's seeds and finds, loaded with and without the styles.
TEST(Templates, KeptFuzzInputsAreLoadedOrRefusedWithoutTheFatalPath) {
    testsupport::ReplayFuzzInputs("database/module-templates", &templatefuzz::LoadAnyModuleTemplate);
}

// A module template file as the engine writes one, but of a module that kept an object: the header,
// the stored module, then the header again with its length and check sum.
void WriteTemplateWithObject(platform::FileHandle file) {
    // The object is what a regular save would leave out, so the file is put together here step by
    // step.
    Module kept(kModuloDisegno);
    AddStyle(kept.m, 21, 1, 7, u"Rosso");
    AddObject(kept.m, 1);
    CodiciFile2 header;
    GetCodiciFile2(header, kFileModelloModulo);
    // Written first to take up its place at the start. Length and check sum are known only after
    // the module has been written.
    WriteFile(file, 1, &header, kSizeCodiciFile2);
    // The stored module must carry the template's type number. The real kind is put back right
    // after writing, before the destructor terminates the module.
    kept.m.tipo = kFileModelloModulo;
    WriteModulo(file, kept.m);
    kept.m.tipo = kModuloDisegno;
    int32_t end = 0;
    GetFilePointer(file, end);
    // File positions start at 1, so a file of 100 bytes leaves the pointer at 101 and the length
    // is one less.
    header.lenFile = end - 1;
    // The check sum covers the header that contains it, so its field has to be 0 during the
    // calculation, and the length must already be in place.
    header.crc = 0;
    header.crc = NumberCRC(&header, kSizeCodiciFile2);
    WriteFile(file, 1, &header, kSizeCodiciFile2);
}

TEST(Templates, TemplateHoldingAnObjectIsRefusedUnderEveryLoadMask) {
    TempFile file;
    WriteTemplateWithObject(file.handle());
    // Steps of 2 up to 0x7E run through the 64 combinations of the six mask bits. Mask 0 asks for
    // nothing and is refused too, so the test for objects does not depend on what the caller wants
    // to load.
    for (int32_t mask = 0; mask <= 0x7E; mask += 2) {
        SCOPED_TRACE(mask);
        Module target(kModuloDisegno);
        testsupport::FatalErrorRecorder fatal;
        MessageObserver messages;
        void* undo = nullptr;
        int32_t result = 0;
        CaricaModelloModulo(file.handle(), target.m, undo, mask, result);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(fatal.empty()) << fatal.last();
        EXPECT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(target.m.stili[0].voci.count, 0);
        EXPECT_EQ(target.m.oggetti.count, 0);
    }
}

} // namespace

} // namespace templates_test
