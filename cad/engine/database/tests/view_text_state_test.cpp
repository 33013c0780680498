/*
 * Checks what StileTestoSetGRC writes into a view's byte block when a text style is loaded.
 * Percentages become factors, style bits become separate flags or the signs of sizes, and the face
 * name goes into a field of fixed length. Each test loads a style built by Style and reads the
 * fields back by offset. Fields that must survive or be reset are given a known value before the
 * load, since the view is created here without setting defaults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/database/view_styles.h"

namespace view_text_state_test {

namespace {

// Copying the bytes lets a field be read at any offset without a pointer of its type. T must match
// the width the field was written with.
template <class T>
T Get(const uint8_t* grc, int32_t at) {
    T v;
    std::memcpy(&v, grc + at, sizeof v);
    return v;
}
template <class T>
void Put(uint8_t* grc, int32_t at, T v) {
    std::memcpy(grc + at, &v, sizeof v);
}

struct View {
    View() { CreateGRC(grc); }
    ~View() { TerminateGRC(grc); }
    // The whole field is copied and cut at the first zero. If there is none, find gives npos and
    // substr returns the full field, so a name that fills it needs no terminator.
    std::u16string Face() const {
        std::u16string face(kGRCTestoFontMax, u'\0');
        std::memcpy(face.data(), grc + kGRCTestoFont, sizeof(char16_t) * kGRCTestoFontMax);
        return face.substr(0, face.find(u'\0'));
    }
    uint8_t* grc = nullptr;
};

// The record starts zeroed, so NF holds zeros after the name. The name has to fit in NF, as its
// full length is copied.
RecordStileTesto Style(uint8_t ty, uint8_t md, const std::u16string& name) {
    RecordStileTesto s{};
    s.TY = ty;
    s.MD = md;
    s.FS = 40;
    s.hc = 2.0;
    s.BC = 80;
    s.DC = 20;
    s.PB = 110;
    s.PH = 5;
    s.NN = static_cast<int8_t>(name.size());
    std::memcpy(s.NF, name.data(), sizeof(char16_t) * name.size());
    return s;
}

TEST(TextState, FieldsFollowTheFaceNameWithoutMovingTheFontFields) {
    // The offsets are pinned as numbers so that a change of layout shows up here. The anchor must
    // begin right after the face name's 2 * kGRCTestoFontMax bytes.
    EXPECT_EQ(kGRCTestoGrassetto, 736);
    EXPECT_EQ(kGRCTestoCorsivo, 740);
    EXPECT_EQ(kGRCTestoFont, 744);
    EXPECT_EQ(kGRCTestoAncora, kGRCTestoFont + 2 * kGRCTestoFontMax);
    EXPECT_LE(kGRCFineStatoTesto, kGRCBoxVista);
}

TEST(TextState, StyleLoadsPenFlagsSizesAndName) {
    View v;
    // 7 must still be there after the load, while the 3 written next must be reset to 0.
    Put<int32_t>(v.grc, kGRCTestoAncora, 7);
    Put<int32_t>(v.grc, kGRCSpessoriElemento, 3);
    StileTestoSetGRC(v.grc, Style(0x05, 0x02, u"Arial"), -3);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCSpessoriElemento), 0);
    // The pen width is FS * hc * 0.00025, here 0.02.
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCSpessore), 40 * 2.0 * 0.00025);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCPassoTratteggio), 1.0);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoGrassetto), 1);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoCorsivo), 0);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoPieno), 1);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoBordo), 0);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoProporzionale), 1);
    // BC is a percentage of the height: 80% of 2.0 is 1.6. DC, PB and PH are divided by 100 in the
    // same way, giving 0.2, 1.1 and 0.05.
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoLarghezzaCella), 1.6);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoAltezza), 2.0);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoScalaFontX), 0.8 * 0.01);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoScalaFontY), 0.01);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoInclinazione), 0.2);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoPassoB), 1.1);
    EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoPassoH), 0.05);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoLunghezzaFont), 5);
    EXPECT_EQ(Get<int8_t>(v.grc, kGRCTestoOpzione), -3);
    EXPECT_EQ(v.Face(), u"Arial");
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoAncora), 7) << "the anchor is the object's";
}

// Bits of TY switch the flags, and bit 0x02 of MD sets proportional. Bit 0x08 of MD negates the y
// scale and 0x10 the x scale, while the three bits of 0xE0 negate the slant and the two steps.
TEST(TextState, StyleBitsGiveFlagsAndSigns) {
    struct Case {
        uint8_t ty, md;
        int32_t bold, italic, solid, border, proportional;
        double sx, sy, slant, pb, ph;
    } cases[] = {
        {0x0A, 0x00, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1},
        {0x00, 0x08, 0, 0, 0, 0, 0, 1, -1, 1, 1, 1},  // upside down
        {0x00, 0x10, 0, 0, 0, 0, 0, -1, 1, 1, 1, 1},  // mirrored
        {0x00, 0xE0, 0, 0, 0, 0, 0, 1, 1, -1, -1, -1}, // signs of slant and steps
        {0xFF, 0xFF, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // A new view for each case keeps flags of the previous case from passing as results of
        // this one.
        View v;
        StileTestoSetGRC(v.grc, Style(c.ty, c.md, u"A"), 0);
        SCOPED_TRACE(testing::Message() << int(c.ty) << " " << int(c.md));
        EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoGrassetto), c.bold);
        EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoCorsivo), c.italic);
        EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoPieno), c.solid);
        EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoBordo), c.border);
        EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoProporzionale), c.proportional);
        EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoScalaFontX), c.sx * 0.008);
        EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoScalaFontY), c.sy * 0.01);
        EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoInclinazione), c.slant * 0.2);
        EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoPassoB), c.pb * 1.1);
        EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoPassoH), c.ph * 0.05);
        EXPECT_DOUBLE_EQ(Get<double>(v.grc, kGRCTestoAltezza), 2.0) << "the height itself keeps its sign";
    }
}

TEST(TextState, ShorterNameClearsTheOldTailAndBadLengthsStayInTheField) {
    View v;
    StileTestoSetGRC(v.grc, Style(0, 0, u"Times New Roman"), 0);
    // If the old tail were left in place, the face would read "Sanss New Roman".
    StileTestoSetGRC(v.grc, Style(0, 0, u"Sans"), 0);
    EXPECT_EQ(v.Face(), u"Sans");

    RecordStileTesto bad = Style(0, 0, u"X");
    // A negative length counts as 0, so the name is empty although NF still holds an X.
    bad.NN = -5;
    StileTestoSetGRC(v.grc, bad, 0);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoLunghezzaFont), 0);
    EXPECT_EQ(v.Face(), u"");

    // 127 is the largest length NN can hold. The anchor lies directly behind the name field, so a
    // copy that ran over would change the 4 written below.
    bad.NN = 127;
    Put<int32_t>(v.grc, kGRCTestoAncora, 4);
    StileTestoSetGRC(v.grc, bad, 0);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoLunghezzaFont), kGRCTestoFontMax);
    EXPECT_EQ(Get<int32_t>(v.grc, kGRCTestoAncora), 4) << "the copy stays inside the face name";
}

} // namespace

} // namespace view_text_state_test
