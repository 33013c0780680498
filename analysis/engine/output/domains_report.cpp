// The static results section of the report: the verification actions and the resistance domains
// of the calculation type, their moments carried to the moment origin of the reference system.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/engine/calc/resistance_domains.h"
#include "analysis/engine/calc/section_slu.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/output/report_table.h"
#include "analysis/engine/output/report_writer.h"
#include "analysis/engine/output/results_report.h"
#include "analysis/engine/output/vector_coefficients.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

// A bit mask tested against analysisBits: ReportDomini prints nothing at all, not even its title,
// while this bit is clear.
constexpr int32_t kDomainsCurrent = 4;
// This and the next constant are indices into GV().printSelection, not flag values.
constexpr int32_t kPrintDomain = 6;
constexpr int32_t kPrintActions = 7;
constexpr int32_t kLength = 1101;
constexpr int32_t kForce = 1401;
constexpr int32_t kMoment = 1403;
constexpr int32_t kStrain = -2420;
constexpr int32_t kCurvature = -2421;
constexpr int32_t kPlain2 = -1200;
// Three doubles (N, Mx, My) and a name of 64 UTF-16 characters: 24 + 128 = 152 bytes.
// ReportVerificaAzioni reads the fields at offsets 0, 8, 16 and 24, so a change of layout must
// reach those offsets too.
constexpr int32_t kActionRowBytes = 152;
// One double for the axial force and the same 64-character name: 8 + 128 = 136 bytes.
constexpr int32_t kGivenForceRowBytes = 136;
constexpr int32_t kNameCharacters = 64;
// "My = 0 nella verifica sul dominio N-Mx: ..." and "Mx = 0 nella verifica sul dominio N-My: ..."
constexpr int32_t kMessageMyTakenAsZero = 11430;
constexpr int32_t kMessageMxTakenAsZero = 11431;

// A packet's bytes with its attribute A (absent packets are empty).
struct Packet {
    std::vector<uint8_t> bytes;
    // Taken from the packet's attribute and not from the length of bytes, so the two can disagree.
    // Code that walks the rows must also bound itself by bytes.size().
    int32_t count = 0;
};

// The bytes are copied, so the result does not depend on the store's pointer once this returns. A
// negative attribute becomes 0, which keeps the later casts of count to size_t from turning into
// huge numbers.
Packet Read(int32_t code) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, code, b);
    Packet p;
    if (data != nullptr && size > 0) p.bytes.assign(data, data + size);
    p.count = std::max(a, 0);
    return p;
}

// An offset whose eight bytes do not fit in the packet gives 0 instead of reading past the end;
// callers cannot tell this from a stored 0.
double DoubleAt(const Packet& p, size_t offset) {
    double v = 0;
    if (offset + 8 <= p.bytes.size()) std::memcpy(&v, p.bytes.data() + offset, 8);
    return v;
}

// The part of a curvature below which a component is what the rotation of the neutral axis leaves
// of a zero (cos 90° is 6e-17 in doubles), never a curvature of its own.
constexpr double kCurvatureResidue = 1e-12;

// A curvature's component that is a rounding residue of the other is 0: the report shows 0, not
// 2.7624e-19.
void DropCurvatureResidue(PuntoDominio& row) {
    // The length is taken before either component changes, so both are measured against the same
    // value. With Kx = 0.01 and Ky = 3e-19 the limit is 1e-14: Ky becomes 0 and Kx stays. When
    // both are 0 the limit is 0 and they remain 0.
    const double whole = std::hypot(row.Kx, row.Ky);
    if (std::fabs(row.Kx) <= kCurvatureResidue * whole) row.Kx = 0.0;
    if (std::fabs(row.Ky) <= kCurvatureResidue * whole) row.Ky = 0.0;
}

// The rows of a packet from the first row on, at most count of them.
std::vector<PuntoDominio> Rows(const Packet& p, size_t first, size_t count) {
    std::vector<PuntoDominio> rows;
    // The byte test ends the loop at the last whole row, whatever count asks for; a partial row at
    // the end is dropped.
    for (size_t i = first; i < first + count && (i + 1) * sizeof(PuntoDominio) <= p.bytes.size(); ++i) {
        PuntoDominio r;
        std::memcpy(&r, p.bytes.data() + i * sizeof r, sizeof r);
        // Missing rows skip the clean-up but are still added, so a row's position, which
        // LevelTable prints as its number, stays that of the packet.
        if (!IsDomainPointMissing(r)) DropCurvatureResidue(r);
        rows.push_back(r);
    }
    return rows;
}

