/*
 * Leads the user through the shear verification as a chain of dialog masks. VerificaTaglio loads
 * and screens the section, fills a working record in packet kBoxShearWork and calls InputVTAG,
 * which shows the masks and runs the calculations some of them need first. A mask has a
 * descriptor, built from the current data, and an exchange that copies values between its byte
 * record and memory; the two must agree on offsets and field order. The working packet,
 * MatStatoDati, the document's parameters and g_work are shared state, so mask values must reach
 * memory before a rebuild or a check reads them.
 */
#include "analysis/engine/calc/shear_verification.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/engine/calc/material_block.h"
#include "analysis/engine/calc/mesh_records.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/calc/shear_quantities.h"
#include "analysis/engine/calc/shear_resistance.h"
#include "analysis/engine/calc/static_analysis.h"
#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_forms.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/masks/material_work.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/error_list.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/section_point.h"
#include "analysis/engine/store/texts.h"

namespace {

constexpr int32_t kBlank = 18100;
constexpr int32_t kAutoSet = 12243;
constexpr int32_t kAutoSetHelp = 13003;
constexpr int32_t kActionOptions =
    kMaskDeleteRows | kMaskInsertRows | kMaskCopyCommands | kMaskEngineColours | kMaskNumberedRows; // 229

// Refusals of the section and the messages that mend a verification that cannot be made.
constexpr int32_t kRefuseBaseMaterial = 14300;
constexpr int32_t kRefuseOtherSection = 14310;
constexpr int32_t kRefuseNoBars = 14311;
constexpr int32_t kNoLevelToVerify = 14320;
constexpr int32_t kActionsNotVerified = 14321;

// The section the masks work on while a verification runs.
SezioneSLU* g_work = nullptr;

// Check codes of the columns.
constexpr int32_t kCheckNone = 0;
constexpr int32_t kCheckNotNegative = 101;
constexpr int32_t kCheckPositive = 102;
constexpr int32_t kCheckDerived = 200;
constexpr int32_t kCheckUnused = 300;
constexpr int32_t kCheckTick = 501;
constexpr int32_t kCheckCaption = 502;

MaskColumn Real(int32_t label, int32_t unit, int32_t check, int32_t help = 0) {
    return {label, help, 12, kMaskDouble, 8, unit, check};
}
// The bytes argument can widen the field beyond the four-byte flag. Materials passes 8, so the
// doubles after its tick start at offset 8; Zones keeps 4, so its doubles start at 4.
MaskColumn Tick(int32_t label, int32_t help = 0, int32_t bytes = 4) {
    return {label, help, 0, kMaskBool32, bytes, 0, kCheckTick};
}

// Without a packet the record comes back all zeros, and a packet shorter than the record leaves
// the fields past its end at zero. The result is a copy: changes count only after WriteData.
DatiTaglio ReadData() {
    DatiTaglio data{};
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* packet = GetBoxPacket(size, a, kBoxShearWork, b);
    if (packet && size > 0)
        std::memcpy(&data, packet, static_cast<size_t>(std::min<int32_t>(size, sizeof data)));
    return data;
}

// Overwrites the packet in place and never resizes it. Nothing is written unless the packet holds
// the whole record, so VerificaTaglio has to create it at full size before the masks run.
void WriteData(const DatiTaglio& data) {
    int32_t size = 0, a = 0, b = 0;
    uint8_t* packet = GetBoxPacket(size, a, kBoxShearWork, b);
    if (packet && size >= static_cast<int32_t>(sizeof data)) std::memcpy(packet, &data, sizeof data);
}

int32_t Kind() {
    return DOC().shearKind;
}
// A reference into the document's own record, not into the working packet: an assignment takes
// effect at once, and cancelling undoes it through the snapshots of InputVTAG.
double& CotTeta() {
    return DOC().shearParameters[kShearCotTeta];
}
double& AngoloAnima() {
    return DOC().shearParameters[kShearAngoloAnima];
}

// Reals of a mask record at byte offsets.
double Get(const uint8_t* record, int32_t offset) {
    // Copied bytewise because offsets need not be multiples of 8: the zones record holds its
    // doubles at 4 and 12.
    double v = 0;
    std::memcpy(&v, record + offset, 8);
    return v;
}
void Put(uint8_t* record, int32_t offset, double v) {
    std::memcpy(record + offset, &v, 8);
}
int32_t GetInt(const uint8_t* record, int32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, record + offset, 4);
    return v;
}
void PutInt(uint8_t* record, int32_t offset, int32_t v) {
    std::memcpy(record + offset, &v, 4);
}

// The rows of the stored actions: attribute A, within what the packet holds and the grid allows.
int32_t ActionRows() {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, kBoxShearActions, b);
    if (!data || a <= 0) return 0;
    return std::min({a, kMaxShearActions, size / static_cast<int32_t>(sizeof(AzioneTaglio))});
}

