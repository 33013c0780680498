/*
 * Holds one working bar arrangement and one working tendon arrangement, moves them to and from
 * their mask pages, and checks them. The header page sets arrangementType, and that value then
 * decides whether the second page is handled as a list of single items or as a table of fields.
 * Storing a field table also rebuilds the single bars or tendons from it. The checks hooked to the
 * masks read the working copies and not the mask buffers, so a page has to be stored before its
 * check means anything. The install function at the end connects all this to the masks.
 */
#include "analysis/engine/masks/arrangement_masks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "analysis/engine/masks/component_header.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/masks/section_geometry_mask.h"
#include "analysis/engine/store/bar_layouts.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/error_list.h"

namespace {

// Both elements start zeroed, so arrangementType is 0 and matches no mode. In that state a second
// page exchanges nothing and the header check reports an error.
SezArmElement g_bars{};
SezCavElement g_tendons{};

constexpr std::array<int32_t, 2> kBarModes = {2001, 2002};
constexpr std::array<int32_t, 2> kTendonModes = {3001, 3002};
constexpr int32_t kBarFieldRows = 100;
constexpr int32_t kTendonFieldRows = 16;
// The list tables take far more rows than kMaxBars (100) and kMaxTendons (80) allow. An over-long
// list is therefore kept, and the check can report it instead of it being cut silently.
constexpr int32_t kBarRows = 1000;
constexpr int32_t kTendonRows = 120;

// Copies the bytes instead of casting the pointer, because a row inside a byte buffer need not be
// aligned for T.
template <typename T> T Read(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void Write(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Rows that fit both the mask and the element's table.
size_t Rows(int32_t count, int32_t room) {
    // A negative count becomes 0, and 1200 rows with room for 1000 become 1000. Loops and copies
    // over the tables go through this, since the stored counts themselves are not limited.
    return static_cast<size_t>(std::clamp(count, 0, room));
}

// A list page of an arrangement both ways: count rows of rowBytes at listOffset of the element.
template <typename Element>
void ListExchange(MaskDescriptor& descriptor, int32_t direction, Element& element, size_t listOffset,
                  int32_t rowBytes, int32_t room, int32_t& count) {
    uint8_t* rows = MaskValues(descriptor);
    auto* list = reinterpret_cast<uint8_t*>(&element) + listOffset;
    if (direction == 1) {
        // Going to the mask, the smallest of three limits counts: the items held, the rows of the
        // page and the table's room. With 30 bars and a page of 20 rows, 20 * 24 = 480 bytes are
        // copied.
        std::memcpy(rows, list, Rows(std::min(count, descriptor.rows), room) * static_cast<size_t>(rowBytes));
    } else {
        // The count takes the page's full row number even where the copy below is cut to the
        // table's room, so a check can still see that there were too many.
        count = descriptor.rows;
        std::memcpy(list, rows, Rows(count, room) * static_cast<size_t>(rowBytes));
    }
}

// Diameters shown in whole millimetres (halves away from zero), kept in metres.
void BarFieldsToMask(uint8_t* rows, int32_t count) {
    for (size_t i = 0; i < Rows(count, kBarFieldRows); ++i) {
        const CampoArm field = Read<CampoArm>(g_bars.layouts[i]);
        uint8_t* row = rows + 48 * i;
        // The whole record goes into the 48-byte row first, then the eight bytes at offset 8 are
        // replaced by a four-byte integer. Clearing all eight leaves no remains of the copied
        // record behind that integer.
        std::memcpy(row, &field, sizeof field);
        std::memset(row + 8, 0, 8);
        // Rounding before the cast matters, as the cast alone cuts off decimals: 0.016 m is shown
        // as 16 even if the product comes out slightly below 16.
        Write<int32_t>(row + 8, static_cast<int32_t>(std::round(field.Diametro * 1000)));
    }
}

// The count and all the fields must be in place before GeneraCampiArmature runs, as it reads both
// from the element.
void BarFieldsToMemory(const uint8_t* rows, int32_t count) {
    g_bars.layoutCount = count;
    for (size_t i = 0; i < Rows(count, kBarFieldRows); ++i) {
        CampoArm field = Read<CampoArm>(rows + 48 * i);
        // The copied record holds the mask's integer where the diameter is shown, so Diametro is
        // set again from that integer: 16 / 1000.0 = 0.016 m.
        field.Diametro = Read<int32_t>(rows + 48 * i + 8) / 1000.0;
        std::memcpy(g_bars.layouts[i], &field, sizeof field);
    }
    GeneraCampiArmature(g_bars);
}

// Tendon fields have the same 64 bytes in mask and memory, so they are copied without conversion.
// The tendons are then rebuilt from them, as for the bars.
void TendonFieldsToMemory(const uint8_t* rows, int32_t count) {
    g_tendons.layoutCount = count;
    std::memcpy(g_tendons.layouts, rows, Rows(count, kTendonFieldRows) * 64);
    GeneraCampiCavi(g_tendons);
}

void ArmExchange(MaskDescriptor& descriptor, const int32_t& direction) {
    uint8_t* rows = MaskValues(descriptor);
    // Without a value buffer there is nothing to fill or read, and the working copy stays as it
    // is.
    if (!rows) return;
    if (descriptor.key == 0) {
        if (direction == 1)
            ComponentHeaderToMask(rows, kArrangementHeaderBytes, CaricaDatiDB(), &g_bars, kBarModes,
                                  g_bars.arrangementType);
        else
            g_bars.arrangementType = ComponentHeaderToMemory(rows, CaricaDatiDB(), &g_bars, kBarModes);
        if (direction == 1) CaricaDatiDB() = 0; // the box is never shown ticked
        return;
    }
    // A page for another mode shows and stores nothing.
    if (g_bars.arrangementType == 2001) {
        // Showing leaves count unchanged, so writing it back has an effect when the page is being
        // stored.
        int32_t count = g_bars.barCount;
        ListExchange(descriptor, direction, g_bars, offsetof(SezArmElement, bars), 24, kBarRows, count);
        g_bars.barCount = count;
    } else if (g_bars.arrangementType == 2002) {
        if (direction == 1)
            BarFieldsToMask(rows, std::min(g_bars.layoutCount, descriptor.rows));
        else
            BarFieldsToMemory(rows, descriptor.rows);
    }
}

void CavExchange(MaskDescriptor& descriptor, const int32_t& direction) {
    uint8_t* rows = MaskValues(descriptor);
    if (!rows) return;
    if (descriptor.key == 0) {
        if (direction == 1)
            ComponentHeaderToMask(rows, kArrangementHeaderBytes, CaricaDatiDB(), &g_tendons, kTendonModes,
                                  g_tendons.arrangementType);
        else
            g_tendons.arrangementType =
                ComponentHeaderToMemory(rows, CaricaDatiDB(), &g_tendons, kTendonModes);
        if (direction == 1) CaricaDatiDB() = 0;
        return;
    }
    if (g_tendons.arrangementType == 3001) {
        int32_t count = g_tendons.tendonCount;
        ListExchange(descriptor, direction, g_tendons, offsetof(SezCavElement, tendons), 40, kTendonRows,
                     count);
        g_tendons.tendonCount = count;
    } else if (g_tendons.arrangementType == 3002) {
        // Showing is a plain copy, but storing takes its own path because the tendons have to be
        // regenerated after the fields change.
        if (direction == 1) {
            int32_t count = g_tendons.layoutCount;
            ListExchange(descriptor, direction, g_tendons, offsetof(SezCavElement, layouts), 64,
                         kTendonFieldRows, count);
        } else {
            TendonFieldsToMemory(rows, descriptor.rows);
        }
    }
}

// Turns the index, which starts at 0, into the row number used in error lines: index 0 is reported
// as row 1.
void Row(ErrorList& list, int32_t id, size_t row, int32_t kind = kEntryError) {
    ErrorListAddValues(list, id, static_cast<int32_t>(row + 1), 0, kind);
}

// Area, inclination and stress of a tendon or a tendon field; "not at least 0" so that a value
// that is not a number fails too.
void CheckTendonValues(ErrorList& list, size_t row, double area, double alfa, double sigma) {
    // The three tests are independent, so one row can produce three lines. The inclination limit
    // is inclusive on both sides: -0.8 and 0.8 pass, 0.81 does not.
    if (!(area >= 0)) Row(list, 18442, row);
    if (!(std::abs(alfa) <= 0.8)) Row(list, 18443, row);
    if (!(sigma >= 0)) Row(list, 18444, row);
}

void ArmCheck(ErrorList& list, MaskDescriptor& descriptor) {
    ControlSezArm(list, g_bars, descriptor.key);
}
void CavCheck(ErrorList& list, MaskDescriptor& descriptor) {
    ControlSezCav(list, g_tendons, descriptor.key);
}

} // namespace

void GeneraCampiArmature(SezArmElement& element) {
    int32_t bars = 0;
    for (size_t i = 0; i < Rows(element.layoutCount, kBarFieldRows); ++i) {
        const CampoArm field = Read<CampoArm>(element.layouts[i]);
        // A field that would pass the limit is left out; later fields may still fit.
        if (field.NumBarre < 0 || bars + field.NumBarre > kMaxBars) continue;
        // Bars of successive fields lie one after another without gaps, so the running total gives
        // the place of the next field's first bar. With fields of 60, 50 and 30 bars, the second
        // would reach 110 and is skipped, and the third starts at bar 60 and ends the total at 90.
        GeneraArmature(field, reinterpret_cast<uint8_t*>(element.bars) + 24 * bars);
        bars += field.NumBarre;
    }
    // This is the number of bars really generated, which is less than the sum over the fields when
    // one was left out.
    element.barCount = bars;
}

void GeneraCampiCavi(SezCavElement& element) {
    int32_t tendons = 0;
    for (size_t i = 0; i < Rows(element.layoutCount, kTendonFieldRows); ++i) {
        const CampoCav field = Read<CampoCav>(element.layouts[i]);
        // Reaching the limit exactly is allowed: after 50 tendons a field of 40 is skipped, while
        // one of 30 brings the total to 80 and is kept.
        if (field.NumCavi < 0 || tendons + field.NumCavi > kMaxTendons) continue;
        GeneraCavi(field, reinterpret_cast<uint8_t*>(element.tendons) + 40 * tendons);
        tendons += field.NumCavi;
    }
    element.tendonCount = tendons;
}

// Hands out the working copy itself, so a change made through the reference shows up in the next
// exchange or check.
SezArmElement& ElemSezArm() {
    return g_bars;
}
SezCavElement& ElemSezCav() {
    return g_tendons;
}

void InputSezArm_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    ArmExchange(descriptor, direction);
}
void InputSezCav_Memory(MaskDescriptor& descriptor, const int32_t& direction) {
    CavExchange(descriptor, direction);
}

void ControlSezArm(ErrorList& list, const SezArmElement& element, const int32_t& key) {
    const int32_t mode = element.arrangementType;
    if (key == 0) {
        if (mode != 2001 && mode != 2002) ErrorListAdd(list, 17053, kEntryError);
        return;
    }
    if (mode == 2001) {
        // The negated test also catches a value that is not a number. Zero passes here and is left
        // to the warnings of ControlSezArmAree.
        for (size_t i = 0; i < Rows(element.barCount, kBarRows); ++i)
            if (!(element.bars[i][2] >= 0)) Row(list, 18441, i);
        // Compares the full count, not the clamped one, and passes the limit itself as the value
        // for the message.
        if (element.barCount > kMaxBars) ErrorListAddValues(list, 18534, kMaxBars, 0, kEntryError);
    } else if (mode == 2002) {
        // 64 bits wide, because up to 100 counts of 32 bits are added before the limit is tested.
        int64_t total = 0;
        for (size_t i = 0; i < Rows(element.layoutCount, kBarFieldRows); ++i) {
            const CampoArm field = Read<CampoArm>(element.layouts[i]);
            if (field.Tipo < 1 || field.Tipo > 4) Row(list, 18448, i);
            // Type 2 needs a number of bars divisible by four: 12 passes, 10 does not. A count of
            // -4 passes this test and is caught by the next one.
            if (field.Tipo == 2 && field.NumBarre % 4 != 0) Row(list, 18449, i);
            if (field.NumBarre < 0) Row(list, 18445, i);
            // Tests the whole millimetres that the mask shows, so -0.0004 m rounds to zero and
            // passes.
            if (!(std::round(field.Diametro * 1000) >= 0)) Row(list, 18446, i);
            total += field.NumBarre;
        }
        // The sum over the fields is tested instead of barCount, because the generator keeps
        // barCount within the limit by skipping fields, which would hide the excess.
        if (total > kMaxBars) ErrorListAddValues(list, 18534, kMaxBars, 0, kEntryError);
    } else {
        ErrorListAdd(list, 17056, kEntryError);
    }
}

void ControlSezCav(ErrorList& list, const SezCavElement& element, const int32_t& key) {
    const int32_t mode = element.arrangementType;
    if (key == 0) {
        if (mode != 3001 && mode != 3002) ErrorListAdd(list, 17054, kEntryError);
        return;
    }
    if (mode == 3001) {
        for (size_t i = 0; i < Rows(element.tendonCount, kTendonRows); ++i)
            CheckTendonValues(list, i, element.tendons[i][2], element.tendons[i][3], element.tendons[i][4]);
        if (element.tendonCount > kMaxTendons) ErrorListAddValues(list, 18537, kMaxTendons, 0, kEntryError);
    } else if (mode == 3002) {
        int64_t total = 0;
        for (size_t i = 0; i < Rows(element.layoutCount, kTendonFieldRows); ++i) {
            const CampoCav field = Read<CampoCav>(element.layouts[i]);
            // Tendon fields have a single valid type, unlike the four of the bar fields.
            if (field.Tipo != 1) Row(list, 18448, i);
            if (field.NumCavi < 0) Row(list, 18447, i);
            CheckTendonValues(list, i, field.Area, field.Alfa, field.Sigma);
            total += field.NumCavi;
        }
        if (total > kMaxTendons) ErrorListAddValues(list, 18537, kMaxTendons, 0, kEntryError);
    } else {
        ErrorListAdd(list, 17057, kEntryError);
    }
}

void ControlSezArmAree(ErrorList& list, const SezArmElement& element) {
    if (element.arrangementType == 2001) {
        for (size_t i = 0; i < Rows(element.barCount, kBarRows); ++i)
            if (element.bars[i][2] == 0) Row(list, 18450, i, kEntryWarning);
    } else if (element.arrangementType == 2002) {
        for (size_t i = 0; i < Rows(element.layoutCount, kBarFieldRows); ++i) {
            const CampoArm field = Read<CampoArm>(element.layouts[i]);
            // Uses the rounded diameter as well, so 0.0004 m counts as zero. A field without bars
            // gets no warning, since it generates none.
            if (field.NumBarre > 0 && std::round(field.Diametro * 1000) == 0)
                Row(list, 18450, i, kEntryWarning);
        }
    }
}

void ControlSezCavAree(ErrorList& list, const SezCavElement& element) {
    if (element.arrangementType == 3001) {
        for (size_t i = 0; i < Rows(element.tendonCount, kTendonRows); ++i)
            if (element.tendons[i][2] == 0) Row(list, 18451, i, kEntryWarning);
    } else if (element.arrangementType == 3002) {
        for (size_t i = 0; i < Rows(element.layoutCount, kTendonFieldRows); ++i) {
            const CampoCav field = Read<CampoCav>(element.layouts[i]);
            // The area is compared unrounded here, because tendon fields store an area and not a
            // diameter in millimetres.
            if (field.NumCavi > 0 && field.Area == 0) Row(list, 18451, i, kEntryWarning);
        }
    }
}

void InstallArrangementMaskRoutines() {
    // The middle place stays empty because these masks bring no descriptor routine of their own,
    // unlike the boundary's thermal mask.
    SetMaskRoutines(kMaskSezArm, {InputSezArm_Memory, nullptr, ArmCheck});
    SetMaskRoutines(kMaskSezCav, {InputSezCav_Memory, nullptr, CavCheck});
}
