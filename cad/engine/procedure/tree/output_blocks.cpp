// Runs, stored records, code texts and edits of the show-values, assign-variables and
// assign-array blocks, and their kept-value slots.
#include "cad/engine/procedure/tree/output_blocks.h"

#include <cstring>

#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/engine/procedure/tree/action_host.h" // the run-time errors of the input and output blocks
#include "cad/engine/procedure/tree/code_text.h"
#include "platform/core/codepage.h"

namespace {

// Runs, edits and stores three blocks that exchange variable values with the user through these
// callbacks, each tested before it is called. Execute first lets Prologue decide whether the block
// acts at all. The two assign blocks then use runCount as a slot index: a data-input run asks for
// values and applies the slot, while other runs put the slot kept for that execution back into the
// module. Edits move the variables' use counts along with the codes, and LoadData follows the
// field order of SaveData, with branches for older versions.
OutputBlockServices g_services;

constexpr int32_t kViewValueRidisegna = 1; // view value whose bit 0 the view sets on View > Redraw

// The variable's work record when the module holds the variable with a current value of its
// size; false otherwise.
bool LoadVariable(const RecordModulo& module, int32_t varCode, CCADVarValue& variable) {
    if (varCode <= 0 || !variable.Load(module, varCode) || !variable.value) return false;
    const int32_t size = variable.GetValueSize();
    // The size worked out from the definition must equal the stored length, since callers copy
    // that many bytes to and from the value.
    return size > 0 && size == variable.entry.lunghezza;
}

// Moves the use count from the old variable to the new one when they differ.
void MoveVariableUse(RecordModulo* module, int32_t& varCode, int32_t newCode) {
    if (newCode == varCode) return;
    // The old code is released before it is overwritten. Codes of 0 or less stand for no variable
    // and are not counted; without a module just the code changes.
    if (module && varCode > 0) UpdateVariableUse(*module, varCode, false);
    varCode = newCode;
    if (module && varCode > 0) UpdateVariableUse(*module, varCode, true);
}

} // namespace

// Returns the former set so that a caller can put it back afterwards.
OutputBlockServices SetOutputBlockServices(const OutputBlockServices& services) {
    const OutputBlockServices before = g_services;
    g_services = services;
    return before;
}

const OutputBlockServices& GetOutputBlockServices() {
    return g_services;
}

// ---- kept values ----------------------------------------------------------------------------

int32_t VariableValueSize(const RecordModulo& module, int32_t varCode) {
    CCADVarValue variable;
    // Zero means there is no usable variable, as LoadVariable refuses an empty value.
    return LoadVariable(module, varCode, variable) ? variable.GetValueSize() : 0;
}

std::string VariableNameOf(const RecordModulo* module, int32_t varCode) {
    CCADVarValue variable;
    // Uses Load rather than LoadVariable, so a variable without a current value still gives its
    // name.
    return module && varCode > 0 && variable.Load(*module, varCode) ? variable.GetName() : std::string();
}

uint8_t* GetStoredSlot(KeptValues& kept, RecordModulo& module, int32_t varCode, int32_t index) {
    CCADVarValue variable;
    if (!LoadVariable(module, varCode, variable)) return nullptr;
    // Missing slots start from the current value: with one slot of 8 bytes, asking for index 3
    // grows the block to 32 bytes and fills slots 1 to 3. The pointer leads into kept.bytes and
    // holds until that block changes.
    return kept.Slot(index, variable.value, variable.GetValueSize());
}

// Makes no slots, unlike GetStoredSlot: where nothing was kept for this execution the variable
// stays as it is.
void RestoreStoredSlot(KeptValues& kept, RecordModulo& module, int32_t varCode, int32_t index) {
    CCADVarValue variable;
    if (kept.bytes.empty() || !LoadVariable(module, varCode, variable)) return;
    const int32_t size = variable.GetValueSize();
    // Fitted before the index test, because values kept at another size are dropped here and count
    // falls to 0.
    kept.FitTo(size);
    if (index < 0 || index >= kept.count) return;
    VoceVariabile* entry = nullptr;
    uint8_t* current = nullptr;
    // The slot is written through the address looked up in the module, not through the work record
    // loaded above.
    PointerValoreVariabile(module, entry, current, varCode, 2);
    if (current) kept.Restore(index, current, size);
}