// Three entered actions plus the results: four for kind 1, two for kinds 2 and 3. Must match the
// columns of Actions and the offsets in ActionsExchange; 0 marks a kind without a table.
int32_t ActionColumns() {
    const int32_t kind = Kind();
    return kind == 1 ? 7 : kind == 2 || kind == 3 ? 5 : 0;
}

// --- descriptors ---

void Materials(MaskDescriptor& d) {
    const int32_t kind = Kind();
    const int32_t subtitle = kind == 2 ? 12024 : kind == 3 ? 12025 : 12021;
    d.headerLineCount = 3;
    d.headerLines[0] = subtitle;
    d.headerLines[1] = kBlank;
    d.headerLines[2] = kShearMaskMaterials;
    const MaskColumn columns[] = {
        Tick(kAutoSet, kAutoSetHelp, 8), // the flag and four unused bytes
        Real(12321, 1410, kCheckPositive),     Real(12322, 1410, kCheckPositive),
        Real(12323, 1410, kCheckPositive),     Real(12051, -1200, kCheckPositive),
        Real(12324, 1410, kCheckPositive),     Real(12325, 1410, kCheckPositive),
        Real(12328, -1200, kCheckPositive),    Real(12329, 1001, kCheckNotNegative),
    };
    SetMaskColumns(d, columns);
    // Column numbers count from 1 and checkCodes from 0; columns 2 to 8 are Fck to V. Column 9,
    // the angle, has no automatic value and remains open to entry.
    if (MatStatoDati() != 0)
        for (int32_t c = 2; c <= 8; ++c)
            d.checkCodes[c - 1] = kCheckDerived;
    // Applied after the derived codes so that unused wins over derived. Kind 1 drops Fctd and Cs,
    // kind 2 keeps Cs, kind 3 keeps Fctd; ControlVTAG tests the kinds in the same way, so change
    // both together.
    std::vector<int32_t> unused;
    if (kind == 1) unused = {4, 5};
    if (kind == 2) unused = {4, 6, 7, 8};
    if (kind == 3) unused = {5, 6, 7, 8};
    for (const int32_t c : unused)
        d.checkCodes[c - 1] = kCheckUnused;
}

// Both variants give a leg four columns, but of different widths: 4 + 4 + 8 + 8 = 24 bytes for the
// data and 4 * 8 = 32 for the angles, the strides LegsExchange uses.
void Legs(MaskDescriptor& d, bool angles) {
    const DatiTaglio data = ReadData();
    d.headerLineCount = 1;
    d.headerLines[0] = angles ? kShearMaskLegAngles : kShearMaskLegs;
    std::vector<MaskColumn> columns;
    for (int32_t leg = 0; leg < kShearLegs; ++leg) {
        if (angles) {
            columns.push_back({12361 + leg, 0, 0, kMaskInt32, 8, 0, kCheckCaption});
            columns.push_back(Real(12367, 1101, kCheckDerived));
            columns.push_back(Real(12368, 1101, kCheckNone));
            columns.push_back(Real(12369, 1001, kCheckNone));
        } else {
            columns.push_back(Tick(12361 + leg));
            columns.push_back({12365, 0, 12, kMaskInt32, 4, 0, kCheckNotNegative});
            columns.push_back(Real(12366, 1101, kCheckPositive));
            columns.push_back(Real(12367, 1101, kCheckNone));
        }
    }
    SetMaskColumns(d, columns);
    // A leg that is not ticked has its other three columns closed; for the second leg (index 1)
    // these are codes 5, 6 and 7. The ticks come from the working packet, so a new tick shows here
    // only once it has been written back.
    if (Kind() == 1)
        for (int32_t leg = 0; leg < kShearLegs; ++leg)
            if (data.Bracci[leg].Presente == 0)
                for (int32_t c = 2; c <= 4; ++c)
                    d.checkCodes[4 * leg + c - 1] = kCheckUnused;
}

void Zones(MaskDescriptor& d, int32_t key) {
    d.headerLineCount = 1;
    d.headerLines[0] = key;
    const bool chords = key == kShearMaskChords;
    int32_t check = chords ? kCheckPositive : kCheckNotNegative;
    if (MatStatoDati() != 0) check = kCheckDerived;
    const MaskColumn columns[] = {Tick(kAutoSet, kAutoSetHelp), Real(chords ? 12334 : 12336, 1101, check),
                                  Real(chords ? 12335 : 12337, 1101, check)};
    SetMaskColumns(d, columns);
}