// The reference line, then the centroid rows unless the moments are about the input axes.
void ReferenceLines(int32_t before) {
    const int32_t reference = DOC().referenceSystem;
    // The text number is 11570 plus the reference system, so only 1 to 3 lead to the texts 11571
    // to 11573. Other values raise a fatal error and print no line.
    if (reference < 1 || reference > 3) {
        DOCFatalError("*", 1);
        return;
    }
    ReportLines(11570 + reference, before, 0);
}

// Prints the two offsets that MoveMoments subtracts with, so that a reader can convert the moments
// back. In reference system 1 nothing is shifted and no rows appear.
void CentroidRows() {
    if (DOC().referenceSystem != 1) {
        ReportValueRow(11424, DOC().xBar, 10, kLength);
        ReportValueRow(11425, DOC().yBar, 10, kLength);
    }
}

// Carries moments about the input axes to the moment origin; missing rows stay as they are.
void MoveMoments(PuntoDominio& row, double n, bool x, bool y) {
    // Each moment changes by the axial force times its own offset: with n = -1000, xBar = 0.2 and
    // Mx = 50, Mx becomes 50 + 200 = 250. The row is changed in place, so a second call on it
    // would shift it twice.
    if (DOC().referenceSystem == 1 || IsDomainPointMissing(row)) return;
    if (x) row.Mx -= n * DOC().xBar;
    if (y) row.My -= n * DOC().yBar;
}

// The table reads the PuntoDominio rows directly from memory, so the byte sizes in columns must
// together step over the whole structure. The rows must stay alive and unmoved until ReportTable
// returns.
void DomainTable(int32_t title, const int32_t* lines, const ReportColumn* columns, int32_t count, int32_t options,
                 std::vector<PuntoDominio>& rows) {
    MaskDescriptor d{};
    SetReportLines(d, title, lines);
    SetReportColumns(d, columns, count);
    d.options = options;
    SetMaskValues(d, rows.data());
    d.rows = static_cast<int32_t>(rows.size());
    d.rowSize = sizeof(PuntoDominio);
    ReportTable(d);
}

void DomainNM(int32_t type) {
    // Type 4 is the N-Mx domain; any other value that arrives here is handled as N-My.
    // ReportDomini passes only 4 or 5.
    const bool nmx = type == 4;
    ReportLines(nmx ? 10052 : 10053, 2, 0);
    ReportLines(11426, 1, 1);
    ReferenceLines(0);
    ReportLine(11581);
    ReportLine(nmx ? 11582 : 11583);
    CentroidRows();
    const Packet p = Read(6003);
    std::vector<PuntoDominio> rows = Rows(p, 0, static_cast<size_t>(p.count));
    // Along this curve the axial force differs from row to row, so each row is shifted with its
    // own N, and only in the moment that the table shows.
    for (PuntoDominio& r : rows)
        MoveMoments(r, r.N, nmx, !nmx);
    ReportLine(kTitleBlank);
    // The byte sizes also serve to skip fields: a size of 16 on a double steps over the component
    // of the other axis that follows it. Here My and Ky are passed over; in the second set Mx and
    // Kx are.
    const ReportColumn x[] = {{kTitleBlank, 0, 4, 0, 0, 0},  {12059, kMaskDouble, 14, 8, kForce, 0},
                              {12060, kMaskDouble, 14, 16, kMoment, 0}, {12068, kMaskDouble, 14, 8, kStrain, 0},
                              {12069, kMaskDouble, 14, 16, kCurvature, 0}};
    const ReportColumn y[] = {{kTitleBlank, 0, 4, 0, 0, 0},  {12059, kMaskDouble, 14, 16, kForce, 0},
                              {12061, kMaskDouble, 14, 8, kMoment, 0},  {12068, kMaskDouble, 14, 16, kStrain, 0},
                              {12070, kMaskDouble, 14, 8, kCurvature, 0}};
    const int32_t none[] = {0};
    DomainTable(0, none, nmx ? x : y, 5, 0x15, rows);
}