std::string CCADPDlgItem::PrefixText(const RecordModulo& module) const {
    // A prefix typed for the item wins; the variable's name is the fallback and needs converting
    // from ANSI first.
    return prefix.empty() ? CodeTextFromAnsi(VariableNameOf(&module, varCode)) : prefix;
}

std::string CCADPDlgItem::SuffixText(const RecordModulo& module) const {
    // The same rule as for the prefix, with the variable's short rule text as the fallback.
    if (!suffix.empty()) return suffix;
    CCADVarValue variable;
    return varCode > 0 && variable.Load(module, varCode) ? CodeTextFromAnsi(variable.GetShortRuleText())
                                                         : std::string();
}

// ---- show values ----------------------------------------------------------------------------

int32_t CCADPOutput::Execute(RunRecord& run) {
    int32_t result = 0;
    // True means the execution ends here with the result Prologue has set.
    if (Prologue(run, true, true, result)) return result;
    // Without bit 0 of the view value the block prints nothing and the run goes on.
    if (!run.module || (RunViewValue(*run.module, kViewValueRidisegna) & 1) == 0) return 0;
    CCADVarValue variable;
    if (!LoadVariable(*run.module, varCode, variable)) return 0;
    // The value in UTF-8 from its own UTF-16 text, so that a text value shows every character.
    std::string line = CodeTextFromAnsi(variable.GetName() + " = ") +
                       platform::Utf16ToUtf8(variable.FormatValueText(false, true)) + "\r\n";
    // Text "Total" and a variable N whose value reads 5 give "Total N = 5" and a line end.
    if (!text.empty()) line = text + ' ' + line;
    if (g_services.appendOutput) g_services.appendOutput(line);
    return 0;
}

void CCADPOutput::TakeEdited(RecordModulo* module, int32_t newVarCode, std::string newText, std::string newComment) {
    text = std::move(newText);
    comment = std::move(newComment);
    // Takes varCode by reference and needs the old code still in it; assigning the new one earlier
    // would leave the use counts unmoved.
    MoveVariableUse(module, varCode, newVarCode);
}

void CCADPOutput::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(flags);
    stream.WriteInt(varCode);
    WriteShortText(stream, text);
    WriteShortText(stream, comment);
}

bool CCADPOutput::LoadData(NodeInStream& stream, int32_t version) {
    // The chain reads in the order SaveData writes and stops at the first field that fails.
    return ReadNodeFlags(stream, version, flags) && stream.ReadInt(varCode) && ReadShortText(stream, text) &&
           ReadShortText(stream, comment);
}

// ---- assign variables -----------------------------------------------------------------------

int32_t CCADPDialog::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    if (!run.module) return 0;
    RecordModulo& module = *run.module;
    if (run.mode == kRunInputDati) {
        // The rows point into items, so the list must not be resized while the dialog is open.
        std::vector<Item*> rows;
        for (Item& item : items)
            rows.push_back(&item);
        // Anything but 1 counts as not confirmed, and so does a missing callback.
        const bool confirmed = g_services.askValues && g_services.askValues(module, title, runCount, rows) == 1;
        if (confirmed) {
            // The entered values are taken from slot runCount of each item, so askValues has to
            // have put them there before it returns 1.
            for (Item& item : items)
                item.RestoreStoredSlot(module, runCount);
            if (frame && g_services.documentChanged) g_services.documentChanged(frame);
        } else if (items.empty()) {
            result = kRunAnnullato;
        }
    } else {
        // Replays the values kept for the same execution: the third pass of a loop reads slot 2.
        for (Item& item : items)
            item.RestoreStoredSlot(module, runCount);
    }
    // Counted on both branches, confirmed or not, so that slot numbers stay in step between input
    // runs and later ones.
    ++runCount;
    return result;
}

void CCADPDialog::TakeEdited(RecordModulo* module, std::vector<Item> newItems, std::string newTitle,
                             std::string newComment) {
    // The old uses are taken off while items still holds the old codes; the new ones are added
    // after the exchange.
    if (module) UpdateVarCounters(*module, false);
    items = std::move(newItems);
    if (module) UpdateVarCounters(*module, true);
    title = std::move(newTitle);
    comment = std::move(newComment);
}

