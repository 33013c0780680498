/*
 * Checks the layers, view settings and print settings of a module in place and reports whether
 * anything had to be replaced. The three checks do not depend on each other, and each leaves a
 * variables module untouched. View values are read and stored one code at a time under the rule
 * tables, with replacements read from a temporary new view record. Print settings are loaded as
 * one block, corrected and stored back whole.
 */
#include "cad/shell/module_record_check.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <string>

#include <QString>

#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/layer_entry.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/print_settings.h"
#include "cad/engine/database/view_record.h"
#include "cad/shell/engine_text.h"

namespace {

// A value of the view record by code, with the rule it must meet.
struct IntRule {
    int32_t code;
    bool (*accepted)(int32_t value);
};
struct RealRule {
    int32_t code;
    // At most 3, the size of the buffer that ResetDamagedViewSettings reads into.
    int32_t count; // doubles
    bool (*accepted)(double value);
};

template <int32_t Low, int32_t High> bool Within(int32_t value) {
    return value >= Low && value <= High;
}
// The list is taken by reference, so its length stays known to std::begin and std::end.
template <const auto& Codes> bool OneOf(int32_t value) {
    return std::find(std::begin(Codes), std::end(Codes), value) != std::end(Codes);
}
bool SnapMask(int32_t value) {
    // The unsigned shift makes a negative value fail too. With 11 modes, bits 0 to 10 are allowed:
    // 2047 passes and 2048 fails.
    return (static_cast<uint32_t>(value) >> kModiSnap) == 0;
}
bool Finite(double value) {
    return std::isfinite(value);
}
bool ViewScale(double value) {
    // A NaN fails both comparisons and is refused without a test of its own.
    return value >= kGRCMinScale && value <= kGRCMaxScale;
}

// A code that stands in neither table is not checked and keeps the value from the file.
constexpr IntRule kIntRules[] = {
    {204, Within<kMinDivisioniGriglia, kMaxDivisioniGriglia>},
    {205, Within<kMinDivisioniGriglia, kMaxDivisioniGriglia>},
    {206, Within<kMinDivisioniGriglia, kMaxDivisioniGriglia>},
    {207, Within<1, 3>},
    {208, Within<0, 3>},
    {221, Within<0, 1>},
    {251, SnapMask},
    {400, Within<kMinLatiPoligono, kMaxLatiPoligono>},
    {101, Within<0, kMaxColoreVista>},
    {102, Within<0, kMaxColoreVista>},
    {103, Within<0, kMaxColoreVista>},
    {104, Within<0, kMaxColoreVista>},
    {105, Within<0, kMaxColoreVista>},
    {106, Within<0, kMaxColoreVista>},
    {107, Within<0, kMaxColoreVista>},
    {108, Within<0, kMaxColoreVista>},
    {111, Within<0, kMaxColoreVista>},
    {112, Within<0, kMaxColoreVista>},
    {271, OneOf<kCodiciDimensioneVista>},
    {272, OneOf<kCodiciRappresentazione>},
    {273, OneOf<kCodiciProiezione>},
};

constexpr RealRule kRealRules[] = {
    {201, 1, IsGridStepAccepted},
    {202, 1, IsGridStepAccepted},
    {203, 1, IsGridStepAccepted},
    {31, 1, Finite},
    {32, 1, Finite},
    {33, 1, ViewScale},
    {274, 3, Finite},
    {275, 3, Finite},
    {276, 3, Finite},
};

// A new module's view record, to read the values it starts with.
class NewView {
  public:
    NewView() { CreateGRC(record_); }
    ~NewView() { TerminateGRC(record_); }
    // The record has one owner; a copy would terminate it a second time.
    NewView(const NewView&) = delete;
    NewView& operator=(const NewView&) = delete;
    // Reads code as module's view record would hold it in a new module.
    void Load(RecordModulo& module, void* value, int32_t code) const {
        uint8_t* kept = module.grc;
        // LoadValueGRC reads through module.grc, so the new record stands in for the module's own
        // during the call. The module's pointer must be back before this object goes, as its
        // destructor terminates the record.
        module.grc = record_;
        LoadValueGRC(module, value, code);
        module.grc = kept;
    }

  private:
    uint8_t* record_ = nullptr;
};

} // namespace