// The Mx-My curve of one level: headers, then one line per row; a row without a point (an
// orientation whose boundary does not reach the level) shows dashes instead of numbers.
void LevelTable(const std::vector<PuntoDominio>& rows) {
    const ReportColumn columns[] = {{kTitleBlank, kMaskInt32, 4, 4, 0, 0},  {12060, kMaskDouble, 14, 8, kMoment, 0},
                                    {12061, kMaskDouble, 14, 8, kMoment, 0},   {12068, kMaskDouble, 14, 8, kStrain, 0},
                                    {12069, kMaskDouble, 14, 8, kCurvature, 0}, {12070, kMaskDouble, 14, 8, kCurvature, 0}};
    const int32_t none[] = {0};
    MaskDescriptor d{};
    SetReportLines(d, kTitleBlank, none);
    SetReportColumns(d, columns, 6);
    d.options = 0x14;
    // No values or rows are set, so this call gives only the headings. The rows follow one by one
    // through ReportRow, because a row of dashes needs other types and sizes than a row of
    // numbers.
    ReportTable(d);
    int32_t textTypes[6], textSizes[6];
    for (int32_t c = 0; c < 6; ++c) {
        textTypes[c] = c == 0 ? kMaskInt32 : kMaskAnsiText;
        textSizes[c] = c == 0 ? 4 : 2;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const PuntoDominio& r = rows[i];
        const int32_t number = static_cast<int32_t>(i + 1);
        uint8_t line[4 + 5 * 8];
        std::memcpy(line, &number, 4);
        if (IsDomainPointMissing(r)) {
            // Each dash takes two bytes, the character and its terminating zero, packed without
            // gaps after the 4-byte number. This must match textSizes: the fields start at 4, 6,
            // 8, 10 and 12.
            for (int32_t c = 0; c < 5; ++c)
                std::memcpy(line + 4 + 2 * c, "-", 2);
            ReportRow(18906, line, d.widths, textTypes, textSizes, d.unitCodes, d.checkCodes, 6);
            continue;
        }
        const double values[5] = {r.Mx, r.My, r.E0, r.Kx, r.Ky};
        std::memcpy(line + 4, values, sizeof values);
        ReportRow(18906, line, d.widths, d.dataTypes, d.byteSizes, d.unitCodes, d.checkCodes, 6);
    }
}

void DomainLevels(int32_t type) {
    const Packet blocks = Read(6004);
    const int32_t levels = blocks.count;
    // The packet holds the levels one after another with equal numbers of rows. With 3 levels and
    // 108 rows, perLevel is 36 and the second level starts at row 36. Without levels the division
    // is avoided and the loop does not run.
    const size_t perLevel = levels > 0 ? blocks.bytes.size() / (static_cast<size_t>(levels) * sizeof(PuntoDominio)) : 0;
    // Type 6 takes its axial forces from named rows of 136 bytes, the other type from a plain
    // array of doubles; rowBytes below must follow the same choice.
    const Packet forces = Read(type == 6 ? 4004 : 6005);
    for (int32_t i = 0; i < levels; ++i) {
        const size_t rowBytes = type == 6 ? kGivenForceRowBytes : sizeof(double);
        const double n = DoubleAt(forces, static_cast<size_t>(i) * rowBytes);
        std::vector<PuntoDominio> rows = Rows(blocks, static_cast<size_t>(i) * perLevel, perLevel);
        // All rows of a level share the level's axial force, so n is used for the shift and not
        // the N of each row. Both moments are moved, since both are shown.
        for (PuntoDominio& r : rows)
            MoveMoments(r, n, true, true);
        ReportLine(kTitleBlank);
        ReportValueRow(10054, n, 12, kForce);
        if (type == 6) {
            // The extra character stays 0, so a name that fills all 64 characters is still
            // terminated.
            char16_t name[kNameCharacters + 1] = {};
            const size_t at = static_cast<size_t>(i) * rowBytes + 8;
            if (at + kNameCharacters * 2 <= forces.bytes.size())
                std::memcpy(name, forces.bytes.data() + at, kNameCharacters * 2);
            if (name[0] != 0) ReportText(name, kNameCharacters);
        }
        ReferenceLines(1);
        ReportLine(11581);
        ReportLine(11584);
        CentroidRows();
        LevelTable(rows);
    }
}


} // namespace