// The twelve quantities at ambient temperature or at the verification temperature.
void Quantities(MaskDescriptor& d, bool hot) {
    const DatiTaglio data = ReadData();
    const int32_t kind = Kind();
    d.headerLineCount = 1;
    d.headerLines[0] = hot ? kShearMaskHot : kShearMaskAmbient;
    static constexpr int32_t kLabels[12] = {12341, 12342, 12343, 12344, 12345, 12346,
                                            12347, 12348, 12351, 12349, 12350, 12353};
    static constexpr int32_t kUnits[12] = {1102, 1101, 1101, 1101, 1101, 1101, 1102, 1102, 1102, 1102, 1102, 1401};
    static constexpr int32_t kHotChecks[12] = {kCheckDerived,  kCheckDerived,  kCheckPositive, kCheckPositive,
                                               kCheckPositive, kCheckPositive, kCheckDerived,  kCheckDerived,
                                               kCheckDerived,  kCheckDerived,  kCheckDerived,  kCheckDerived};
    std::vector<MaskColumn> columns;
    if (hot) columns.push_back(Tick(kAutoSet, kAutoSetHelp));
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t label = hot && kLabels[i] == 12351 ? 12352 : kLabels[i];
        columns.push_back(Real(label, kUnits[i], hot ? kHotChecks[i] : kCheckDerived));
    }
    SetMaskColumns(d, columns);
    const int32_t first = hot ? 1 : 0; // column of Ac less one
    // With the tick in column 1, columns 4 to 7 are places 3 to 6, DNegT to ZPosT, the only
    // quantities open to entry in the hot mask.
    if (hot && MatStatoDati() != 0)
        for (int32_t c = 4; c <= 7; ++c)
            d.checkCodes[c - 1] = kCheckDerived;
    std::vector<int32_t> unused; // by the quantity's place 1-12
    if (kind == 1) unused = {7, 8, 10, 11};
    if (kind == 2) unused = {9};
    if (kind == 3) unused = {7, 8, 9, 10, 11};
    for (const int32_t q : unused)
        d.checkCodes[first + q - 1] = kCheckUnused;
    // Without tendons the last three quantities are not shown; the record keeps its layout.
    if (data.ConCavi == 0) d.columns = first + 9;
    // The record remains 100 bytes with the tick (4 + 96) or 96 without it, because
    // QuantitiesExchange writes all twelve doubles even when three columns are hidden.
    d.rowSize = first * 4 + 12 * 8;
}

void Struts(MaskDescriptor& d) {
    d.headerLineCount = 6;
    const int32_t lines[] = {kShearMaskStruts, kBlank, 11312, 11313, 11314, kBlank};
    std::copy(std::begin(lines), std::end(lines), d.headerLines);
    const MaskColumn columns[] = {Real(12330, -1200, kCheckNotNegative)};
    SetMaskColumns(d, columns);
}

// maskId is set here for kinds 2 and 3, and InputVTAG_Mask fills in the usual title only where it
// is still 0. Of the columns, the first three are entered and the rest show results.
void Actions(MaskDescriptor& d) {
    const int32_t kind = Kind();
    if (kind == 2 || kind == 3) d.maskId = kShearTitleNoStirrups;
    d.headerLineCount = 2;
    d.headerLines[0] = kShearMaskActions;
    d.headerLines[1] = kBlank;
    d.options = kActionOptions;
    d.maxRows = kMaxShearActions;
    std::vector<MaskColumn> columns = {Real(12331, 1401, kCheckNone), Real(12332, 1403, kCheckNone),
                                       Real(12333, 1401, kCheckNone)};
    if (kind == 1) {
        for (const MaskColumn c : {Real(12374, 1401, kCheckDerived), Real(12375, 1401, kCheckDerived),
                                   Real(12373, -1300, kCheckDerived), Real(12370, -1300, kCheckDerived)})
            columns.push_back(c);
    } else if (kind == 2 || kind == 3) {
        for (const MaskColumn c : {Real(12374, 1401, kCheckDerived), Real(12373, -1300, kCheckDerived)})
            columns.push_back(c);
    } else {
        columns.clear();
    }
    SetMaskColumns(d, columns);
}

// --- exchange ---

