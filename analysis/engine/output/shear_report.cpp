// The shear verification section of the results report.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/shear_data.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/report_table.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/output/results_report.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"

namespace {

// A bit mask for DOC().analysisBits, while kPrintShear below is an index into GV().printSelection,
// although both are 8.
constexpr int32_t kShearCurrent = 8;
constexpr int32_t kPrintShear = 8;
// From here to kPlain3 the values are unit codes, passed in the unit field of a column or value
// row.
constexpr int32_t kAngle = 1001;
constexpr int32_t kLength = 1101;
constexpr int32_t kArea = 1102;
constexpr int32_t kForce = 1401;
constexpr int32_t kMoment = 1403;
constexpr int32_t kStress = 1410;
constexpr int32_t kTemperature = 1500;
constexpr int32_t kPlain2 = -1200;
constexpr int32_t kPlain3 = -1300;

// One line of a list table: its text and the value it shows.
struct ListLine {
    int32_t id;
    double value;
    int32_t unit;
};

// A table in the list layout: the title (0 none), the blank line under it when lined, then one
// line per value.
void ListTable(int32_t title, bool lined, const std::vector<ListLine>& lines) {
    // The table is turned on its side: a line is described as a column of 12 characters, and the
    // values form one packed row of doubles, in the same order as the columns.
    std::vector<ReportColumn> columns;
    std::vector<double> values;
    for (const ListLine& l : lines) {
        columns.push_back({l.id, kMaskDouble, 12, 8, l.unit, 0});
        values.push_back(l.value);
    }
    const int32_t blank[] = {kTitleBlank, 0};
    const int32_t none[] = {0};
    MaskDescriptor d{};
    SetReportLines(d, title, lined ? blank : none);
    SetReportColumns(d, columns.data(), static_cast<int32_t>(columns.size()));
    d.options = 0;
    SetMaskValues(d, values.data());
    d.rows = 1;
    d.rowSize = static_cast<int32_t>(values.size() * sizeof(double));
    ReportTable(d);
}

// The stirrup leg's diameter in whole millimetres, whatever the user's length unit.
void LegTable(const BraccioStaffa& leg) {
    // Rounding rather than cutting keeps 0.008 at 8 even if the product falls just short of a
    // whole number.
    const int32_t millimetres = static_cast<int32_t>(std::lround(leg.Diametro * 1000.0));
    MaskDescriptor d{};
    const int32_t none[] = {0};
    SetReportLines(d, 0, none);
    const ReportColumn columns[] = {{12365, kMaskInt32, 12, 4, 0, 0},
                                    {12366, kMaskDouble, 12, 8, kLength, 0},
                                    {12367, kMaskDouble, 12, 8, kLength, 0},
                                    {12368, kMaskDouble, 12, 8, kLength, 0},
                                    {12369, kMaskDouble, 12, 8, kAngle, 0}};
    SetReportColumns(d, columns, 5);
    // The row is packed as its columns say, a 4-byte integer and four doubles from offset 4, 36
    // bytes in all. A struct with these members would normally be padded to 40 and shift the
    // doubles.
    uint8_t row[4 + 4 * 8];
    const double values[4] = {leg.Passo, leg.X, leg.Y, leg.Inclinazione};
    std::memcpy(row, &millimetres, 4);
    std::memcpy(row + 4, values, sizeof values);
    d.options = 0;
    SetMaskValues(d, row);
    d.rows = 1;
    d.rowSize = sizeof row;
    ReportTable(d);
}

// The six section quantities, then those of the shear type, at ambient or at temperature.
std::vector<ListLine> Quantities(const DatiTaglio& s, int32_t type, bool hot) {
    std::vector<ListLine> lines = {{12341, hot ? s.AcT : s.Ac, kArea},     {12342, hot ? s.BwT : s.Bw, kLength},
                                   {12343, hot ? s.DNegT : s.DNeg, kLength}, {12344, hot ? s.DPosT : s.DPos, kLength},
                                   {12345, hot ? s.ZNegT : s.ZNeg, kLength}, {12346, hot ? s.ZPosT : s.ZPos, kLength}};
    const bool tendons = s.ConCavi != 0;
    const double npd = hot ? s.NpdT : s.Npd;
    if (type == 1) {
        // At ambient the area is one stored total; at temperature it is kept per leg and summed
        // here, and the line gets a text of its own.
        double stirrups = s.Ast;
        if (hot) {
            stirrups = 0;
            // By index: the packed record's doubles are read by copy, never through a pointer.
            for (int32_t l = 0; l < kShearLegs; ++l) stirrups += s.AstT[l];
        }
        lines.push_back({hot ? 12352 : 12351, stirrups, kArea});
    } else if (type == 2) {
        lines.push_back({12347, hot ? s.AlsT : s.Als, kArea});
        lines.push_back({12348, hot ? s.AliT : s.Ali, kArea});
        if (tendons) {
            lines.push_back({12349, hot ? s.ApsT : s.Aps, kArea});
            lines.push_back({12350, hot ? s.ApiT : s.Api, kArea});
        }
    }
    if (tendons) lines.push_back({12353, npd, kForce});
    return lines;
}

void ActionTable(int32_t type, const AzioneTaglio* actions, const RisultatoTaglio* results, int32_t n) {
    // Type 1 has ten columns, the other types seven. The ids 18910 and 18907, the size of row and
    // the order of values below all depend on this list and have to change with it.
    const bool stirrups = type == 1;
    std::vector<ReportColumn> columns = {{kTitleBlank, kMaskInt32, 4, 8, 0, 0},
                                         {12331, kMaskDouble, 12, 8, kForce, 0},
                                         {12332, kMaskDouble, 12, 8, kMoment, 0},
                                         {12333, kMaskDouble, 12, 8, kForce, 0},
                                         {12374, kMaskDouble, 12, 8, kForce, 0}};
    if (stirrups) columns.push_back({12375, kMaskDouble, 12, 8, kForce, 0});
    columns.push_back({12373, kMaskDouble, 12, 8, kPlain3, 0});
    columns.push_back({12385, kMaskDouble, 12, 8, kStress, 0});
    if (stirrups) {
        columns.push_back({12370, kMaskDouble, 10, 8, kPlain3, 0});
        columns.push_back({12386, kMaskDouble, 8, 8, kPlain2, 0});
    }
    const int32_t count = static_cast<int32_t>(columns.size());
    const int32_t none[] = {0};
    MaskDescriptor d{};
    SetReportLines(d, 11308, none);
    SetReportColumns(d, columns.data(), count);
    d.options = 0x15;
    // No values or rows are set in d, so this call gives the heading; the actions follow one by
    // one through ReportRow, which reuses the column arrays of d to keep them aligned with it.
    ReportTable(d);
    for (int32_t i = 0; i < n; ++i) {
        const AzioneTaglio& a = actions[i];
        const RisultatoTaglio& r = results[i];
        // The row number sits in the low half of its 8 bytes.
        const int64_t number = i + 1;
        double row[10];
        std::memcpy(&row[0], &number, 8);
        // The order follows the columns after the row number, and SigmaCp is printed with its sign
        // reversed. Type 1 gives nine doubles, filling row[1] to row[9]; the others give six, and
        // the rest of row stays unset, outside the seven columns passed as count.
        std::vector<double> values = {a.NEd, a.MEd, a.VEd};
        if (stirrups)
            values.insert(values.end(), {r.VRdMax, r.VRds, r.Rapporto, -r.SigmaCp, r.CotTeta, r.AlfaC});
        else
            values.insert(values.end(), {r.VRd, r.Rapporto, -r.SigmaCp});
        std::memcpy(&row[1], values.data(), values.size() * sizeof(double));
        ReportRow(stirrups ? 18910 : 18907, row, d.widths, d.dataTypes, d.byteSizes, d.unitCodes, d.checkCodes,
                  count);
    }
}

// A packet's bytes copied into count records of T (absent or short packets give zeros).
template <typename T> std::vector<T> Records(int32_t code, int32_t count) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    // The records start out zeroed and the copy is cut to the shorter of packet and vector. With
    // three records asked for and bytes for two, the third stays zero.
    std::vector<T> records(static_cast<size_t>(std::max(count, 0)));
    const size_t bytes = std::min(records.size() * sizeof(T), static_cast<size_t>(std::max(size, 0)));
    if (data != nullptr && bytes > 0) std::memcpy(records.data(), data, bytes);
    return records;
}

} // namespace

