/*
 * Builds document and module templates that keep settings but no content, and loads chosen parts
 * of a stored module template into an existing module. Emptying is done on a copy, so the source
 * keeps its objects and variables. A template file is a header followed by one module; the read
 * path takes that module into a temporary and passes it to the same routine that applies a
 * template already in memory. Temporary modules carry the template file's kind while they are
 * written or read and get an ordinary kind back before they are freed.
 */
#include "cad/engine/database/templates.h"

#include <cstring>
#include <utility>

#include "cad/engine/database/box.h"
#include "cad/engine/database/code_tables.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_messages.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_file.h"
#include "cad/engine/database/module_merge.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/standard_styles.h"
#include "cad/engine/database/view_record.h"
#include "cad/services/import_name_wizard.h"
#include "cad/services/module_read_check.h"
#include "cad/services/procedure_tree.h"

namespace {

// CreateModelloDocumento empties just the tables of the kinds listed here; a kind left out would
// keep its objects in the template.
constexpr int32_t kOrdineTipi[5] = {kModuloProcedura, kModuloProcesso, kModuloDisegno, kModuloBlocco,
                                    kModuloVariabili};
// View codes that keep the target's values when graphic settings are loaded.
constexpr int32_t kCodiciVistaPropri[7] = {11, 12, 13, 19, 14, 15, 16};

bool HasTree(int32_t kind) { return kind == kModuloProcesso || kind == kModuloProcedura; }

// The kind is saved first because TerminateBox resets it to 0, and CreateBox needs it.
void EmptyBox(Box& box) {
    const int32_t kind = box.kind;
    TerminateBox(box);
    CreateBox(box, kind);
}

// Objects, variables and their names go; every style entry becomes unused.
void EmptyModule(RecordModulo& module) {
    EmptyBox(module.oggetti);
    EmptyBox(module.variabili);
    EmptyBox(module.nomiVariabili);
    // The entries themselves stay and just their use counter, the fourth head word, goes to 0.
    // RiduceStili run on such a table would therefore remove them.
    for (StiliModulo& table : module.stili)
        for (int32_t pos = 1; pos <= table.voci.count; ++pos)
            reinterpret_cast<BoxElementHead*>(BoxElement(table.voci, pos, sizeof(BoxElementHead)))->fourth = 0;
}

// The new block is allocated and filled before the old one is released, so a failed allocation
// leaves block and size as they were.
void ReplaceBlock(void*& block, int32_t& size, const void* from, int32_t fromSize) {
    void* fresh = nullptr;
    Allocate(fresh, fromSize > 0 ? fromSize : 0);
    if (!fresh) return;
    if (fromSize > 0 && from) std::memcpy(fresh, from, static_cast<size_t>(fromSize));
    if (block) Deallocate(block);
    block = fresh;
    size = fromSize;
}

} // namespace

void CreateModelloDocumento(RecordDocumento& source, RecordDocumento& modello) {
    CopyDocumento(modello, source);
    for (int32_t kind : kOrdineTipi) {
        Box* table = nullptr;
        GetPointerBoxModuli(modello, kind, table);
        if (!table) return;
        for (int32_t pos = 1; pos <= table->count; ++pos) {
            auto& element = *reinterpret_cast<ElementModulo*>(BoxElement(*table, pos, sizeof(ElementModulo)));
            // Cleared before the null test, so an element without a module also ends with counter
            // 0.
            element.counter = 0;
            if (!element.modulo) continue;
            // Emptying comes before the tree is rebuilt, so the new tree is made for a module that
            // no longer has objects.
            EmptyModule(*element.modulo);
            if (HasTree(kind)) {
                DeleteProcessoTree(*element.modulo);
                CreateProcessoTree(*element.modulo);
            }
        }
    }
}

void SalvaModelloModulo(platform::FileHandle file, RecordModulo& module, int32_t mode) {
    if (mode == kControlloSovrascrittura) {
        int32_t result = 0;
        ControlCodiciFile2(file, kFileModelloModulo, kControlloSovrascrittura, result);
        if (result != 0) return;
    }
    // This first header holds the place in front of the module; its length and checksum are known
    // only after the module is written.
    CodiciFile2 header;
    GetCodiciFile2(header, kFileModelloModulo);
    WriteFile(file, 1, &header, kSizeCodiciFile2);

    RecordModulo copy;
    CreateModulo(copy, module.tipo);
    CopyModulo(copy, module);
    copy.tipo = kFileModelloModulo;
    EmptyModule(copy);
    WriteModulo(file, copy);
    copy.tipo = module.tipo; // so that the copy's procedure tree, if any, is freed with it
    TerminateModulo(copy);

    int32_t end = 0;
    GetFilePointer(file, end);
    // File positions count from 1 and end is the position after the last byte: end 5001 means 5000
    // bytes.
    header.lenFile = end - 1;
    // The checksum covers the header including this field, so the field must be 0 while the sum is
    // taken.
    header.crc = 0;
    header.crc = NumberCRC(&header, kSizeCodiciFile2);
    WriteFile(file, 1, &header, kSizeCodiciFile2);
    // Cuts off what a longer overwritten file would leave behind the new module.
    TruncateFile(file, end);
}