void MaterialsExchange(uint8_t* r, int32_t direction) {
    // Aligned as a double: the fields reached through pointers below lie at multiples of 8 in the
    // packed record, so the pointers are aligned too.
    alignas(double) DatiTaglio t = ReadData();
    // The order is that of columns 2 to 9 in Materials: value i sits at byte 8 + 8i, so Fyk (i =
    // 4) is at 40. The last pointer leads into the document, hence it is saved without WriteData.
    double* values[] = {&t.Fck, &t.Fcd, &t.Fctd, &t.Cs, &t.Fyk, &t.Fyd, &t.V, &AngoloAnima()};
    if (direction == 1) {
        PutInt(r, 0, MatStatoDati());
        for (int32_t i = 0; i < 8; ++i)
            Put(r, 8 + 8 * i, *values[i]);
        return;
    }
    MatStatoDati() = GetInt(r, 0);
    for (int32_t i = 0; i < 8; ++i)
        *values[i] = Get(r, 8 + 8 * i);
    // State 1 asks for automatic values: what was just read from the mask is overwritten from the
    // base concrete and the first bar group. State 2 then records that this is done, so a further
    // exchange does not derive again while the descriptor, which tests for nonzero, still closes
    // the fields.
    if (MatStatoDati() == 1 && g_work) {
        const void* concrete = PropertyBlock(g_work->Geo[0]);
        const void* bars = PropertyBlock(g_work->Arm[0]);
        t.Fck = BlockValue(concrete, kClsFck);
        t.Fcd = -BlockValue(concrete, kClsFcd); // the material keeps it negative
        t.Fctd = BlockValue(concrete, kClsFctd);
        t.Cs = BlockValue(concrete, kClsCs);
        t.Fyk = BlockValue(bars, kAccFyk);
        t.Fyd = BlockValue(bars, kAccFyd);
        t.V = 0.5;
        MatStatoDati() = 2;
    }
    WriteData(t);
}

// The angle mask reads back only Y and Inclinazione. Presente and X are shown there but are
// entered in the legs mask.
void LegsExchange(uint8_t* r, int32_t direction, bool angles) {
    DatiTaglio t = ReadData();
    for (int32_t leg = 0; leg < kShearLegs; ++leg) {
        BraccioStaffa& b = t.Bracci[leg];
        uint8_t* at = r + (angles ? 32 : 24) * leg;
        if (angles) {
            if (direction == 1) {
                PutInt(at, 0, b.Presente);
                Put(at, 8, b.X);
                Put(at, 16, b.Y);
                Put(at, 24, b.Inclinazione);
            } else {
                b.Y = Get(at, 16);
                b.Inclinazione = Get(at, 24);
            }
        } else if (direction == 1) {
            PutInt(at, 0, b.Presente);
            // The mask holds the diameter as a whole number of thousandths: 0.008 becomes 8, and
            // reading divides by 1000 again. Without rounding, a product such as 7.9999999 would
            // be cut to 7. Fractions of a thousandth do not survive the trip.
            PutInt(at, 4, static_cast<int32_t>(std::lround(b.Diametro * 1000)));
            Put(at, 8, b.Passo);
            Put(at, 16, b.X);
        } else {
            b.Presente = GetInt(at, 0);
            b.Diametro = GetInt(at, 4) / 1000.0;
            b.Passo = Get(at, 8);
            b.X = Get(at, 16);
        }
    }
    if (direction == 2) WriteData(t);
}

void ZonesExchange(uint8_t* r, int32_t direction, bool chords) {
    alignas(double) DatiTaglio t = ReadData(); // as in MaterialsExchange
    double& first = chords ? t.Ha1 : t.He1;
    double& second = chords ? t.Ha2 : t.He2;
    if (direction == 1) {
        PutInt(r, 0, MatStatoDati());
        Put(r, 4, first);
        Put(r, 12, second);
        return;
    }
    MatStatoDati() = GetInt(r, 0);
    first = Get(r, 4);
    second = Get(r, 12);
    if (MatStatoDati() == 1) {
        if (chords) {
            // Each chord gets a third of the section height: from YMin = 0 to YMax = 0.6 both
            // become 0.2.
            first = second = (t.YMax - t.YMin) / 3;
        } else {
            // Height less the matching depth: with YMin = 0, YMax = 0.6 and dTempMyNeg = 0.5 the
            // first zone is 0.1. The depths are read from the shared work values, not from the
            // record.
            first = t.YMax - ShearWorkValues().dTempMyNeg - t.YMin;
            second = t.YMax - ShearWorkValues().dTempMyPos - t.YMin;
        }
        MatStatoDati() = 2;
    }
    WriteData(t);
}

void QuantitiesExchange(uint8_t* r, int32_t direction, bool hot) {
    alignas(double) DatiTaglio t = ReadData(); // as in MaterialsExchange
    double astT = 0;
    for (int32_t l = 0; l < kShearLegs; ++l)
        astT += t.AstT[l];
    // Both tables follow the places 1 to 12 of Quantities, and entry i lies at start + 8i. A
    // reorder must touch labels, units, checks and both tables.
    double* ambient[12] = {&t.Ac, &t.Bw, &t.DNeg, &t.DPos, &t.ZNeg, &t.ZPos,
                           &t.Als, &t.Ali, &t.Ast, &t.Aps, &t.Api, &t.Npd};
    double* heated[12] = {&t.AcT, &t.BwT, &t.DNegT, &t.DPosT, &t.ZNegT, &t.ZPosT,
                          &t.AlsT, &t.AliT, &astT, &t.ApsT, &t.ApiT, &t.NpdT};
    double** fields = hot ? heated : ambient;
    const int32_t start = hot ? 4 : 0;
    if (direction == 1) {
        if (hot) PutInt(r, 0, MatStatoDati());
        for (int32_t i = 0; i < 12; ++i)
            Put(r, start + 8 * i, *fields[i]);
        return;
    }
    if (hot) MatStatoDati() = GetInt(r, 0);
    for (int32_t i = 0; i < 12; ++i)
        if (!(hot && i == 8)) *fields[i] = Get(r, start + 8 * i); // the stirrups stay per leg
    WriteData(t);
    if (hot && MatStatoDati() == 1) {
        if (g_work) {
            // The typed values are stored first; CorrentiVTAG, called with 1 here and with 0 from
            // InputVTAG, then gets a fresh copy, and its result is stored over them.
            t = ReadData();
            CorrentiVTAG(*g_work, t, 1);
            WriteData(t);
        }
        MatStatoDati() = 2;
    }
}