// Gives the moment limits of a one-axis domain at the reference axial force, for this report and
// for the drawing's limit values. For a type other than 4 or 5 it raises a fatal error and leaves
// the three outputs untouched, so callers should set them first.
void ValoriNRif(double& n, double& mNeg, double& mPos) {
    const int32_t type = DOC().domainType;
    if (type != 4 && type != 5) {
        DOCFatalError("ValoriNRif", 10);
        return;
    }
    const Packet reference = Read(4010);
    // Only a packet of exactly one double counts as a reference force; otherwise the domain is cut
    // at N = 0.
    n = reference.bytes.size() == sizeof(double) ? DoubleAt(reference, 0) : 0.0;
    mNeg = mPos = 0.0;
    const bool origin = DOC().referenceSystem == 1;
    const double e = origin ? 0.0 : (type == 4 ? DOC().xBar : DOC().yBar);
    const Packet domain = Read(6003);
    const std::vector<PuntoDominio> rows = Rows(domain, 0, static_cast<size_t>(domain.count));
    PuntoDominio least{}, greatest{};
    // The position of the moment among the doubles of a row, with N at 0: 1 is Mx and 2 is My.
    const int32_t column = type == 4 ? 1 : 2;
    if (rows.empty()) {
        // An empty domain has no row to cut, so it is marked as missing and takes the same exit as
        // a cut that finds no point.
        least.N = kDomainPointMissing;
    } else {
        TagliaDominio(n, rows.data(), least, greatest, static_cast<int32_t>(rows.size()), column);
    }
    if (least.N >= kDomainPointMissing || greatest.N >= kDomainPointMissing) {
        // After the message both limits are still 0, while n keeps the reference force.
        MessageBoxIds(14777, 1);
        return;
    }
    // The cut is made on moments about the input axes and shifted afterwards. Both ends lie at the
    // same n, so one product e * n serves both, as in MoveMoments.
    mNeg = (type == 4 ? least.Mx : least.My) - e * n;
    mPos = (type == 4 ? greatest.Mx : greatest.My) - e * n;
}

