// The drawing block: its object is drawn, hit-tested, exported or exploded by the engine routine
// of the run's mode each time a run reaches the block.
#include <algorithm>
#include <cstdint>

#include "cad/engine/commands/explode.h"
#include "cad/engine/commands/selection_list.h"
#include "cad/engine/commands/snap.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/module_lists.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/object_access.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/exchange/clipboard_document.h"
#include "cad/engine/exchange/metafile_export.h"
#include "cad/engine/exchange/selection_export.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/extents_compute.h"
#include "cad/engine/render/repaint.h"
#include "cad/engine/render/selection_drawing.h"
#include "cad/engine/procedure/expression/tree_stream.h"
#include "cad/engine/procedure/tree/blocks.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/execution.h"
#include "cad/engine/procedure/tree/node_stream.h"
#include "platform/core/codepage.h"

namespace {

constexpr int32_t kMsgOggettoNullo = 3232; // "Oggetto disegno nullo"
constexpr int32_t kNomeTipoNullo = 2002;   // "NULL"

// Gives 0 when there is no such object. Codes of 0 or below are not searched for at all.
int32_t ObjectPosition(const RecordModulo& module, int32_t code) {
    return code > 0 ? BoxElementFind(module.oggetti, code) : 0;
}

bool PlacesModule(int32_t type) {
    return type == kModuloDisegno || type == kModuloBlocco || type == kModuloProcesso || type == kModuloProcedura;
}

// The name of the module that the object at position places; empty when the document does not
// hold it.
std::string PlacedModuleName(const RecordModulo& module, int32_t position) {
    // Each lookup below depends on the one before it, and the first that fails ends with an empty
    // name. The module is looked for in its table before its record is requested.
    const CodeTextServices& services = GetCodeTextServices();
    RecordDocumento* document = services.document ? services.document() : nullptr;
    if (!document) return {};
    int32_t kind = 0;
    int32_t code = 0;
    GetModuloOggetto(module, position, kind, code);
    if (IndiceTipoModulo(kind) == 0) return {};
    Box* table = nullptr;
    GetPointerBoxModuli(*document, kind, table);
    if (!table || BoxElementFind(*table, code) == 0) return {};
    RecordModulo* placed = nullptr;
    GetPointerModulo(*document, kind, code, placed);
    if (!placed) return {};
    const char16_t* name = placed->nome;
    // The name sits in a fixed array that may be full, without a closing zero. The search
    // therefore stops at kLenNomeModulo, and a full array gives all its characters.
    const char16_t* end = std::find(name, name + kLenNomeModulo, u'\0');
    return platform::Utf16ToUtf8(std::u16string_view(name, static_cast<size_t>(end - name)));
}

} // namespace

// Finds the object's position, hands it to the engine routine of the run's mode, then reads the
// outcome from the module's view values. The engine calls return nothing that is used here, so
// errors and stop requests are seen only through those values.
int32_t CCADPDisegno::Execute(RunRecord& run) {
    int32_t result = 0;
    // Runs before the checks on the object, so a null block goes through the prologue too. When it
    // returns true, its result ends the call.
    if (Prologue(run, true, true, result)) return result;
    if (objectCode == 0 || !run.module) return kRunOk;
    RecordModulo& module = *run.module;
    const int32_t position = ObjectPosition(module, objectCode);
    // An object that is no longer in the module is not an error; the run goes on with the next
    // block.
    if (position == 0) return kRunOk;
    RecordDocumento* document = run.drawContext;
    // Stays 0 for modes that cannot be interrupted here. Drawing, snapping and drawing the
    // selection set it to the view value to be tested after the switch.
    int32_t stopValue = 0;
    switch (run.mode) {
    case kRunDisegna:
        if (document) DisegnaOggettoCDM(*document, module, position);
        stopValue = kGRCValoreStop;
        break;
    case kRunSnap:
        if (document && run.snapArgs.list && run.snapArgs.x && run.snapArgs.y) {
            // position is const, so the snap routine gets a copy of its own to work on.
            int32_t at = position;
            SnapOggettiModulo(*document, module, *run.snapArgs.list, at, *run.snapArgs.x, *run.snapArgs.y);
        }
        stopValue = kGRCValoreSnapFinito;
        break;
    case kRunSeleziona:
        if (document && run.selectArgs.input)
            SelectListDraw(*document, module, *run.selectArgs.input, run.selectArgs.checkKind, position);
        break;
    case kRunDisegnaSelezione:
        if (document) DisegnaOggettoSKEIndice(*document, module, run.selectArgs.inputBytes, position);
        stopValue = kGRCValoreStop;
        break;
    case kRunDisegnaMarcati:
        // One shared bit is enough: flags 6 with mask 2 draws the object, flags 6 with mask 1 does
        // not.
        if (document && (flags & run.flagMask) != 0) DisegnaOggettoCDM(*document, module, position);
        break;
    case kRunEsporta:
        // This mode and the clipboard one take no document, so they work even when the run has no
        // draw context.
        EsportaGIFKE_Oggetto(module, position);
        break;
    case kRunAppunti:
        EsportaClipboard_Oggetto(module, position);
        break;
    case kRunDisegnaSempre:
        if (document) DisegnaOggettoCDM(*document, module, position);
        break;
    case kRunMetafile:
        // A metafile run draws the selected objects through the metafile's own view record.
        if (document) EsportaMetafile_Oggetto(*document, module, position);
        break;
    case kRunEsplodi:
        if (document) InserisciOggettoTrasformato(*document, module, position);
        break;
    case kRunLimiti:
        if (document) LimitiOggetto(*document, module, position);
        break;
    default:
        break;
    }
    // Read after every mode and before the stop value, so an error takes precedence over an
    // interruption. Any nonzero value is returned as the result of the run.
    if (const int32_t error = RunViewValue(module, kGRCValoreErrore)) return error;
    // Only a value of exactly 1 interrupts the run. With stopValue 0 the view value is not read.
    if (stopValue != 0 && RunViewValue(module, stopValue) == 1) return kRunInterrotto;
    return kRunOk;
}