// Needs the whole descriptor because the table has many rows, whose number can change in the
// dialog. Toward memory it does more than copy: it replaces the actions packet, renews the results
// and recalculates them.
void ActionsExchange(MaskDescriptor& d, int32_t direction) {
    const int32_t kind = Kind();
    const int32_t columns = ActionColumns();
    if (direction == 1) {
        uint8_t* values = MaskValues(d);
        if (!values || columns == 0) return;
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* actions = GetBoxPacket(size, a, kBoxShearActions, b);
        int32_t resultSize = 0, resultRows = 0;
        const uint8_t* results = GetBoxPacket(resultSize, resultRows, kBoxShearResults, b);
        const int32_t rows = std::min(d.rows, ActionRows());
        for (int32_t i = 0; i < rows; ++i) {
            AzioneTaglio action;
            std::memcpy(&action, actions + int64_t{i} * sizeof action, sizeof action);
            RisultatoTaglio result{};
            if (results && (i + 1) * static_cast<int32_t>(sizeof result) <= resultSize)
                std::memcpy(&result, results + int64_t{i} * sizeof result, sizeof result);
            uint8_t* row = values + int64_t{i} * d.rowSize;
            Put(row, 0, action.NEd);
            Put(row, 8, action.MEd);
            Put(row, 16, action.VEd);
            if (kind == 1) {
                Put(row, 24, result.VRdMax);
                Put(row, 32, result.VRds);
                Put(row, 40, result.Rapporto);
                Put(row, 48, result.CotTeta);
            } else {
                Put(row, 24, result.VRd);
                Put(row, 32, result.Rapporto);
            }
        }
        return;
    }
    const int32_t rows = std::clamp(d.rows, 0, kMaxShearActions);
    const uint8_t* values = MaskValues(d);
    std::vector<AzioneTaglio> actions(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows && values && columns > 0; ++i) {
        const uint8_t* row = values + int64_t{i} * d.rowSize;
        actions[static_cast<size_t>(i)] = AzioneTaglio{Get(row, 0), Get(row, 8), Get(row, 16), {}};
    }
    if (columns == 0) return; // no table for this kind: the stored actions stay
    // Order matters: the actions are stored, the results get one row for each action, and only
    // then does CalcoloVRd run. The earlier results are dropped, since their rows may no longer
    // belong to the same actions.
    PutBoxPacket(actions.data(), rows * static_cast<int32_t>(sizeof(AzioneTaglio)), rows, kBoxShearActions, 0);
    NewBoxPacket(rows * static_cast<int32_t>(sizeof(RisultatoTaglio)), rows, kBoxShearResults, 0);
    CalcoloVRd();
}

// --- the routines the mask checks call ---

void Exchange(MaskDescriptor& d, const int32_t& direction) {
    InputVTAG_Memory(d, direction);
}
// mode is passed on as the key, so mode 0 rebuilds the mask from its own key and keeps its rows
// and value buffer.
void Build(MaskDescriptor& d, const int32_t& mode) {
    InputVTAG_Mask(d, mode);
}
// Only the key is passed: ControlVTAG judges what is in memory, not the mask's buffer, so the
// exchange with direction 2 must have run first.
void Check(ErrorList& list, MaskDescriptor& d) {
    ControlVTAG(list, d.key);
}

// Loads the components with their design values and refuses what the method cannot treat; false
// after a message.
bool LoadSection(SezioneSLU& section) {
    int32_t err = 0;
    LoadComponentsSLU(section, 0, err);
    if (err != 0) return false;
    int32_t refusal = 0;
    if (section.Geo[0].element.vertexCount <= 0 || section.Geo[0].materialKind != 1)
        refusal = kRefuseBaseMaterial;
    else if (section.Arm[0].element.barCount <= 0)
        refusal = kRefuseNoBars;
    // Empty records pass whatever their material, and a filled one must be of kind 4 or 5. The
    // loop ends at the first refusal, so a single message is shown.
    for (int32_t s = 1; s < kSezGeoCount && refusal == 0; ++s) {
        const SezGeoRecord& geo = section.Geo[s];
        if (geo.element.vertexCount > 0 && geo.materialKind != 4 && geo.materialKind != 5)
            refusal = kRefuseOtherSection;
    }
    if (refusal != 0) {
        MessageBoxIds(refusal, 1);
        return false;
    }
    return true;
}

} // namespace

