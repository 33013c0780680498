#include "cad/engine/exchange/metafile_export.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/dispatch.h"
#include "cad/engine/render/draw_mode.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/repaint.h"

namespace {

MetafileProcessoFn gMetafileProcesso = nullptr;

// The selection flags of the module being exported, by position.
struct Selezione {
    const RecordModulo* module;
    std::vector<uint8_t> flags;
};
std::vector<Selezione> gSelezioni;

// What of the module's view the metafile view takes over: the world window (origin, size,
// diagonal and scale), the view and repaint boxes and the three style switches.
void CopiaVista(uint8_t* to, const uint8_t* from) {
    const auto copy = [&](int32_t at, int32_t bytes) { std::memcpy(to + at, from + at, static_cast<size_t>(bytes)); };
    copy(grc::Stored(kGRCOriginX), kGRCScale + 8 - kGRCOriginX);
    // The transforms follow from the origin and scale over the metafile's own size.
    SetOrigineVista(to, grc::OrigineX(to), grc::OrigineY(to));
    copy(kGRCBoxVista, kGRCBoxSelezione - kGRCBoxVista);
    copy(grc::Stored(kGRCRegolaColori), 12);
}

} // namespace

void SetMetafileProcesso(MetafileProcessoFn run) {
    gMetafileProcesso = run;
}

void EsportaMetafile(RecordDocumento& document, RecordModulo& module, const int32_t* codes, int32_t count,
                     uint8_t* metafileGrc) {
    if (!metafileGrc || !module.grc) return;
    CopiaVista(metafileGrc, module.grc);
    grc::SetInt(metafileGrc, kGRCScopo, kScopoMetafile);
    SetModeDraw(metafileGrc, kModoOggetti);

    uint8_t* own = module.grc;
    module.grc = metafileGrc;
    Selezione selection{&module, std::vector<uint8_t>(static_cast<size_t>(module.oggetti.count), 0)};
    std::unordered_map<int32_t, int32_t> positions;
    for (int32_t p = 1; p <= module.oggetti.count; ++p)
        positions.try_emplace(reinterpret_cast<const BoxElementHead*>(BoxElementAt(module.oggetti, p))->code, p);
    for (int32_t i = 0; i < count; ++i)
        if (const auto found = positions.find(codes[i]); found != positions.end())
            selection.flags[static_cast<size_t>(found->second - 1)] = 1;
    gSelezioni.push_back(std::move(selection));

    if (module.tipo == kModuloDisegno || module.tipo == kModuloBlocco) {
        for (int32_t p = 1; p <= module.oggetti.count && !grc::Stopped(metafileGrc); ++p)
            EsportaMetafile_Oggetto(document, module, p);
    } else if ((module.tipo == kModuloProcesso || module.tipo == kModuloProcedura) && gMetafileProcesso) {
        SetVariabiliCorrentiMod(document, module, 0);
        gMetafileProcesso(document, module);
    }

    gSelezioni.pop_back();
    module.grc = own;
}

void EsportaMetafile_Oggetto(RecordDocumento& document, RecordModulo& module, int32_t position) {
    if (position < 1 || position > module.oggetti.count) return;
    for (auto it = gSelezioni.rbegin(); it != gSelezioni.rend(); ++it) {
        if (it->module != &module) continue;
        if (it->flags[static_cast<size_t>(position - 1)] != 1) return;
        break;
    }
    // The repaint gate skips hidden layers, expands the object, evaluates its parameters, places
    // it from its ties and draws it; with the metafile purpose nothing is culled.
    DisegnaOggettoCDM(document, module, position);
}

void EsportaMetafile_MOD_Modulo(RecordDocumento& document, RecordModulo& module, OggettoEspanso& instance) {
    // The instance drawer composes the instance frame, rotation, mirroring and layer attributes
    // into the view record, draws every object of the module shown (instances inside it come
    // back here one level deeper) and puts everything back.
    DisegnaOggetto_Modulo(document, module, instance);
}
