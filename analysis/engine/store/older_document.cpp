// Reading the document formats before 104 and rebuilding their component packets.
#include "analysis/engine/store/older_document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/document_file.h"
#include "analysis/engine/store/project_record.h"

namespace {

// Brings documents of the older formats to the packets and records of format 104.
// LoadDOCOldVersion reads the body and, for formats 2-4 and 100, hands ConvertDOCVersion100 to the
// reader; that converter parses each old component packet with a PacketCursor, stores full records
// in their place, unpacks the action tables and packs everything again. The shear packet is
// handled apart from the components: the converter applies one layout step, and LoadDOCOldVersion
// applies the other after every successful read, so their order matters.
constexpr int32_t kShearCode = 4101;
constexpr int32_t kShearBytes = 296;
constexpr int32_t kTextKeptUnits = 63;

// A bounds-checked reader over one packet: any read past its end fails, and so does every read
// after it.
class PacketCursor {
  public:
    PacketCursor(const uint8_t* data, int32_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }

    // Copies count bytes to out (nothing when out is null) and moves past them.
    bool Take(void* out, int64_t count) {
        // Comparing count with the bytes left, instead of adding it to at_, cannot overflow. A
        // refused read changes neither out nor at_.
        if (!ok_ || count < 0 || count > size_ - at_) return ok_ = false;
        if (out && count > 0) std::memcpy(out, data_ + at_, static_cast<size_t>(count));
        at_ += static_cast<int32_t>(count);
        return true;
    }
    // Gives 0 once the cursor has failed, so callers can read several fields in a row and test
    // ok() once before they rely on the values.
    int32_t Int() {
        int32_t value = 0;
        Take(&value, 4);
        return value;
    }
    double Real() {
        double value = 0.0;
        Take(&value, 8);
        return value;
    }
    // A text field: its byte length, then its bytes; at most 63 units are kept, with the zero the
    // record already holds behind them.
    void Text(char16_t* field) {
        const int32_t length = Int();
        if (!ok_ || length < 0) {
            ok_ = false;
            return;
        }
        // The length is in bytes and may exceed what is kept: a length of 200 keeps 63 units (126
        // bytes), yet the cursor moves 200 so that the next field is read from its right place.
        const int32_t units = std::min(length / 2, kTextKeptUnits);
        char16_t kept[kTextKeptUnits] = {};
        const int32_t start = at_;
        if (!Take(nullptr, length)) return;
        std::memcpy(kept, data_ + start, static_cast<size_t>(units) * 2);
        // The field must be 128 bytes long, 64 units; clearing all of it leaves the last unit zero
        // as terminator.
        std::memset(field, 0, 128);
        std::memcpy(field, kept, static_cast<size_t>(units) * 2);
    }
    // count items of itemBytes, of which the first keptItems are copied to out.
    void Items(void* out, int32_t count, int32_t itemBytes, int32_t keptItems) {
        const int32_t start = at_;
        // The whole list is passed over even when only part is kept: 25 items of 8 bytes move the
        // cursor by 200, while a limit of 20 copies 160. The product is formed in 64 bits, and a
        // negative count is refused by Take.
        if (!Take(nullptr, int64_t{count} * itemBytes)) return;
        std::memcpy(out, data_ + start, static_cast<size_t>(std::min(count, keptItems)) * itemBytes);
    }
    // Reals up to the end of the packet: the one at index (0-based), or 0 when the list is shorter.
    double RealOfList(int32_t index) {
        const int32_t reals = (size_ - at_) / 8;
        double value = 0.0;
        if (ok_ && index < reals) std::memcpy(&value, data_ + at_ + int64_t{index} * 8, 8);
        at_ = size_;
        return value;
    }