void InputVTAG_Mask(MaskDescriptor& d, const int32_t& key) {
    int32_t k = key;
    uint32_t values = 0;
    int32_t rows = 1;
    if (key == 0) {
        k = d.key;
        values = d.valueBuffer;
        rows = d.rows;
    }
    d = {};
    d.key = k;
    switch (k) {
    case kShearMaskMaterials:
        Materials(d);
        break;
    case kShearMaskLegs:
    case kShearMaskLegAngles:
        Legs(d, k == kShearMaskLegAngles);
        break;
    case kShearMaskChords:
    case kShearMaskExcluded:
        Zones(d, k);
        break;
    case kShearMaskAmbient:
    case kShearMaskHot:
        Quantities(d, k == kShearMaskHot);
        break;
    case kShearMaskStruts:
        Struts(d);
        break;
    case kShearMaskActions:
        Actions(d);
        // A new mask starts with the stored rows; a rebuild keeps d.rows, since rows inserted or
        // deleted in the open dialog may not be in the packet yet.
        if (key != 0) rows = ActionRows();
        break;
    default:
        return; // no mask of that key: the descriptor stays empty
    }
    if (d.maskId == 0) d.maskId = kShearTitle;
    d.rows = rows;
    d.valueBuffer = values;
}

void InputVTAG_Memory(MaskDescriptor& d, const int32_t& direction) {
    if (d.key == kShearMaskActions) {
        ActionsExchange(d, direction);
        return;
    }
    uint8_t* r = MaskValues(d);
    if (!r) return;
    switch (d.key) {
    case kShearMaskMaterials:
        MaterialsExchange(r, direction);
        break;
    case kShearMaskLegs:
    case kShearMaskLegAngles:
        LegsExchange(r, direction, d.key == kShearMaskLegAngles);
        break;
    case kShearMaskChords:
    case kShearMaskExcluded:
        ZonesExchange(r, direction, d.key == kShearMaskChords);
        break;
    case kShearMaskAmbient:
    case kShearMaskHot:
        QuantitiesExchange(r, direction, d.key == kShearMaskHot);
        break;
    case kShearMaskStruts:
        if (direction == 1)
            Put(r, 0, CotTeta());
        else
            CotTeta() = Get(r, 0);
        break;
    default:
        break;
    }
}

void ControlVTAG(ErrorList& list, const int32_t& key) {
    const DatiTaglio t = ReadData();
    const double h = t.YMax - t.YMin;
    const int32_t kind = Kind();
    const auto error = [&list](int32_t id) { ErrorListAdd(list, id, kEntryError); };
    const auto warning = [&list](int32_t id) { ErrorListAdd(list, id, kEntryWarning); };
    // A message that can refuse several fields of the mask names each by its label.
    const auto fieldError = [&list](int32_t label, int32_t id) { ErrorListAddField(list, label, id); };
    const auto fieldWarning = [&list](int32_t label, int32_t id) {
        ErrorListAddField(list, label, id, kEntryWarning);
    };
    switch (key) {
    case kShearMaskMaterials:
        if (t.Fck <= 0) fieldError(12321, 18481);
        if (t.Fcd <= 0) fieldError(12322, 18482);
        // Tested only for the kinds that use the value, as in Materials: a column closed to entry
        // must not raise an error here.
        if (kind == 3 && t.Fctd <= 0) fieldError(12323, 18482);
        if (kind == 1 && t.Fyk <= 0) fieldError(12324, 18481);
        if (kind == 1 && t.Fyd <= 0) fieldError(12325, 18482);
        if (kind == 2 && t.Cs <= 0) error(17257);
        if (kind == 1 && (t.V < 0.1 || t.V > 1.0001)) error(14315);
        if (std::abs(AngoloAnima()) > 0.785) warning(14316);
        break;
    case kShearMaskLegs:
        if (kind != 1) break;
        // Each leg is named by its caption ("1° braccio").
        for (int32_t leg = 0; leg < kShearLegs; ++leg) {
            const BraccioStaffa& stirrup = t.Bracci[leg];
            if (stirrup.Presente == 0) continue;
            if (stirrup.Diametro <= 0) fieldError(12361 + leg, 14312);
            if (stirrup.Passo <= 0) fieldError(12361 + leg, 14309);
        }
        break;
    case kShearMaskLegAngles:
        if (kind != 1) break;
        for (int32_t leg = 0; leg < kShearLegs; ++leg)
            if (std::abs(t.Bracci[leg].Inclinazione) > 0.785) fieldWarning(12361 + leg, 14314);
        break;
    case kShearMaskChords:
        if (t.Ha1 <= 0) fieldError(12334, 18473);
        if (t.Ha2 <= 0) fieldError(12335, 18473);
        // The two chords may fill the height exactly, but the excluded zones below must leave
        // something between them: with h = 0.6, depths of 0.3 and 0.3 pass here and are refused
        // there.
        if (t.Ha1 + t.Ha2 > h) error(14318);
        break;
    case kShearMaskExcluded:
        if (t.He1 < 0) fieldError(12336, 18472);
        if (t.He2 < 0) fieldError(12337, 18472);
        if (t.He1 + t.He2 >= h) error(14319);
        break;
    case kShearMaskHot:
        if (t.AcT <= 0) error(14302);
        if (t.BwT <= 0) error(14303);
        if (t.DNegT <= 0) error(14304);
        if (t.DPosT <= 0) error(14305);
        if (t.ZNegT <= 0) error(14306);
        if (t.ZPosT <= 0) error(14307);
        if (t.ZNegT > t.DNegT) fieldWarning(12345, 14308);
        if (t.ZPosT > t.DPosT) fieldWarning(12346, 14308);
        if (t.AlsT < 0 || t.AliT < 0) error(14094);
        if (t.ApsT < 0 || t.ApiT < 0) error(14095);
        // No mesh row between the excluded zones leaves nothing to verify.
        if (ShearLevels(t) == 0) error(kNoLevelToVerify);
        break;
    case kShearMaskStruts:
        // 0 is accepted as well as 1.0 to 2.5, while 0.9 is refused. Testing the negated range
        // also refuses a NaN, for which both comparisons in it are false.
        if (CotTeta() != 0 && !(CotTeta() >= 1.0 && CotTeta() <= 2.5)) error(14317);
        break;
    default:
        break;
    }
}

