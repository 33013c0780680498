// The tree block of a module and the edit form of the nodes: what is written, what comes back,
// the older forms that still load, and the damaged blocks that are refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/tree/fuzz/tree_block_fuzz.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/services/procedure_tree.h"
#include "platform/core/message_box.h"

namespace node_stream_test {

namespace {

using treetest::ProcedureTree;

std::vector<uint8_t> Words(const std::vector<int32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> Saved(const RecordModulo& module) {
    void* block = nullptr;
    int32_t size = 0;
    SaveProcessoTree(module, block, size);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    Deallocate(block);
    return bytes;
}

// Messages shown while it lives, answered with OK.
class MessageRecorder {
  public:
    MessageRecorder() { previous_ = platform::SetMessageBoxHandler(&Record); }
    ~MessageRecorder() { platform::SetMessageBoxHandler(previous_); }
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }

  private:
    static int32_t Record(const platform::MessageBoxRequest& request) {
        Texts().emplace_back(request.text);
        return platform::kMessageOk;
    }
    platform::MessageBoxHandler previous_ = nullptr;
};

class Streams : public ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        MessageRecorder::Texts().clear();
        i = IntVariable(u"I");
        a = Variable(treetest::VariableEntry(kVariabileIntera, 2, 1, 3, 1, 4), u"A");
    }
    // One block of every kind, with flags on the blocks that store them.
    void BuildEveryKind() {
        CCADPAssegnazione* scalar = Assign(*root, i, "I + 1");
        scalar->comment = "scalare";
        scalar->flags = kFlagNodoSelezionato;
        Assign(*root, a, "7", "I", "2");
        CCADPBloccoDO* loop = Do(*root, i, "1", "10", "2");
        loop->flags = kFlagNodoEspanso | kFlagNodoDisabilitato;
        loop->comment = "ciclo";
        Make<CCADPBreakDO>(*loop, kNodoBreakDO);
        Make<CCADPCycleDO>(*loop, kNodoCycleDO);
        CCADPIfThen* first = If(*loop, "I > 2");
        first->flags = kFlagNodoEspanso;
        auto* drawing = Make<CCADPDisegno>(*first, kNodoDisegno);
        drawing->objectCode = 41;
        drawing->flags = kFlagNodoSelezionato;
        drawing->comment = "lost";
        ElseIf(*loop, "I == 1")->comment = "altrimenti se";
        Else(*loop)->flags = kFlagNodoEspanso;
        CCADPSelettore* selector = Selector(*root, "I");
        selector->comment = "scelta";
        Case(*selector, {1, 2, 3})->comment = "tre";
        Case(*selector, {});
        root->flags = kFlagNodoEspanso;
    }
    // Loads bytes into a second module and gives its root.
    CCADPProcesso* LoadElsewhere(const std::vector<uint8_t>& bytes) {
        InsertNewModulo(*document, other, kModuloProcedura, u"Altro");
        LoadProcessoTree(*other, bytes.data(), static_cast<int32_t>(bytes.size()));
        return ProcessoTree(*other);
    }
    RecordModulo* other = nullptr;
    int32_t i = 0, a = 0;
};

TEST_F(Streams, ANewProcedureSavesTwentyFourBytes) {
    EXPECT_EQ(Saved(*module), Words({-1, kTreeBlockVersion, 0, 1, kNodoFineBlocco, 0}));
    EXPECT_EQ(root->GetStoreSize(), 24);
    EXPECT_EQ(root->storeSize, 24);
}