  private:
    const uint8_t* data_;
    int32_t size_;
    int32_t at_ = 0;
    bool ok_ = true;
};

// Tells the packets that carry a name and the material's texts from those of formats 2 and 3,
// which have neither. The position of some material values depends on it too.
bool NamedFormat(int32_t format) {
    return format == 4 || format == 100;
}

// The counts of an arrangement as the old packet gives them: type, points (whose sign the old
// programs did not mean as a count) and parameters. False when they exceed the element's room.
struct OldCounts {
    int32_t type;
    int32_t points;
    int32_t parameters;
};

bool ReadCounts(PacketCursor& in, OldCounts& counts, int32_t maxPoints) {
    counts.type = in.Int();
    const int32_t m = in.Int();
    counts.parameters = in.Int();
    // The range is tested before std::abs, so the most negative integer never reaches it; a count
    // of -4 becomes 4 points. Parameters are only required not to be negative: the callers store
    // as many as their element holds, and Items passes over the rest.
    if (!in.ok() || m < -maxPoints || m > maxPoints || counts.parameters < 0) return false;
    counts.points = std::abs(m);
    return true;
}

bool ReadMaterialTexts(PacketCursor& in, MaterialElement& material, int32_t format) {
    if (!NamedFormat(format)) return true;
    in.Text(material.name);
    in.Text(material.description);
    in.Take(material.header, sizeof material.header);
    return in.ok();
}

// Reads the fields strictly in packet order, since the position of each one depends on the lengths
// and counts before it. Adding, dropping or moving a read shifts everything that follows.
bool SectionFromOld(const uint8_t* data, int32_t size, int32_t format, SezGeoRecord& record) {
    // The caller reuses one static record for all its components, so it is cleared to keep the
    // previous component's values out.
    std::memset(&record, 0, sizeof record);
    PacketCursor in(data, size);
    SezGeoElement& element = record.element;
    record.materialKind = in.Int();
    if (NamedFormat(format)) in.Text(element.name);
    in.Text(element.description);
    OldCounts counts{};
    if (!ReadCounts(in, counts, 162)) return false;
    element.shapeType = counts.type;
    element.vertexCount = counts.points;
    element.dimensionCount = std::min(counts.parameters, 20);
    in.Items(element.dimensions, counts.parameters, 8, 20);
    in.Items(element.vertices, counts.points, 16, 162);
    in.Take(record.initialStrain, sizeof record.initialStrain);
    if (!ReadMaterialTexts(in, record.material, format)) return false;
    double values[12] = {};
    // All twelve reals are read for every material kind, although kinds 1 and 2 use just one,
    // because the cavity values lie behind them.
    in.Take(values, sizeof values);
    double parameters[16] = {};
    switch (record.materialKind) {
    case 1:
        parameters[0] = values[0];
        break;
    case 2:
        // In the formats with names the value is the third real, in formats 2 and 3 the second.
        parameters[0] = values[NamedFormat(format) ? 2 : 1];
        break;
    case 3:
        std::copy(values, values + 12, parameters);
        break;
    // Any other kind leaves all sixteen parameters at zero.
    default:
        break;
    }
    std::memcpy(record.material.parameters, parameters, sizeof parameters);
    record.cavityCc = in.Real();
    record.cavityCi = in.Real();
    // Only format 100 has this real in its packet. For the others 1.0 is set without moving the
    // cursor, so freeWater is read directly behind cavityCi.
    record.cavityCe = format == 100 ? in.Real() : 1.0;
    record.freeWater = in.Real();
    return in.ok();
}

// Works like SectionFromOld, but the packet has no material kind in front and ends in a list of
// reals of open length, from which a single value is taken.
bool BarsFromOld(const uint8_t* data, int32_t size, int32_t format, SezArmRecord& record) {
    std::memset(&record, 0, sizeof record);
    PacketCursor in(data, size);
    SezArmElement& element = record.element;
    if (NamedFormat(format)) in.Text(element.name);
    in.Text(element.description);
    OldCounts counts{};
    if (!ReadCounts(in, counts, 1000)) return false;
    element.arrangementType = counts.type;
    element.barCount = counts.points;
    element.layoutCount = std::min(counts.parameters, 100);
    in.Items(element.layouts, counts.parameters, 48, 100);
    in.Items(element.bars, counts.points, 24, 1000);
    in.Take(record.initialStrain, sizeof record.initialStrain);
    // For formats 2 and 3 ReadMaterialTexts returns true without looking at the cursor, so ok() is
    // asked here as well; otherwise a packet that ended too early would pass with the value 0.
    if (!ReadMaterialTexts(in, record.material, format) || !in.ok()) return false;
    const double value = in.RealOfList(NamedFormat(format) ? 2 : 1);
    std::memcpy(&record.material.parameters[0], &value, 8);
    return true;
}

// Same packet order as for the bars, with layouts of 64 bytes and tendons of 40.
bool TendonsFromOld(const uint8_t* data, int32_t size, int32_t format, SezCavRecord& record) {
    std::memset(&record, 0, sizeof record);
    PacketCursor in(data, size);
    SezCavElement& element = record.element;
    if (NamedFormat(format)) in.Text(element.name);
    in.Text(element.description);
    OldCounts counts{};
    if (!ReadCounts(in, counts, 120)) return false;
    element.arrangementType = counts.type;
    element.tendonCount = counts.points;
    element.layoutCount = std::min(counts.parameters, 16);
    in.Items(element.layouts, counts.parameters, 64, 16);
    in.Items(element.tendons, counts.points, 40, 120);
    in.Take(record.initialStrain, sizeof record.initialStrain);
    if (!ReadMaterialTexts(in, record.material, format) || !in.ok()) return false;
    // The value is the fourth real in the formats with names and the second in formats 2 and 3;
    // the other material parameters stay zero.
    const double value = in.RealOfList(NamedFormat(format) ? 3 : 1);
    std::memcpy(&record.material.parameters[0], &value, 8);
    return true;
}

// Rebuilds every present component of one kind from its old packet into its full record.
template <typename Record>
bool RebuildComponents(int32_t first, int32_t last, int32_t format,
                       bool (*fromOld)(const uint8_t*, int32_t, int32_t, Record&)) {
    static Record record; // up to 30 KB: kept off the stack
    for (int32_t code = first; code <= last; ++code) {
        int32_t size = 0, a = 0, b = 0;
        const uint8_t* data = GetBoxPacket(size, a, code, b);
        // A component without a packet is passed over and does not count as a failure.
        if (!data || size <= 0) continue;
        if (!fromOld(data, size, format, record)) return false;
        // Stored only after the old packet was read whole, because data is the source until then.
        // b goes back as it came, so the present flag survives.
        PutBoxPacket(&record, sizeof record, 0, code, b);
    }
    return true;
}

// Every component gets a packet: its record with the material name cleared, present flag kept.
template <typename Record>
void StoreWithoutMaterialName(int32_t code, void (*load)(Record&, const int32_t&, int32_t&)) {
    static Record record;
    int32_t present = 0;
    load(record, code, present);
    std::memset(record.material.name, 0, sizeof record.material.name);
    PutBoxPacket(&record, sizeof record, 0, code, present);
}

// Copies the byte range [from, from + count) of source (size bytes, zero beyond) to out + to.
void MoveRange(const uint8_t* source, int32_t size, int32_t from, int32_t count, uint8_t* out, int32_t to) {
    for (int32_t i = 0; i < count; ++i)
        out[to + i] = from + i < size ? source[from + i] : 0;
}

void ConvertShearPacket(void (*layout)(const uint8_t*, int32_t, uint8_t*)) {
    int32_t size = 0, a = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, a, kShearCode, b);
    if (!data) return;
    // The new layout is built in a separate buffer because ranges change places and data is still
    // being read. Without a packet nothing is stored.
    uint8_t out[kShearBytes] = {};
    layout(data, size, out);
    PutBoxPacket(out, kShearBytes, 0, kShearCode, 0);
}

} // namespace