void InputVTAG(SezioneSLU& section, int32_t& result) {
    result = 0;
    g_work = &section;
    std::vector<int32_t> keys = {kShearMaskMaterials};
    // Kind 1 walks nine masks; other kinds skip the legs, the angles and the struts and walk six.
    // The list is fixed here for the whole run.
    if (Kind() == 1) keys.insert(keys.end(), {kShearMaskLegs, kShearMaskLegAngles});
    keys.insert(keys.end(), {kShearMaskChords, kShearMaskExcluded, kShearMaskAmbient, kShearMaskHot});
    if (Kind() == 1) keys.push_back(kShearMaskStruts);
    keys.push_back(kShearMaskActions);
    const auto n = static_cast<int32_t>(keys.size());

    std::vector<MaskDescriptor> snapshots(static_cast<size_t>(n));
    // Every mask is filled before the first is shown, so the snapshots hold the values from before
    // the run. They undo a cancelled run, since each dialog writes straight to memory.
    for (int32_t i = 0; i < n; ++i) {
        InputVTAG_Mask(snapshots[static_cast<size_t>(i)], keys[static_cast<size_t>(i)]);
        FillMaskValues(snapshots[static_cast<size_t>(i)], InputVTAG_Memory);
    }

    int32_t j = 1;
    for (bool open = true; open;) {
        // Cleared for each mask, since one flag serves the tick of materials, zones and hot
        // quantities alike; otherwise a tick set in one would open the next with its fields
        // closed.
        MatStatoDati() = 0;
        if (j > n) {
            MaskFatal("InputVTAG_0");
            break;
        }
        const int32_t key = keys[static_cast<size_t>(j - 1)];
        int32_t unverified = 0;
        // These calculations run each time their mask is entered, also by Back, so it shows
        // figures that follow from the other masks as they now stand. The changed record is
        // written to the packet first, because the descriptor and the exchange read from there.
        if (key == kShearMaskExcluded) {
            ShearWorkValues().avvisoStaffe = 1;
            DatiTaglio t = ReadData();
            CorrentiVTAG(section, t, 0);
            WriteData(t);
        } else if (key == kShearMaskAmbient) {
            DatiTaglio t = ReadData();
            PxrVT(section, t);
            WriteData(t);
        } else if (key == kShearMaskActions) {
            unverified = CalcoloVRd();
        }
        const bool last = j == n;
        // The last mask has 16 in place of 8, and a mask after the first adds 4: the first of nine
        // gets 10, the middle ones 14, the ninth 22.
        const int32_t flags = last ? (j == 1 ? 18 : 22) : (j == 1 ? 10 : 14);
        MaskDescriptor shown;
        InputVTAG_Mask(shown, key);
        if (!FillMaskValues(shown, InputVTAG_Memory)) break;
        // Rows that cannot be verified show a ratio of 0; say why once before the table opens.
        if (unverified > 0) MessageBoxIds(kActionsNotVerified, 2);
        const int32_t button = ShowMaskDialog(shown, flags);
        // Done for every button, Cancel included, before the button is looked at: Back and Next
        // must not lose entries, and a cancel is undone below. It has to come before
        // FreeMaskValues, as it reads the mask's buffer.
        InputVTAG_Memory(shown, 2);
        FreeMaskValues(shown);
        switch (button) {
        case kMaskButtonCancel:
            result = 0;
            open = false;
            break;
        case kMaskButtonBack:
            --j;
            break;
        case kMaskButtonNext:
            ++j;
            break;
        case kMaskButtonFinish:
            result = 1;
            open = false;
            break;
        default:
            MaskFatal("InputVTAG");
            result = 0;
            open = false;
            break;
        }
        if (j < 1) j = 1;
    }
    for (MaskDescriptor& snapshot : snapshots) {
        // An ending other than Finish, a failed fill too, writes the old values back; for the
        // actions this also recalculates the results. g_work is cleared only afterwards, as the
        // exchanges may use it.
        if (result == 0) InputVTAG_Memory(snapshot, 2);
        FreeMaskValues(snapshot);
    }
    g_work = nullptr;
}

