/*
 * Fills combo boxes from the string table, the module's layers and its variables, and reports when
 * a variable still has to be chosen. The layer and variable fillers skip entries that do not
 * qualify and return the list position of the wanted one, or -1. Positions therefore differ from
 * layer numbers and variable codes, which travel as item data.
 */
#include "cad/shell/dialog_lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <algorithm>

#include "cad/engine/database/engine_values.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/variables.h"
#include "cad/shell/shell_message.h"
#include "platform/ui/dialog.h"

namespace {

constexpr int32_t kValueLayerTable = 41; // address of the entry of layer -127
constexpr int32_t kValueVariableCount = 12;
constexpr int kEdgeWidth = 2;
constexpr int32_t kMsgScegliVariabile = 571;

} // namespace

// An entry is unused only when all its bytes are 0, whichever field they belong to.
bool LayerInUse(const VoceLayer& entry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
    return std::any_of(bytes, bytes + sizeof entry, [](uint8_t b) { return b != 0; });
}

QString LayerName(const VoceLayer& entry) {
    const char16_t* name = entry.nome;
    // A name that fills the whole field has no NUL; the search then stops at the field's end.
    const auto end = std::find(name, name + std::size(entry.nome), u'\0');
    return QString::fromUtf16(name, end - name);
}

VoceLayer* LayerTable(RecordModulo& module) {
    VoceLayer* table = nullptr;
    LoadValueMD(module, &table, kValueLayerTable);
    return table;
}

void FillComboFromStrings(CDialog* dialog, int id, int32_t firstId, int32_t count) {
    auto* combo = dialog ? qobject_cast<QComboBox*>(dialog->GetDlgItem(id)) : nullptr;
    if (!combo) return;
    combo->clear();
    for (int32_t i = 0; i < count; ++i)
        combo->addItem(ShellString(firstId + i));
}

void FitComboDropWidth(QComboBox* combo) {
    if (!combo) return;
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    const int scrollBar = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
    // A widest text of 100 pixels and a scroll bar of 16 give 100 + 4 + 16 = 120.
    combo->view()->setMinimumWidth(widest + 2 * kEdgeWidth + scrollBar);
}

int32_t FillLayerCombo(QComboBox* combo, RecordModulo& module, int32_t layer) {
    if (!combo) return -1;
    combo->clear();
    VoceLayer* table = LayerTable(module);
    int32_t selected = -1;
    for (int32_t number = kLayerMin; table && number <= kLayerMax; ++number) {
        // The table starts with layer -127, so layer 0 is at index 127.
        const VoceLayer& entry = table[number - kLayerMin];
        // Layer 0 is listed even when its entry is empty.
        if (number != 0 && !LayerInUse(entry)) continue;
        // The count before adding is the position the new item will get.
        if (number == layer) selected = combo->count();
        combo->addItem(QStringLiteral("%1  %2").arg(number, 3).arg(LayerName(entry)), number);
    }
    combo->setCurrentIndex(selected);
    FitComboDropWidth(combo);
    return selected;
}

int32_t FillVariableList(RecordModulo& module, QComboBox* combo, int32_t code, int32_t valueType,
                         int32_t dimensionMask) {
    if (!combo) return -1;
    combo->clear();
    int32_t count = 0;
    LoadValueMD(module, &count, kValueVariableCount);
    int32_t found = -1;
    for (int32_t position = 1; position <= count; ++position) {
        VoceVariabile entry{};
        const uint8_t* value = nullptr;
        ElementoNomeVariabile nameElement{};
        const char16_t* name = nullptr;
        // The negated position asks for a variable by its place in the list; its code comes back
        // in the entry.
        GetVariabile(module, entry, value, nameElement, name, -position);
        if (valueType != 0 && valueType != entry.tipo) continue;
        // Bit n of the mask admits n dimensions: a mask of 5 takes 0 and 2 but refuses 1. Testing
        // for more than 2 first keeps the shift small.
        if (entry.dimensioni > 2 || !(dimensionMask & (1 << entry.dimensioni))) continue;
        if (entry.codice == code) found = combo->count();
        // The length is in bytes and UTF-16 units take two, so 10 bytes give 5 characters.
        combo->addItem(QString::fromUtf16(name, name ? nameElement.lunghezza / 2 : 0), entry.codice);
    }
    FitComboDropWidth(combo);
    // Unlike FillLayerCombo, this leaves the selection to the caller.
    return found;
}

bool RefuseNoVariable(const CDialog& dialog, int id, int32_t noneInModule) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    // With entries in the list the user is told to choose one; an empty or absent list gives the
    // caller's own message.
    ShellMessageBox(combo && combo->count() > 0 ? kMsgScegliVariabile : noneInModule,
                    platform::MessageIcon::Exclamation);
    if (QWidget* control = dialog.GetDlgItem(id)) control->setFocus();
    return false;
}