void CCADPDisegno::DrawMarked(RunRecord& run, int32_t drawMode) {
    if (objectCode < 1 || !run.module || !run.drawContext) return;
    // The mode stays set on the module after the call, even when the object is not found. A caller
    // that goes on drawing has to set the mode it needs, as PauseHere does.
    SetModeDrawModulo(*run.module, drawMode);
    if (const int32_t position = ObjectPosition(*run.module, objectCode))
        DisegnaOggettoCDM(*run.drawContext, *run.module, position);
}

int32_t CCADPDisegno::PauseHere(RunRecord& run) {
    // Inverted while paused; the second inversion gives the picture back.
    DrawMarked(run, kModoInverti);
    const int32_t result = Pause();
    DrawMarked(run, kModoInverti);
    // Without this step the module would stay in inverting mode and the objects drawn next would
    // come out inverted.
    if (run.module) SetModeDrawModulo(*run.module, kModoOggetti);
    return result;
}

int32_t CCADPDisegno::FindDrawingNode(int32_t code, CCADPNode*& node) {
    // node is written only on a match, so a caller may pass the same variable to block after block
    // until one returns 1.
    if (objectCode != code) return 0;
    node = this;
    return 1;
}

void CCADPDisegno::CollectObjectCodes(std::vector<int32_t>& codes) const {
    // Codes are appended without a check for duplicates: two blocks showing object 5 add 5 twice.
    if (objectCode > 0) codes.push_back(objectCode);
}

void CCADPDisegno::SaveData(NodeOutStream& stream) const {
    // LoadData reads in this same order, flags first and then the code, so the two must change
    // together.
    stream.WriteInt(flags);
    stream.WriteInt(objectCode);
}

bool CCADPDisegno::LoadData(NodeInStream& stream, int32_t version) {
    if (!ReadNodeFlags(stream, version, flags) || !stream.ReadInt(objectCode)) return false;
    // Blocks of versions 2 to 5 stored a text that is no longer kept.
    const int32_t v = StreamVersion(version);
    std::string dropped;
    // The old text has to be read even though it is dropped, or the next node would start reading
    // in the middle of it. Version 4 reads it and fails if that fails; versions 1 and 6 succeed at
    // once.
    return v < 2 || v > 5 || ReadShortText(stream, dropped);
}

std::string CCADPDisegno::GetCodeText() const {
    const RecordModulo* module = FrameModule();
    if (objectCode == 0) return WithCommentSuffix(CodeTextString(kMsgOggettoNullo), comment);
    // GetTipoOggetto takes the object code in this variable and replaces it with the type, hence
    // the odd starting value. Without a module there is nothing to ask, and the type becomes 0.
    int32_t type = objectCode;
    if (module)
        GetTipoOggetto(*module, type);
    else
        type = 0;
    const CodeTextServices& services = GetCodeTextServices();
    const std::string typeName =
        CodeTextString(services.objectTypeNameId ? services.objectTypeNameId(type) : kNomeTipoNullo);
    // Printed as unsigned, so a code of -1 would read 4294967295.
    const std::string code = std::to_string(static_cast<uint32_t>(objectCode));
    // An object that places a module leads with the module's name: object 12 of type "Block"
    // placing "Door" reads "Door (Block 12)". Any other object gives its type and code, such as
    // "Line (12)".
    std::string text = module && PlacesModule(type)
                           ? PlacedModuleName(*module, ObjectPosition(*module, objectCode)) + " (" + typeName + ' ' + code + ')'
                           : typeName + " (" + code + ')';
    return WithCommentSuffix(std::move(text), comment);
}
