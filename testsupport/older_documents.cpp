// Older analysis documents built from their written layouts.
#include "testsupport/older_documents.h"

#include <cstring>

namespace testsupport {
namespace {

// A growing buffer of packed fields: values follow one another without padding or alignment, in
// the byte order of the machine that runs the test.
class Bytes {
  public:
    // The argument's type alone fixes the width of the field, hence the explicit int32_t casts in
    // the callers. T must be trivially copyable.
    template <typename T> void Put(const T& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), p, p + sizeof value);
    }
    void Zero(size_t count) { data.insert(data.end(), count, 0); }
    void Append(const std::vector<uint8_t>& more) { data.insert(data.end(), more.begin(), more.end()); }
    // A text as its byte length and its UTF-16 units.
    void Text(const std::u16string& text) {
        // The length counts bytes, not units, and no terminator follows: a text of 3 units writes
        // 6 and then 6 bytes.
        Put(static_cast<int32_t>(text.size() * 2));
        for (char16_t unit : text)
            Put(unit);
    }
    // No count is written, so the length N is part of the layout.
    template <typename T, size_t N> void Array(const std::array<T, N>& values) {
        for (const T& value : values)
            Put(value);
    }
    std::vector<uint8_t> data;
};

// Tells whether an element's own name is written: format 3 goes without, 4 and 100 have it.
bool Named(int32_t format) {
    return format >= 4;
}

// The old material texts of formats 4 and 100.
void OldMaterial(Bytes& out, const OldMaterialTexts& material, int32_t format) {
    // Format 3 leaves out the whole block, description and header included, not just the name.
    if (!Named(format)) return;
    out.Text(material.name);
    out.Text(material.description);
    out.Array(material.header);
}

// The packed element of format 101 on: texts, counts, parameters, points.
void PackedElement(Bytes& out, const std::u16string& name, const std::u16string& description, int32_t type,
                   int32_t points, int32_t parameters) {
    // Only the two counts are written here. The caller must follow with exactly that many
    // parameters or layouts and then points.
    out.Text(name);
    out.Text(description);
    out.Put(type);
    out.Put(points);
    out.Put(parameters);
}

// The packed material element: texts, header, sixteen reals.
void PackedMaterial(Bytes& out, const OldMaterialTexts& material, const std::array<double, 16>& parameters) {
    out.Text(material.name);
    out.Text(material.description);
    out.Array(material.header);
    // Always 128 bytes, whatever number of values the material really uses.
    out.Array(parameters);
}

// Puts one value in slot 0 and leaves the other fifteen at zero. For values {30, 2} and index 0
// the result is 30 and fifteen zeros; an index past the end gives sixteen zeros.
std::array<double, 16> FirstParameter(const std::vector<double>& values, size_t index) {
    std::array<double, 16> parameters{};
    if (index < values.size()) parameters[0] = values[index];
    return parameters;
}

// Frames a payload with four 32-bit fields. The size covers the payload alone, without these 16
// bytes: a payload of 10 bytes writes the size 10 and takes 26 bytes in all.
void Packet(Bytes& out, int32_t code, const std::vector<uint8_t>& bytes, int32_t a, int32_t b) {
    out.Put(static_cast<int32_t>(bytes.size()));
    out.Put(code);
    out.Put(a);
    out.Put(b);
    out.Append(bytes);
}

} // namespace

// Writes one of two layouts: formats from 101 on take the packed branch and return early, the
// lower ones fall through to the field by field layout, where names, material texts and cavityCe
// depend on the format.
std::vector<uint8_t> OldSectionPacket(const OldSection& s, int32_t format) {
    Bytes out;
    const auto vertexCount = static_cast<int32_t>(s.vertices.size());
    if (format >= 101) {
        out.Put(s.materialKind);
        // The packed layout takes the plain vertex count; vertexCountSign has no effect here.
        PackedElement(out, s.name, s.description, s.shapeType, vertexCount,
                      static_cast<int32_t>(s.dimensions.size()));
        for (double d : s.dimensions)
            out.Put(d);
        for (const auto& v : s.vertices)
            out.Array(v);
        out.Array(s.strains);
        // The twelve values fill the first slots and the last four stay zero.
        std::array<double, 16> parameters{};
        std::copy(s.values.begin(), s.values.end(), parameters.begin());
        PackedMaterial(out, s.material, parameters);
        out.Put(s.cavityCc);
        out.Put(s.cavityCi);
        out.Put(s.cavityCe);
        out.Put(s.freeWater);
        out.Zero(9 * 208); // the property tables
        return out.data;
    }
    out.Put(s.materialKind);
    if (Named(format)) out.Text(s.name);
    out.Text(s.description);
    out.Put(s.shapeType);
    // Only the count changes sign: four vertices with a sign of -1 write -4, and still four
    // vertices follow.
    out.Put(vertexCount * s.vertexCountSign);
    out.Put(static_cast<int32_t>(s.dimensions.size()));
    for (double d : s.dimensions)
        out.Put(d);
    for (const auto& v : s.vertices)
        out.Array(v);
    out.Array(s.strains);
    OldMaterial(out, s.material, format);
    // Twelve reals without a count, against the sixteen of the packed layout.
    out.Array(s.values);
    out.Put(s.cavityCc);
    out.Put(s.cavityCi);
    // Formats from 101 on have already returned, so of those that get here only 100 holds this
    // field.
    if (format == 100) out.Put(s.cavityCe);
    out.Put(s.freeWater);
    return out.data;
}

