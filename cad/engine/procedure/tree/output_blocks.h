// The show-values, assign-variables and assign-array blocks (kinds 50-52), their kept-value
// slots, and the services of the window layer through which they show a line, ask for values and
// edit an array.
#pragma once

#include "cad/engine/procedure/tree/io_block_base.h"

// A slot of kept values holds a variable's whole value, at the variable's size of the moment.
// Kept values that no longer match that size (the variable's bounds, type or text length changed,
// or a stored count disagrees with the stored bytes) are dropped before a slot is used, so that no
// slot is ever read or written beyond the kept block.
//
// The address of slot index of the variable's kept values; a slot past the last is made from the
// variable's current value (slots in between as well). Null when the module has no such variable
// or its value is not available.
uint8_t* GetStoredSlot(KeptValues& kept, RecordModulo& module, int32_t varCode, int32_t index);
// Puts slot index back into the variable (a write access, which stamps it); nothing when there is
// no such slot.
void RestoreStoredSlot(KeptValues& kept, RecordModulo& module, int32_t varCode, int32_t index);
// The byte size of the variable's whole value, 0 when the module has no such variable.
int32_t VariableValueSize(const RecordModulo& module, int32_t varCode);
// The name of the module's variable in the ANSI code page, empty when there is none.
std::string VariableNameOf(const RecordModulo* module, int32_t varCode);

// One row of the input dialog of an assign-variables block.
class CCADPDlgItem {
  public:
    int32_t varCode = 0;
    std::string prefix;
    std::string suffix;
    int32_t alignBits = 0; // bits 0-1 prefix, bits 2-3 suffix: 0 left, 1 centre, 2 right
    KeptValues kept;

    uint8_t* GetStoredSlot(RecordModulo& module, int32_t index) {
        return ::GetStoredSlot(kept, module, varCode, index);
    }
    void RestoreStoredSlot(RecordModulo& module, int32_t index) {
        ::RestoreStoredSlot(kept, module, varCode, index);
    }
    // The label left of the entry field: the prefix, or the variable's name.
    std::string PrefixText(const RecordModulo& module) const;
    // The label right of the entry field: the suffix, or the variable's short rule text.
    std::string SuffixText(const RecordModulo& module) const;
};

// Show values (50).
class CCADPOutput : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t varCode = 0;
    std::string text;

    // Writes "name = value" to the output bar, only while the view redraws on the user's request.
    int32_t Execute(RunRecord& run) override;
    // Takes the edited fields back, moving the use count from the old variable to the new one.
    void TakeEdited(RecordModulo* module, int32_t newVarCode, std::string newText, std::string newComment);

    void UpdateVarCounters(RecordModulo& module, bool add) override {
        UpdateVariableUse(module, varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        CountVariableUse(entries, count, varCode);
    }
    int32_t GetStoreSize() const override { return 8 + ShortTextSize(text) + ShortTextSize(comment); }
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetCodeText() const override;
    int32_t GetImageIndex() const override { return 7; }
    int32_t GetKind() const override { return kNodoOutput; }
};

// Assign variables (51): one row per item.
class CCADPDialog : public IOBlock {
  public:
    using IOBlock::IOBlock;
    using Item = CCADPDlgItem;
    std::vector<Item> items;
    std::string title;
    int32_t runCount = 0; // executions in the current run, not stored

    // In a data-input run asks with the run-time input dialog and keeps the answers; in every
    // other run puts the kept values of this execution back.
    int32_t Execute(RunRecord& run) override;
    void ResetRun() override { runCount = 0; }
    // Takes the edited items (with their kept values) and texts back, moving the use counts from
    // the old items' variables to the new ones'.
    void TakeEdited(RecordModulo* module, std::vector<Item> newItems, std::string newTitle, std::string newComment);

    void UpdateVarCounters(RecordModulo& module, bool add) override {
        for (const Item& item : items)
            UpdateVariableUse(module, item.varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        for (const Item& item : items)
            CountVariableUse(entries, count, item.varCode);
    }
    int32_t GetStoreSize() const override;
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetCodeText() const override;
    int32_t GetImageIndex() const override { return 8; }
    int32_t GetKind() const override { return kNodoDialog; }
};

// Assign array (52).
class CCADPDlgArray : public IOBlock {
  public:
    using IOBlock::IOBlock;
    int32_t varCode = 0;
    std::string title;
    KeptValues kept;
    int32_t runCount = 0; // executions in the current run, not stored

    uint8_t* GetStoredSlot(RecordModulo& module, int32_t index) {
        return ::GetStoredSlot(kept, module, varCode, index);
    }
    void RestoreStoredSlot(RecordModulo& module, int32_t index) {
        ::RestoreStoredSlot(kept, module, varCode, index);
    }

    // In a data-input run lets the user edit the array and keeps the result; in every other run
    // puts the kept value of this execution back.
    int32_t Execute(RunRecord& run) override;
    void ResetRun() override { runCount = 0; }
    void TakeEdited(RecordModulo* module, int32_t newVarCode, std::string newTitle, std::string newComment);

    void UpdateVarCounters(RecordModulo& module, bool add) override {
        UpdateVariableUse(module, varCode, add);
    }
    void CountVarUses(VoceVariabile* entries, int32_t count) const override {
        CountVariableUse(entries, count, varCode);
    }
    int32_t GetStoreSize() const override {
        return 8 + kept.StoreSize() + ShortTextSize(title) + ShortTextSize(comment);
    }
    void SaveData(NodeOutStream& stream) const override;
    bool LoadData(NodeInStream& stream, int32_t version) override;
    std::string GetCodeText() const override;
    int32_t GetImageIndex() const override { return 9; }
    int32_t GetKind() const override { return kNodoDlgArray; }
};

// What these blocks need of the window layer; the procedure windows install it at start-up.
// A service left empty does nothing: no line is shown and every question counts as cancelled.
struct OutputBlockServices {
    // Appends a line (UTF-8, ended by CR LF) to the main window's output bar.
    void (*appendOutput)(const std::string& line) = nullptr;
    // Shows the run-time input dialog for the items with the caption; the confirmed values are
    // written into slot index of every item. 1 on OK.
    int32_t (*askValues)(RecordModulo& module, const std::string& caption, int32_t slot,
                         const std::vector<CCADPDlgItem*>& items) = nullptr;
    // Edits the elements of the array variable in value (its whole value); 1 on OK, and only then
    // value holds the edited elements.
    int32_t (*editArray)(RecordModulo& module, int32_t varCode, const std::string& caption,
                         std::vector<uint8_t>& value) = nullptr;
    // Tells the frame that shows the tree that the document changed (its notification 4).
    void (*documentChanged)(ProcessFrameLink* frame) = nullptr;
};
// Installs the services and returns those installed before.
OutputBlockServices SetOutputBlockServices(const OutputBlockServices& services);
const OutputBlockServices& GetOutputBlockServices();