bool IsOlderDocumentFormat(int32_t format) {
    return (format >= 2 && format <= 4) || (format >= 100 && format <= 103);
}

// Bytes 64-95 go to 56-87 and bytes 96-271 to 120-295. The rest of the result, 0-55 and 88-119,
// stays zero, and the first 64 bytes of the source are not used.
void ShearLayoutFromVersion100(const uint8_t* source, int32_t size, uint8_t* out) {
    std::memset(out, 0, kShearBytes);
    MoveRange(source, size, 64, 32, out, 56);
    MoveRange(source, size, 96, 176, out, 120);
}

// Source bytes 272-287 move forward to 16-31, which pushes the old 16-31 to 40-55; 48-79 go to
// 56-87, 80-95 to 104-119 and 96-271 to 120-295. Source bytes 40-47 are dropped, and 88-103 of the
// result stay zero. source and out must not overlap, since out is cleared first.
void ShearLayoutFromVersion103(const uint8_t* source, int32_t size, uint8_t* out) {
    std::memset(out, 0, kShearBytes);
    MoveRange(source, size, 0, 16, out, 0);
    MoveRange(source, size, 272, 16, out, 16);
    MoveRange(source, size, 32, 8, out, 32);
    MoveRange(source, size, 16, 16, out, 40);
    MoveRange(source, size, 48, 32, out, 56);
    MoveRange(source, size, 80, 16, out, 104);
    MoveRange(source, size, 96, 176, out, 120);
}

