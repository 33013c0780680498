#include "cad/engine/database/style_table.h"

#include "cad/app/services/engine_services.h"
#include "cad/engine/database/module_record.h"

namespace {

bool ValidStyleKind(int32_t kind) {
    return kind >= kStileColore && kind <= kStilePunto;
}

// Colours have no preview scale; dimensions are previewed at 1 : 7, the rest at 1 : 1.
double PreviewScale(int32_t kind) {
    if (kind == kStileColore) return 0.0;
    if (kind == kStileQuota) return 7.0;
    return 1.0;
}

bool SetHead(StiliModulo& table, int32_t kind) {
    if (!ValidStyleKind(kind)) {
        CADFatalError("CreateStiliModuloSetScala");
        return false;
    }
    table.testa.tipo = kind;
    table.testa.codiceCorrente = 1;
    table.testa.scala = PreviewScale(kind);
    table.testa.scala2 = -table.testa.scala;
    return true;
}

} // namespace

void CreateStiliModuloSetScala(StiliModulo& table, int32_t kind) {
    table = StiliModulo{};
    if (!SetHead(table, kind)) return;
    CreateBox(table.voci, kBoxStili);
    CreateBox(table.nomi, kBoxDati);
}

void InitTestaStiliModulo(StiliModulo& table, int32_t kind) {
    SetHead(table, kind);
}

void TerminateStiliModulo(StiliModulo& table) {
    TerminateBox(table.voci);
    TerminateBox(table.nomi);
}

void CopyStiliModulo(StiliModulo& target, const StiliModulo& source) {
    target.testa = source.testa;
    CopyBox(target.voci, source.voci);
    CopyBox(target.nomi, source.nomi);
}

StiliModulo* PointerStiliModulo(RecordModulo& module, int32_t kind) {
    if (!ValidStyleKind(kind)) {
        CADFatalError("PointerStiliModulo");
        return nullptr;
    }
    return &module.stili[kind - kStileColore];
}