bool ResetDamagedLayers(RecordModulo& module) {
    if (module.tipo == kModuloVariabili) return false;
    bool reset = false;
    for (int32_t layer = kLayerMin; layer <= kLayerMax; ++layer) {
        VoceLayer& entry = module.layer[IndiceLayer(layer)];
        // Only the unknown bits are dropped: flags 0x11 become 0x01, because bit 4 is no layer
        // flag and bit 0 is.
        if (entry.flags & ~kLayerFlags) {
            entry.flags &= kLayerFlags;
            reset = true;
        }
        // Colour 0x1000000 needs a fourth byte and becomes 0, as does a negative one.
        if (entry.colore < 0 || entry.colore > kMaxColoreLayer) {
            entry.colore = 0;
            reset = true;
        }
        const QString name = QString::fromUtf16(
            entry.nome, LenUCString(entry.nome, static_cast<int32_t>(std::size(entry.nome))));
        const QString taken = TrimmedNameText(name, kMaxNomeLayer);
        if (taken == name) continue;
        const std::u16string units = taken.toStdU16String();
        // The whole field is cleared first, so no letters of the longer old name remain behind the
        // trimmed one.
        std::fill(std::begin(entry.nome), std::end(entry.nome), u'\0');
        std::copy(units.begin(), units.end(), entry.nome);
        reset = true;
    }
    return reset;
}

bool IsGridStepAccepted(double metres) {
    return std::isfinite(metres) && metres > 0;
}

bool ResetDamagedViewSettings(RecordModulo& module) {
    // A variables module keeps no view in its file, and draws nothing.
    if (!module.grc || module.tipo == kModuloVariabili) return false;
    // Made once for both loops, and terminated when the function returns.
    const NewView fresh;
    bool reset = false;
    for (const IntRule& rule : kIntRules) {
        int32_t value = 0;
        LoadValueGRC(module, &value, rule.code);
        if (rule.accepted(value)) continue;
        // Overwrites the refused value with the new module's one, which is then stored under the
        // same code.
        fresh.Load(module, &value, rule.code);
        StoreValueGRC(module, &value, rule.code);
        reset = true;
    }
    for (const RealRule& rule : kRealRules) {
        double values[3] = {};
        LoadValueGRC(module, values, rule.code);
        const std::span<const double> read(values, static_cast<size_t>(rule.count));
        // Only the first count doubles are judged. For a code of three, one that is not finite
        // replaces all three, so old and new coordinates never mix.
        if (std::all_of(read.begin(), read.end(), rule.accepted)) continue;
        fresh.Load(module, values, rule.code);
        StoreValueGRC(module, values, rule.code);
        reset = true;
    }
    return reset;
}

bool ResetDamagedPrintSettings(RecordModulo& module) {
    if (module.tipo == kModuloVariabili) return false;
    // A working copy; the module changes only at the final store.
    PrintSettingsBlock s = LoadPrintSettings(module);
    const PrintSettingsBlock fresh = NewPrintSettings();
    bool reset = false;
    // Takes the field by reference and corrects it in the working copy; a sound value leaves reset
    // as it was.
    const auto keep = [&reset](auto& value, bool sound, auto freshValue) {
        if (sound) return;
        value = freshValue;
        reset = true;
    };
    const auto within = [](int32_t value, int32_t low, int32_t high) {
        return value >= low && value <= high;
    };
    const auto finite = [](const double* values, int n) {
        return std::all_of(values, values + n, [](double v) { return std::isfinite(v); });
    };
    // Checked before the print area, which relies on this mode being 0 to 2 already.
    keep(s.windowMode, within(s.windowMode, 0, 2), fresh.windowMode);
    keep(s.scaleMode, within(s.scaleMode, 0, 2), fresh.scaleMode);
    // Only finiteness counts here, since 0 or below is a valid way to say that no scale was taken.
    keep(s.fixedScale, std::isfinite(s.fixedScale), fresh.fixedScale);
    if (!finite(s.printRect, 4)) {
        // A picked window that is no window: the print area goes back to the view's window.
        std::copy(std::begin(fresh.printRect), std::end(fresh.printRect), std::begin(s.printRect));
        // Mode 2 would go on using the rectangle just replaced, so it falls back to the new
        // module's mode; modes 0 and 1 stay.
        if (s.windowMode == 2) s.windowMode = fresh.windowMode;
        reset = true;
    }
    // Both coordinates are replaced together even when only one is not finite.
    if (!finite(s.paperOrigin, 2)) {
        std::copy(std::begin(fresh.paperOrigin), std::end(fresh.paperOrigin), std::begin(s.paperOrigin));
        reset = true;
    }
    keep(s.backgroundColour, within(s.backgroundColour, 0, kMaxColoreVista), fresh.backgroundColour);
    keep(s.switchC, within(s.switchC, 0, 2), fresh.switchC);
    keep(s.switchS, within(s.switchS, 0, 2), fresh.switchS);
    keep(s.switchZ, within(s.switchZ, 0, 2), fresh.switchZ);
    keep(s.switchOM, within(s.switchOM, 0, 1), fresh.switchOM);
    // With every value sound, nothing is written to the module.
    if (reset) StorePrintSettings(module, s);
    return reset;
}