TEST_F(Streams, EveryKindSurvivesSaveAndLoadByteForByte) {
    BuildEveryKind();
    const std::vector<uint8_t> bytes = Saved(*module);
    ASSERT_EQ(static_cast<int32_t>(bytes.size()), root->GetStoreSize());
    MessageRecorder recorder;
    CCADPProcesso* back = LoadElsewhere(bytes);
    EXPECT_TRUE(MessageRecorder::Texts().empty());
    EXPECT_EQ(Saved(*other), bytes);

    // Flags come back on blocks that store them, not on ELSE, EXIT, CYCLE and end blocks.
    EXPECT_EQ(back->flags, kFlagNodoEspanso);
    CCADPNode* loop = back->children[2];
    ASSERT_EQ(loop->GetKind(), kNodoDO);
    EXPECT_EQ(loop->flags, kFlagNodoEspanso | kFlagNodoDisabilitato);
    EXPECT_EQ(static_cast<CCADPBloccoDO*>(loop)->stepText, "2");
    EXPECT_EQ(loop->children[0]->GetKind(), kNodoBreakDO);
    CCADPNode* drawing = loop->children[2]->children[0];
    ASSERT_EQ(drawing->GetKind(), kNodoDisegno);
    EXPECT_EQ(static_cast<CCADPDisegno*>(drawing)->objectCode, 41);
    EXPECT_EQ(drawing->flags, kFlagNodoSelezionato);
    EXPECT_EQ(drawing->GetComment(), "");
    EXPECT_EQ(loop->children[4]->GetKind(), kNodoElse);
    EXPECT_EQ(loop->children[4]->flags, 0);
    EXPECT_NE(loop->number, root->children[2]->number);
    // Every node of the copy hangs on its parent.
    EXPECT_EQ(drawing->parent, loop->children[2]);
}

TEST_F(Streams, ExitAndCycleAreCountedWithAWordTheyLeaveZero) {
    CCADPBloccoDO* loop = Do(*root, i, "1", "2");
    Make<CCADPBreakDO>(*loop, kNodoBreakDO);
    const std::vector<uint8_t> bytes = Saved(*module);
    ASSERT_EQ(static_cast<int32_t>(bytes.size()), root->GetStoreSize());
    EXPECT_EQ(Words({0}), std::vector<uint8_t>(bytes.end() - 4, bytes.end()));
    CCADPProcesso back(true);
    EXPECT_EQ(LoadTreeBlock(back, bytes.data(), bytes.size()), TreeBlockResult::kLoaded);
}

TEST_F(Streams, AnAssignmentWithoutIndexesStoresNoIndexTrees) {
    CCADPAssegnazione* scalar = Assign(*root, i, "3");
    NodeOutStream out;
    scalar->SaveData(out);
    // flags, code, value text and tree, two empty index texts, empty comment.
    EXPECT_EQ(static_cast<int32_t>(out.Bytes().size()),
              8 + 2 + 3 + TreeStoreSize(scalar->valueTree.get()) + 1);
    EXPECT_EQ(scalar->GetStoreSize(), static_cast<int32_t>(out.Bytes().size()));
}