void VerificaTaglio(int32_t& status) {
    status = 0;
    ShearWorkValues().avvisoStaffe = 0;
    const auto section = std::make_unique<SezioneSLU>(); // about 120 KB: kept off the stack
    AllocWorkSLU(*section);
    if (!LoadSection(*section)) {
        FreeWorkSLU(*section);
        status = 1;
        return;
    }
    int32_t size = 0, count = 0, b = 0;
    const uint8_t* mesh = GetBoxPacket(size, count, kMeshPacket, b);
    section->NumMesh = 0;
    if (mesh && size > 0) {
        // Only whole elements that the packet holds are copied: a count of 500 over bytes for 480
        // gives 480.
        const int32_t room = std::min(count, size / static_cast<int32_t>(sizeof(ElementoMesh)));
        std::memcpy(static_cast<void*>(section->Mesh), mesh, size_t(room) * sizeof(ElementoMesh));
        section->NumMesh = room;
    }

    // The whole record while the masks run, starting from the part kept with the document.
    DatiTaglio start{};
    // Only the first kShearDataSaved bytes are kept with the document; the fields after them start
    // each run at zero.
    if (const uint8_t* saved = GetBoxPacket(size, count, kBoxShearData, b); saved && size > 0)
        std::memcpy(&start, saved, static_cast<size_t>(std::min(size, kShearDataSaved)));
    uint8_t* work = NewBoxPacket(sizeof(DatiTaglio), 0, kBoxShearWork, 0);
    if (!work) {
        FreeWorkSLU(*section);
        status = 1;
        return;
    }
    std::memcpy(work, &start, sizeof start);

    // The results always have as many rows as the actions (a merge may have added actions).
    int32_t actionSize = 0, actions = 0;
    if (!GetBoxPacket(actionSize, actions, kBoxShearActions, b)) NewBoxPacket(0, 0, kBoxShearActions, 0);
    actions = ActionRows();
    int32_t resultSize = 0, results = 0;
    // Five actions with three result rows, for example, get a new packet of five. Results that
    // match in number and size are kept.
    if (!GetBoxPacket(resultSize, results, kBoxShearResults, b) || results != actions ||
        resultSize < actions * static_cast<int32_t>(sizeof(RisultatoTaglio)))
        NewBoxPacket(actions * static_cast<int32_t>(sizeof(RisultatoTaglio)), actions, kBoxShearResults, 0);

    DatiTaglio t = ReadData();
    t.ConCavi = section->Cav[0].element.tendonCount > 0 ? 1 : 0;
    const std::vector<double> base = SectionVertices(section->Geo[0]);
    t.YMin = t.YMax = 0;
    // The list alternates x and y, so odd places are the y values. The first one sets both bounds;
    // starting from 0 would give a section between 0.2 and 0.8 a YMin of 0.
    for (size_t v = 1; v < base.size(); v += 2) {
        if (v == 1 || base[v] < t.YMin) t.YMin = base[v];
        if (v == 1 || base[v] > t.YMax) t.YMax = base[v];
    }
    WriteData(t);

    int32_t result = 0;
    InputVTAG(*section, result);
    // Only a finished run updates the stored record, cut to its saved part; otherwise
    // kBoxShearData is left as it was and status tells the caller.
    if (result == 1) {
        const DatiTaglio kept = ReadData();
        PutBoxPacket(&kept, kShearDataSaved, 0, kBoxShearData, 0);
    } else {
        status = 1;
    }
    FreeWorkSLU(*section);
}

void InstallShearRoutines() {
    SetMaskRoutines(kShearTitle, {&Exchange, &Build, &Check});
}