// The head differs by format but holds the same fields in the same order; the layouts, bars and
// strains after it are common to all formats, and the material part differs again.
std::vector<uint8_t> OldBarGroupPacket(const OldBarGroup& g, int32_t format) {
    Bytes out;
    const auto barCount = static_cast<int32_t>(g.bars.size());
    if (format >= 101) {
        PackedElement(out, g.name, g.description, g.arrangementType, barCount, g.layoutCount);
    } else {
        if (Named(format)) out.Text(g.name);
        out.Text(g.description);
        out.Put(g.arrangementType);
        out.Put(barCount);
        out.Put(g.layoutCount);
    }
    // layoutCount must not be negative, since the cast would turn it into a huge size.
    out.Zero(static_cast<size_t>(g.layoutCount) * 48);
    for (const auto& bar : g.bars)
        out.Array(bar);
    out.Array(g.strains);
    if (format >= 101) {
        // The packed layout keeps only the first of the values; the rest of the list is dropped.
        PackedMaterial(out, g.material, FirstParameter(g.values, 0));
        out.Zero(4 * 208);
        return out.data;
    }
    OldMaterial(out, g.material, format);
    // The list goes out without its length, so the caller must give as many values as the format
    // holds.
    for (double v : g.values)
        out.Put(v);
    return out.data;
}

// Follows the same steps as the bar group, with 64-byte layouts, five reals for each tendon and
// six closing tables of 208 bytes instead of four.
std::vector<uint8_t> OldTendonsPacket(const OldTendons& t, int32_t format) {
    Bytes out;
    const auto count = static_cast<int32_t>(t.tendons.size());
    if (format >= 101) {
        PackedElement(out, t.name, t.description, t.arrangementType, count, t.layoutCount);
    } else {
        if (Named(format)) out.Text(t.name);
        out.Text(t.description);
        out.Put(t.arrangementType);
        out.Put(count);
        out.Put(t.layoutCount);
    }
    out.Zero(static_cast<size_t>(t.layoutCount) * 64);
    for (const auto& tendon : t.tendons)
        out.Array(tendon);
    out.Array(t.strains);
    if (format >= 101) {
        PackedMaterial(out, t.material, FirstParameter(t.values, 0));
        out.Zero(6 * 208);
        return out.data;
    }
    OldMaterial(out, t.material, format);
    for (double v : t.values)
        out.Put(v);
    return out.data;
}

// Lays the file out in order: a header of six 32-bit fields, the fixed block, the title, the print
// font, the unit records and then the counted packets.
std::string OldDocumentBytes(const OldDocument& d) {
    Bytes out;
    // Header: marker, program tag, document kind, program version, format, extra.
    out.Put(int32_t{0x06050403});
    out.Put(int32_t{0x72785015}); // 0x15 "Pxr"
    out.Put(int32_t{0x1CEDAE47});
    out.Put(int32_t{1600});
    out.Put(d.format);
    out.Put(int32_t{100});
    // The document block, file offsets 24-527.
    std::vector<uint8_t> block(504, 0);
    // Takes offsets as counted from the start of the file and subtracts the 24 bytes of the
    // header: 264 lands at index 240 of the block. The value's type sets how many bytes are
    // overwritten, and it must end by offset 527.
    const auto at = [&block](size_t fileOffset, const auto& value) {
        std::memcpy(block.data() + fileOffset - 24, &value, sizeof value);
    };
    at(264, d.fireCurve);
    at(384, d.concreteFactor);
    at(392, d.cubeCylinderFactor);
    out.Append(block);
    out.Text(d.title);
    out.Zero(60);        // print font
    out.Put(int32_t{0}); // no unit records
    // Must cover the same four lists as the loops below, or the count would not match the packets
    // that follow.
    size_t count = d.sections.size() + d.barGroups.size() + d.tendons.size() + d.packets.size();
    out.Put(static_cast<int32_t>(count));
    // The component's number is added to the base of its kind: section 3 gets the code 1003.
    for (const OldSection& s : d.sections)
        Packet(out, 1000 + s.number, OldSectionPacket(s, d.format), 0, s.present);
    for (const OldBarGroup& g : d.barGroups)
        Packet(out, 2000 + g.number, OldBarGroupPacket(g, d.format), 0, g.present);
    // The code is fixed, so a second entry would repeat it.
    for (const OldTendons& t : d.tendons)
        Packet(out, 3001, OldTendonsPacket(t, d.format), 0, t.present);
    for (const OldPacket& p : d.packets)
        Packet(out, p.code, p.bytes, p.attributeA, p.attributeB);
    return std::string(out.data.begin(), out.data.end());
}

} // namespace testsupport