int32_t CCADPDialog::GetStoreSize() const {
    // The first 8 bytes are flags and item count; the 8 for each item are its code and alignBits.
    // A field added to SaveData has to be counted here too.
    int32_t size = 8 + ShortTextSize(title) + ShortTextSize(comment);
    for (const Item& item : items)
        size += 8 + ShortTextSize(item.prefix) + ShortTextSize(item.suffix) + item.kept.StoreSize();
    return size;
}

void CCADPDialog::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(flags);
    stream.WriteInt(static_cast<int32_t>(items.size()));
    for (const Item& item : items) {
        stream.WriteInt(item.varCode);
        WriteShortText(stream, item.prefix);
        WriteShortText(stream, item.suffix);
        stream.WriteInt(item.alignBits);
        item.kept.Write(stream);
    }
    WriteShortText(stream, title);
    WriteShortText(stream, comment);
}

bool CCADPDialog::LoadData(NodeInStream& stream, int32_t version) {
    const int32_t v = StreamVersion(version);
    int32_t count = 0;
    if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(count)) return false;
    // Every item takes at least its code and two text lengths.
    if (count < 0 || static_cast<size_t>(count) > stream.Remaining() / 6) return false;
    // Fresh items give the fields that older versions lack their default values.
    items.assign(static_cast<size_t>(count), Item{});
    for (Item& item : items) {
        if (!stream.ReadInt(item.varCode) || !ReadShortText(stream, item.prefix) || !ReadShortText(stream, item.suffix))
            return false;
        // Versions 5 and 6 have alignBits without kept values; from 7 on both are stored.
        if (v > 4 && !stream.ReadInt(item.alignBits)) return false;
        if (v > 6 && !item.kept.Read(stream)) return false;
    }
    int32_t ignored = 0;
    // Up to version 4 one word follows the items; it is skipped so that the title is read from the
    // right place.
    if (v <= 4 && !stream.ReadInt(ignored)) return false;
    return ReadShortText(stream, title) && ReadShortText(stream, comment);
}

// ---- assign array ---------------------------------------------------------------------------

int32_t CCADPDlgArray::Execute(RunRecord& run) {
    int32_t result = 0;
    if (Prologue(run, true, true, result)) return result;
    if (!run.module) return 0;
    RecordModulo& module = *run.module;
    if (run.mode == kRunInputDati) {
        const int32_t size = VariableValueSize(module, varCode);
        // Made from the current value if missing, so the editor opens on what was kept for this
        // execution, or else on the variable as it stands.
        uint8_t* slot = GetStoredSlot(module, runCount);
        if (slot && g_services.editArray) {
            // The editor works on a copy, so leaving it without confirming keeps the slot
            // unchanged. A slot that is not null implies a size above 0.
            std::vector<uint8_t> value(slot, slot + size);
            if (g_services.editArray(module, varCode, title, value) == 1 &&
                static_cast<int32_t>(value.size()) == size) {
                // The dialog does not touch the kept values, so the slot is still where it was.
                std::memcpy(slot, value.data(), value.size());
                RestoreStoredSlot(module, runCount);
            }
        }
    } else {
        RestoreStoredSlot(module, runCount);
    }
    // Advances even when there was no slot or no confirmation, and the result is 0 in either case,
    // so the run continues.
    ++runCount;
    return 0;
}

void CCADPDlgArray::TakeEdited(RecordModulo* module, int32_t newVarCode, std::string newTitle, std::string newComment) {
    title = std::move(newTitle);
    comment = std::move(newComment);
    // Comes with the old varCode still in place, which MoveVariableUse needs to release its use.
    MoveVariableUse(module, varCode, newVarCode);
}

void CCADPDlgArray::SaveData(NodeOutStream& stream) const {
    stream.WriteInt(flags);
    stream.WriteInt(varCode);
    // Stands between the code and the title, where LoadData expects it from version 8 on.
    kept.Write(stream);
    WriteShortText(stream, title);
    WriteShortText(stream, comment);
}

bool CCADPDlgArray::LoadData(NodeInStream& stream, int32_t version) {
    // Cleared first because a record older than version 8 brings no kept values, and those of the
    // former content must not survive.
    kept = KeptValues{};
    if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(varCode)) return false;
    if (StreamVersion(version) >= 8 && !kept.Read(stream)) return false;
    return ReadShortText(stream, title) && ReadShortText(stream, comment);
}