bool ConvertDOCVersion100(int32_t format) {
    RecordDOC& doc = DOC();
    // From here to the factors, fixed values replace whatever these fields held after the reading.
    doc.referenceSystem = 2;
    doc.secondReference = 0;
    doc.referenceStandard = 1;
    doc.concreteLaw = 104;
    doc.structuralSteelLaw = 203;
    doc.reinforcingSteelLaw = 403;
    doc.tendonLaw = 504;
    doc.shearOption = 1;
    std::fill(std::begin(doc.boundaryThermal), std::end(doc.boundaryThermal), 0.0);
    // These zeros do not last when the call comes through LoadDOCOldVersion, which puts back both
    // factors from before the reading.
    doc.concreteFactor = 0.0;
    doc.cubeCylinderFactor = 0.0;

    BoxPacketDelete(4021);
    BoxPacketDelete(7001);
    // The slots are fixed: 0-9 sections, 10 and 11 bars, 12 tendons. RebuildComponents counts from
    // the first code of a kind to its last, so the codes of one kind must be consecutive numbers.
    int32_t codes[kSezComponentCount] = {};
    for (int32_t i = 1; i <= 10; ++i)
        GetCodeGGEO(i, codes[i - 1]);
    GetCodeGARM(1, codes[10]);
    GetCodeGARM(2, codes[11]);
    GetCodeGCAV(1, codes[12]);
    for (const int32_t code : codes) {
        int32_t size = 0, a = 0, b = 0;
        // A packet whose present flag is 0 is removed before the rebuilding, so that it is not
        // parsed and cannot cause a refusal.
        if (GetBoxPacket(size, a, code, b) && b == 0) BoxPacketDelete(code);
    }
    // The first packet that does not fit ends the conversion; the kinds after it are not tried.
    if (!RebuildComponents<SezGeoRecord>(codes[0], codes[9], format, SectionFromOld) ||
        !RebuildComponents<SezArmRecord>(codes[10], codes[11], format, BarsFromOld) ||
        !RebuildComponents<SezCavRecord>(codes[12], codes[12], format, TendonsFromOld))
        return false;
    ConvertShearPacket(ShearLayoutFromVersion100);
    // The action tables are packed as in every format; the components go the same way as those
    // of format 104 from here on.
    if (!UnpackActionPackets()) return false;
    // This covers all thirteen components, including those RebuildComponents passed over, so each
    // one has a full record before packing.
    for (int32_t i = 0; i < 10; ++i)
        StoreWithoutMaterialName<SezGeoRecord>(codes[i], LoadSezGeo);
    StoreWithoutMaterialName<SezArmRecord>(codes[10], LoadSezArm);
    StoreWithoutMaterialName<SezArmRecord>(codes[11], LoadSezArm);
    StoreWithoutMaterialName<SezCavRecord>(codes[12], LoadSezCav);
    // Packing comes last because it needs the unpacked action tables and the full component
    // records stored above.
    PackDOCPackets();
    return true;
}

bool LoadDOCOldVersion(const EngineFile& file, const int32_t& format) {
    RecordDOC& doc = DOC();
    // Taken before the reading, because doc is the project's own record and ConvertDOCVersion100
    // sets both factors to zero.
    const double concreteFactor = doc.concreteFactor;
    const double cubeCylinderFactor = doc.cubeCylinderFactor;
    const int32_t fireCurve = doc.fireCurve;
    // Stays false for a format outside both lists, which is then refused without touching the
    // file.
    bool read = false;
    if (format == 2 || format == 3 || format == 4 || format == 100)
        read = ReadDOCBody(file, ConvertDOCVersion100, format);
    else if (format >= 101 && format <= 103)
        read = ReadDOCBody(file);
    if (!read) return false;
    doc.concreteFactor = concreteFactor;
    doc.cubeCylinderFactor = cubeCylinderFactor;
    // Format 103 is the only one accepted here that keeps the fire curve it was read with.
    if (format <= 102) doc.fireCurve = fireCurve;
    ConvertShearPacket(ShearLayoutFromVersion103);
    return true;
}