void ReportTaglio(int32_t all) {
    // The analysis bit is required even when all is 1; the print flag alone can be overridden.
    if ((DOC().analysisBits & kShearCurrent) == 0 || GV().printSelection[kPrintShear] + all < 1) return;
    const int32_t type = DOC().shearKind;
    ReportLines(10160, 2, 0);
    // Types 1 to 3 give the texts 13030 to 13032; another type gets no line.
    if (type >= 1 && type <= 3) ReportLine(13029 + type);
    // Asking for one record makes index 0 valid even when the packet is absent; the quantities are
    // then printed as zeros.
    const DatiTaglio s = Records<DatiTaglio>(kBoxShearWork, 1)[0];
    int32_t size = 0, n = 0, b = 0;
    // This call is made for the number of actions, returned in n. The clamp bounds it, and both
    // vectors are sized with it, so ActionTable can index results by action even if that packet is
    // shorter.
    GetBoxPacket(size, n, kBoxShearActions, b);
    n = std::clamp(n, 0, kMaxShearActions);
    const std::vector<AzioneTaglio> actions = Records<AzioneTaglio>(kBoxShearActions, n);
    const std::vector<RisultatoTaglio> results = Records<RisultatoTaglio>(kBoxShearResults, n);
    const double web = DOC().shearParameters[kShearAngoloAnima];

    ReportLine(kTitleBlank);
    // Fck and Fcd are listed for any type; the type decides what stands between them and the web
    // angle.
    std::vector<ListLine> materials = {{12321, s.Fck, kStress}, {12322, s.Fcd, kStress}};
    if (type == 1)
        materials.insert(materials.end(), {{12324, s.Fyk, kStress}, {12325, s.Fyd, kStress}, {12328, s.V, kPlain2}});
    else if (type == 2)
        materials.push_back({12051, s.Cs, kPlain2});
    else if (type == 3)
        materials.push_back({12323, s.Fctd, kStress});
    materials.push_back({12329, web, kAngle});
    ListTable(11300, true, materials);

    if (type == 1) {
        ReportLines(11301, 1, 1);
        for (int32_t k = 0; k < kShearLegs; ++k) {
            if (s.Bracci[k].Presente == 0) continue;
            // The text id follows the leg's own index, so a leg keeps its heading when an earlier
            // one is absent: with only the third present, 12363 is printed.
            ReportLine(12361 + k);
            LegTable(s.Bracci[k]);
        }
    }
    ReportLine(kTitleBlank);
    ListTable(11303, true, {{12334, s.Ha1, kLength}, {12335, s.Ha2, kLength}, {12336, s.He1, kLength},
                            {12337, s.He2, kLength}});
    ReportLine(kTitleBlank);
    ListTable(11306, true, Quantities(s, type, false));
    ReportLine(kTitleBlank);
    ListTable(11307, true, Quantities(s, type, true));

    ReportLines(15161, 1, 0);
    ReportValueRow(15166, s.YBwT, 12, kLength);
    ReportValueRow(15167, s.BwT, 12, kLength);
    if (type == 1)
        for (int32_t k = 0; k < kShearLegs; ++k) {
            if (s.Bracci[k].Presente == 0) continue;
            ReportLine(15162 + k);
            ReportValueRow(15168, s.YAstT[k], 12, kLength);
            ReportValueRow(15169, s.TAstT[k], 12, kTemperature);
            ReportValueRow(15170, s.AstT[k], 12, kArea);
        }
    ReportLine(kTitleBlank);
    // With n = 0 the heading of the table is still printed, with no rows under it.
    ActionTable(type, actions.data(), results.data(), n);
}