void ReportVerificaAzioni() {
    const Packet p = Read(4011);
    // The smaller of the stated count and the whole rows present: a count of 5 with 608 bytes
    // gives 4 actions.
    const int32_t n = std::min<int32_t>(p.count, static_cast<int32_t>(p.bytes.size() / kActionRowBytes));
    if (n <= 0) return;
    const int32_t type = DOC().domainType;
    ReportLines(10152, 1, 0);
    ReferenceLines(0);
    CentroidRows();
    if (type == 4 || type == 5) {
        double nRef = 0, neg = 0, pos = 0;
        ValoriNRif(nRef, neg, pos);
        ReportLine(kTitleBlank);
        ReportValueRow(11203, nRef, 12, kForce);
        ReportValueRow(type == 4 ? 11205 : 11207, pos, 12, kMoment);
        ReportValueRow(type == 4 ? 11204 : 11206, neg, 12, kMoment);
    }
    // The family at given axial forces has no coefficient column.
    const bool judged = type != 6;
    std::vector<ReportColumn> columns = {{kTitleBlank, kMaskInt32, 4, 4, 0, 0}, {12059, kMaskDouble, 12, 8, kForce, 0},
                                         {12060, kMaskDouble, 12, 8, kMoment, 0}, {12061, kMaskDouble, 12, 8, kMoment, 0}};
    if (judged) columns.push_back({12091, kMaskDouble, 12, 8, kPlain2, 0});
    // This column has a byte size of 0, so it takes nothing from the row buffer; the name follows
    // directly after the coefficient or, for type 6, after My.
    columns.push_back({kTitleBlank, kMaskAnsiText, 2, 0, 0, 3});
    columns.push_back({17035, kMaskUtf16Text, 64, 128, 0, 1});
    const int32_t count = static_cast<int32_t>(columns.size());
    const int32_t none[] = {0};
    MaskDescriptor d{};
    SetReportLines(d, kTitleBlank, none);
    SetReportColumns(d, columns.data(), count);
    d.options = 0x15;
    ReportTable(d);
    // Filled beforehand with the not-judged mark, so an action that CoeffVettoriale leaves alone
    // is shown with a dash and not as a coefficient of 0.
    std::vector<double> coefficients(static_cast<size_t>(n), kCoefficientNotJudged);
    int32_t counted = 0;
    CoeffVettoriale(coefficients.data(), counted);
    // An action that is not judged shows a dash in the coefficient column.
    int32_t dashTypes[kMaskSlots], dashSizes[kMaskSlots];
    std::copy(d.dataTypes, d.dataTypes + count, dashTypes);
    std::copy(d.byteSizes, d.byteSizes + count, dashSizes);
    // Slot 4 is the coefficient column only when judged is true, and the dash arrays are used only
    // in that case.
    dashTypes[4] = kMaskAnsiText;
    dashSizes[4] = 2;
    bool allJudged = true;
    // A one-axis domain verifies an action by its moment in its own plane: the other moment given
    // is taken as zero, which the table shows, and a line below it says so.
    bool otherMomentDropped = false;
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i) * kActionRowBytes;
        uint8_t row[4 + 4 * 8 + 2 * kNameCharacters] = {};
        const int32_t number = i + 1;
        const double mx = DoubleAt(p, at + 8), my = DoubleAt(p, at + 16);
        if ((type == 4 && my != 0.0) || (type == 5 && mx != 0.0)) otherMomentDropped = true;
        const double values[3] = {DoubleAt(p, at), type == 5 ? 0.0 : mx, type == 4 ? 0.0 : my};
        std::memcpy(row, &number, 4);
        std::memcpy(row + 4, values, sizeof values);
        // The fields are packed, so the name's place depends on what precedes it: 28 without a
        // coefficient, 36 after a number and 30 after a dash. The sizes handed to ReportRow must
        // describe the same packing.
        size_t name = 4 + sizeof values;
        const bool shown = IsCoefficientJudged(coefficients[i]);
        if (judged) {
            if (shown)
                std::memcpy(row + name, &coefficients[i], 8);
            else
                std::memcpy(row + name, "-", 2);
            name += shown ? 8 : 2;
            allJudged = allJudged && shown;
        }
        std::memcpy(row + name, p.bytes.data() + at + 24, 2 * kNameCharacters);
        ReportRow(judged ? 18907 : 18906, row, d.widths, judged && !shown ? dashTypes : d.dataTypes,
                  judged && !shown ? dashSizes : d.byteSizes, d.unitCodes, d.checkCodes, count);
    }
    if (otherMomentDropped) {
        ReportLine(kTitleBlank);
        ReportLine(type == 4 ? kMessageMyTakenAsZero : kMessageMxTakenAsZero);
    }
    // One action without a coefficient suppresses the summary, because a least value over the
    // remaining actions would not speak for all of them.
    if (!judged || !allJudged) return;
    double least = 0, greatest = 0;
    int32_t leastAction = 0, greatestAction = 0;
    MinMaxReal8Index(coefficients.data(), n, least, greatest, leastAction, greatestAction, sizeof(double));
    // Action numbers start at 1, so 0 means that no least value was found.
    if (leastAction == 0) return;
    ReportLine(kTitleBlank);
    ReportValueRow(11427, least, 8, kPlain2);
    const int32_t width = 4, type32 = kMaskInt32, size4 = 4, unit = 0, right = 0;
    ReportRowDefault(11428, &leastAction, &width, &type32, &size4, &unit, &right);
}

void ReportDomini(int32_t all) {
    const RecordDOC& doc = DOC();
    if ((doc.analysisBits & kDomainsCurrent) == 0) return;
    ReportLines(11420, 2, 0);
    const int32_t type = doc.domainType;
    const int32_t* flags = GV().printSelection;
    // A positive all selects both parts whatever the flags say: a flag of 0 with all = 1 gives 1.
    // The title above is printed before the flags are looked at.
    if (flags[kPrintActions] + all > 0 && type >= 4 && type <= 7) ReportVerificaAzioni();
    if (flags[kPrintDomain] + all <= 0) return;
    // Each domain family has its own hide option, and only the value 1 hides it. A hidden family
    // matches none of the later branches, since they test for other types.
    if ((type == 4 || type == 5) && doc.resultOptions[kHideDomainsNM] != 1)
        DomainNM(type);
    else if (type == 6 && doc.resultOptions[kHideDomains2D] != 1)
        DomainLevels(type);
    else if (type == 7 && doc.resultOptions[kHideDomains3D] != 1)
        DomainLevels(type);
}