void ApplicaModelloModulo(RecordModulo& modello, RecordModulo& module, int32_t mask) {
    if (module.tipo == kModuloVariabili) return;
    if (mask & kModelloIcona) ReplaceBlock(module.icona, module.dimIcona, modello.icona, modello.dimIcona);
    if (mask & kModelloDescrizione)
        ReplaceBlock(module.descrizione, module.dimDescrizione, modello.descrizione, modello.dimDescrizione);
    if ((mask & kModelloGrafica) && module.grc && modello.grc) {
        int32_t kept[7] = {};
        // The copy below overwrites the whole stored view block, so these values are taken out
        // before it and put back after it. They pass through int32 cells: a code added to the list
        // needs a value of that size, and the count 7 changed here too.
        for (int32_t i = 0; i < 7; ++i) LoadValueGRC(module, &kept[i], kCodiciVistaPropri[i]);
        std::memcpy(module.grc + kGRCStoredOffset, modello.grc + kGRCStoredOffset, kGRCStoredSize);
        for (int32_t i = 0; i < 7; ++i) StoreValueGRC(module, &kept[i], kCodiciVistaPropri[i]);
    }
    if (mask & kModelloStampa) std::memcpy(module.stampa, modello.stampa, kSizePrintSettings);
    if (mask & kModelloLayer) {
        for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer) {
            // A layer whose flags are 0 or above in the template leaves the module's own entry
            // alone; layer 0 is copied whatever its flags.
            const VoceLayer& from = modello.layer[IndiceLayer(layer)];
            if (from.flags < 0 || layer == 0) module.layer[IndiceLayer(layer)] = from;
        }
    }
    if (mask & kModelloStili) {
        // The code tables carry the style mapping from one call to the next, so the order matters:
        // the template's styles, the match against the module, the additions, the wizard, and the
        // merge last.
        TabelleCodici tables;
        CreateTabelleCodici(tables);
        RipristinaColoriStandard(modello.stili[0]);
        MappaStiliModulo(modello, tables);
        AbbinaStiliMappe(module, modello, tables);
        AggiungiStiliMappe(module, tables);
        // The wizard asks for a document, and a lone module has none to give, so it gets an empty
        // one.
        RecordDocumento empty;
        CreateDocumento(empty);
        int32_t cancelled = 0;
        ShowImportNameWizard(empty, module, tables, cancelled);
        TerminateDocumento(empty);
        if (cancelled == 0) IncorporaModulo(module, modello, tables, 0, 0);
        TerminateTabelleCodici(tables);
    }
}

void CaricaModelloModulo(platform::FileHandle file, RecordModulo& module, void*& undo, int32_t mask,
                         int32_t& result) {
    // Set to refused at the start so that the early returns need not set it. A cancelled name
    // wizard still ends with 0.
    result = 1;
    int32_t check = 0;
    ControlCodiciFile2(file, kFileModelloModulo, kControlloApertura, check);
    if (check != 0) return;

    // The stored module is outside input: read it whole into a module of its own first, so a
    // damaged template changes nothing.
    CodiciFile2 header;
    ReadFile(file, 1, &header, kSizeCodiciFile2);
    RecordModulo modello;
    CreateModulo(modello, kModuloDisegno);
    modello.tipo = kFileModelloModulo;
    int32_t read = 0;
    ReadModulo(file, modello, read);
    // A template is saved without objects and variables (their styles would have no place to go
    // in the merge): one that holds any was not written as a template and is refused.
    if (read == 0 && (modello.oggetti.count != 0 || modello.variabili.count != 0)) read = kMsgFileIncompatibile;
    if (read != 0) {
        modello.tipo = kModuloDisegno;
        TerminateModulo(modello);
        int32_t button = 0;
        MessageCode(read, button);
        return;
    }
    // The styles it brings are checked by the shell, as a document's are, before they are
    // merged: only then are they taken.
    if ((mask & kModelloStili) && module.tipo != kModuloVariabili) ControllaModuloLetto(modello);
    // The two swaps must stay paired around the call; leaving between them would keep the caller's
    // buffer in the module.
    std::swap(module.undo, undo);
    ApplicaModelloModulo(modello, module, mask);
    std::swap(module.undo, undo);
    modello.tipo = kModuloDisegno;
    TerminateModulo(modello);
    result = 0;
}