TEST_F(Streams, OlderBlocksLoad) {
    MessageRecorder recorder;
    // Version 1 starts with the child count and stores no flags.
    const std::vector<uint8_t> first = Words({2, kNodoDisegno, 7, kNodoFineBlocco, 0});
    CCADPProcesso* v1 = LoadElsewhere(first);
    ASSERT_EQ(v1->children.size(), 2u);
    EXPECT_EQ(static_cast<CCADPDisegno*>(v1->children[0])->objectCode, 7);

    // Version 4 drawing blocks carry a text that is skipped.
    std::vector<uint8_t> fourth = Words({-1, 4, 0, 2, kNodoDisegno, kFlagNodoSelezionato, 9});
    fourth.insert(fourth.end(), {2, 'a', 0, 'b', 0});
    const std::vector<uint8_t> tail = Words({kNodoFineBlocco, 0});
    fourth.insert(fourth.end(), tail.begin(), tail.end());
    CCADPProcesso* v4 = LoadElsewhere(fourth);
    ASSERT_EQ(v4->children.size(), 2u);
    EXPECT_EQ(static_cast<CCADPDisegno*>(v4->children[0])->objectCode, 9);
    EXPECT_EQ(v4->children[0]->flags, kFlagNodoSelezionato);
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

TEST_F(Streams, BlocksOfTheFirstProgramsLoadAsEmptyProceduresWithoutAMessage) {
    MessageRecorder recorder;
    CCADPProcesso* back = LoadElsewhere(Words({-1, kTreeBlockVersion, 0, 3, kNodoAssegnazione, kNodoDO, 99}));
    ASSERT_EQ(back->children.size(), 1u);
    EXPECT_EQ(back->children[0]->GetKind(), kNodoFineBlocco);
    EXPECT_TRUE(MessageRecorder::Texts().empty());
}

TEST_F(Streams, DamagedBlocksLeaveAnEmptyProcedureAndNameTheModule) {
    struct Row {
        const char* what;
        std::vector<int32_t> words;
    };
    const Row rows[] = {
        {"unknown kind", {-1, 9, 0, 2, 11, 99, 0}},
        {"kind beyond the table", {-1, 9, 0, 2, 57, 99, 0}},
        {"root kind as a child", {-1, 9, 0, 2, 0, 99, 0}},
        {"negative count", {-1, 9, 0, -1}},
        {"count beyond the block", {-1, 9, 0, 1000000}},
        {"version 0", {-1, 0, 0, 1, 99, 0}},
        {"future version", {-1, 10, 0, 1, 99, 0}},
        {"negative case count", {-1, 9, 0, 2, kNodoCase, 0, -5, 0, 1, 99, 0, 99, 0}},
        {"bad expression tree", {-1, 9, 0, 2, kNodoIf, 0, 0, 77, 0, 1, 99, 0, 99, 0}},
        {"nothing but the marker", {-1}},
    };
    MessageRecorder recorder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MessageRecorder::Texts().clear();
        Assign(*root, i, "1");
        const std::vector<uint8_t> bytes = Words(row.words);
        LoadProcessoTree(*module, bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(ProcessoHasStatements(*module), 0);
        ASSERT_EQ(MessageRecorder::Texts().size(), 1u);
        EXPECT_NE(MessageRecorder::Texts()[0].find("Processo"), std::string::npos);
    }
}

TEST_F(Streams, EveryTruncationOfABlockIsRefused) {
    BuildEveryKind();
    // EXIT and CYCLE leave a zero tail that is not needed; without them every byte counts.
    CCADPNode* loop = root->children[2];
    for (int k = 0; k < 2; ++k) {
        CCADPNode* gone = loop->children[0];
        gone->RemoveFromParent();
        delete gone;
    }
    const std::vector<uint8_t> bytes = Saved(*module);
    tree_fuzz::CheckTreeBlock(bytes.data(), bytes.size());
    for (size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        CCADPProcesso target(true);
        EXPECT_NE(LoadTreeBlock(target, bytes.data(), size), TreeBlockResult::kLoaded);
        ASSERT_EQ(target.children.size(), 1u);
        tree_fuzz::CheckTreeBlock(bytes.data(), size);
    }
}

TEST_F(Streams, NestingBeyondTheLimitIsRefused) {
    for (int32_t levels : {kMaxNodeDepth - 1, kMaxNodeDepth + 10}) {
        SCOPED_TRACE(levels);
        root->ResetToEmpty();
        CCADPNode* at = root;
        for (int32_t k = 0; k < levels; ++k)
            at = Make<CCADPElse>(*at, kNodoElse);
        const std::vector<uint8_t> bytes = Saved(*module);
        CCADPProcesso target(true);
        EXPECT_EQ(LoadTreeBlock(target, bytes.data(), bytes.size()) == TreeBlockResult::kLoaded,
                  levels < kMaxNodeDepth);
    }
}

// The stored records of the input and output blocks, built word by word.
class IORecords {
  public:
    IORecords& Int(int32_t v) {
        out.WriteInt(v);
        return *this;
    }
    IORecords& Real(double v) {
        out.WriteReal(v);
        return *this;
    }
    IORecords& Text(const std::string& t) {
        WriteShortText(out, t);
        return *this;
    }
    IORecords& Bytes(size_t n, uint8_t value) {
        const std::vector<uint8_t> bytes(n, value);
        out.WriteBytes(bytes.data(), bytes.size());
        return *this;
    }
    std::vector<uint8_t> Get() const { return out.Bytes(); }
    NodeOutStream out;
};

TEST_F(Streams, InputAndOutputBlocksSurviveSaveAndLoadAndCountTheirVariables) {
    IORecords r;
    r.Int(-1).Int(kTreeBlockVersion).Int(0).Int(8);
    r.Int(kNodoOutput).Int(kFlagNodoDisabilitato).Int(i).Text("valore").Text("c");
    r.Int(kNodoDialog)
        .Int(0)
        .Int(1)
        .Int(i)
        .Text("p")
        .Text("")
        .Int(5)
        .Int(1)
        .Int(4)
        .Int(7)
        .Text("Dati")
        .Text("");
    r.Int(kNodoDlgArray).Int(0).Int(a).Int(2).Int(8).Int(1).Int(2).Text("Matrice").Text("");
    r.Int(kNodoFile).Int(0).Int(1).Int(1).Int(i).Int(12).Int(2).Int(i).Text("dati.csv").Text("").Int(1);
    r.Int(kNodoExecute).Int(0).Int(3).Text("prog").Text("-x").Text("");
    r.Int(kNodoDrawControl).Int(0).Int(3).Int(2).Real(1).Real(2).Real(3).Real(4).Text("");
    r.Int(kNodoStampa).Int(0).Bytes(192, 9).Int(3).Bytes(3, 1).Int(0).Text("pagina");
    r.Int(kNodoFineBlocco).Int(0);
    const std::vector<uint8_t> bytes = r.Get();
    CCADPProcesso back(true);
    ASSERT_EQ(LoadTreeBlock(back, bytes.data(), bytes.size()), TreeBlockResult::kLoaded);
    EXPECT_EQ(SaveTreeBlock(back), bytes);
    EXPECT_EQ(back.GetStoreSize(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(back.children[0]->flags, kFlagNodoDisabilitato);
    EXPECT_EQ(back.children[0]->GetComment(), "c");
    std::vector<VoceVariabile> entries(2);
    entries[0].codice = i;
    entries[1].codice = a;
    back.CountVarUses(entries.data(), 2);
    EXPECT_EQ(entries[0].contatore, 1 + 1 + 2);
    EXPECT_EQ(entries[1].contatore, 1);
    // Their runs pass over them where they do not act (the run program block, told to act also while
    // drawing, would start its program in a drawing run).
    RunRecord run;
    run.mode = kRunSnap;
    run.module = module;
    EXPECT_EQ(back.Execute(run), 0);
}

TEST_F(Streams, OlderFormsOfTheInputBlocksLoadAndSaveInTodaysForm) {
    IORecords r;
    r.Int(-1).Int(4).Int(0).Int(3);
    r.Int(kNodoDialog).Int(0).Int(1).Int(i).Text("p").Text("s").Int(0).Text("Dati").Text("");
    r.Int(kNodoFile).Int(0).Int(0).Int(1).Int(i).Int(1).Int(0).Int(0).Text("f").Text("");
    r.Int(kNodoFineBlocco).Int(0);
    const std::vector<uint8_t> old = r.Get();
    CCADPProcesso back(true);
    ASSERT_EQ(LoadTreeBlock(back, old.data(), old.size()), TreeBlockResult::kLoaded);
    tree_fuzz::CheckTreeBlock(old.data(), old.size());
    EXPECT_EQ(back.children[0]->GetKind(), kNodoDialog);
    EXPECT_EQ(back.children[1]->GetKind(), kNodoFile);
}

TEST_F(Streams, EditFormsCarryNumbersAndDisabledBits) {
    CCADPIfThen* branch = If(*root, "I > 0");
    Assign(*branch, i, "1");
    Assign(*branch, i, "2")->flags = kFlagNodoDisabilitato;
    NodeOutStream bits;
    branch->SaveForEdit(bits, 5);
    EXPECT_EQ(bits.Bytes(), Words({0, 0, 1, 0}));

    NodeOutStream full;
    branch->SaveForEdit(full, 1);
    std::unique_ptr<CCADPNode> copy = CreateNode(kNodoIf, false);
    NodeInStream in(full.Bytes().data(), full.Bytes().size());
    ASSERT_TRUE(copy->LoadForEdit(in, 1, 0));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy->number, branch->number);
    ASSERT_EQ(copy->children.size(), 3u);
    EXPECT_EQ(copy->children[1]->number, branch->children[1]->number);
    EXPECT_EQ(copy->children[1]->flags, kFlagNodoDisabilitato);
    EXPECT_EQ(copy->children[2]->parent, copy.get());

    // Mode 5 back: the bits alone change.
    const std::vector<uint8_t> zeros = Words({0, 0, 0, 0});
    NodeInStream cleared(zeros.data(), zeros.size());
    ASSERT_TRUE(copy->LoadForEdit(cleared, 5, 0));
    EXPECT_EQ(copy->children[1]->flags, 0);
    EXPECT_EQ(static_cast<CCADPIfThen*>(copy.get())->exprText, "I > 0");
}

} // namespace

} // namespace node_stream_test
