// The style templates of the drawing files and the STYLE records written at the end of each file.
#include "analysis/engine/output/drawing_styles.h"

#include <cstring>
#include <string_view>

#include "analysis/engine/output/drawing_writer.h"
#include "analysis/engine/store/texts.h"
#include "analysis/services/engine_callbacks.h"

namespace {

// Holds the style templates and writes those a drawing has used. The drawing marks its styles in
// GifModulo().StileUsato; WriteStiliGIF then walks the marks, has the StiliGif routine of each
// kind copy its template into a blank-padded buffer, puts the final number in place of the
// question marks and writes the record, followed by its sub-records. It must therefore run after
// the last object that marks a style. A style number is the template's place in its table counted
// from 1, so reordering a table changes what existing numbers mean.
constexpr std::string_view kColours[] = {
    "STYLE..COLOR..HM 1..HS ???..NS Rosso..C1 255..C2 255..",
    "STYLE..COLOR..HM 1..HS ???..NS Bordeaux..C1 8388800..C2 8388800..",
    "STYLE..COLOR..HM 1..HS ???..NS Magenta..C1 16711935..C2 16711935..",
    "STYLE..COLOR..HM 1..HS ???..NS Verde scuro..C1 32768..C2 32768..",
    "STYLE..COLOR..HM 1..HS ???..NS Verde oliva..C1 8421376..C2 8421376..",
    "STYLE..COLOR..HM 1..HS ???..NS Grigio chiaro..C1 12632256..C2 12632256..",
    "STYLE..COLOR..HM 1..HS ???..NS Grigio medio..C1 8421504..C2 8421504..",
    "STYLE..COLOR..HM 1..HS ???..NS Grigio scuro..C1 4210752..C2 4210752..",
    "STYLE..COLOR..HM 1..HS ???..NS Azzurro scuro..C1 16760832..C2 16760832..",
    "STYLE..COLOR..HM 1..HS ???..NS Blu..C1 16711680..C2 16711680..",
    "STYLE..COLOR..HM 1..HS ???..NS Arancio scuro..C1 39935..C2 39935..",
    "STYLE..COLOR..HM 1..HS ???..NS Oro..C1 55260..C2 55260..",
};

// Numbers follow the position, not the digits in the name: style 4 is "Continua 03". Styles 1 to 5
// are continuous and 6 to 10 dashed, with the same five sp values in the same order.
constexpr std::string_view kLines[] = {
    "STYLE..LINE..HM 1..HS ???..NS Continua 00..TY 1..MD 8..sp +0.0000..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 01..TY 1..MD 8..sp +0.0001..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 02..TY 1..MD 8..sp +0.0002..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 03..TY 1..MD 8..sp +0.0003..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Continua 05..TY 1..MD 8..sp +0.0005..lc +1..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 00..TY 2..MD 8..sp +0.0000..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 01..TY 2..MD 8..sp +0.0001..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 02..TY 2..MD 8..sp +0.0002..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 03..TY 2..MD 8..sp +0.0003..lc +0.003..P1 120..P2 80..",
    "STYLE..LINE..HM 1..HS ???..NS Tratteggiata 05..TY 2..MD 8..sp +0.0005..lc +0.003..P1 120..P2 80..",
};

// Neighbouring literals join into one entry, so the commas alone separate the three styles. A lost
// comma would merge two templates and shift the numbers after them.
constexpr std::string_view kTexts[] = {
    "STYLE..TEXT..HM 1..HS ???..NS StileTesto_01..TY 4..MD 3..hc +0.050..BC 100..PB 100..NF Times New "
    "Roman..",
    "STYLE..TEXT..HM 1..HS ???..NS StileTesto_02..TY 4..MD 3..hc +0.080..BC  90..PB  90..NF Courier New..",
    "STYLE..TEXT..HM 1..HS ???..NS StileTesto_03..TY 4..MD 3..hc +0.005..BC 100..PB 100..NF Times New "
    "Roman..",
};

constexpr std::string_view kDimension =
    "STYLE..DIMENSION..HM 1..HS ???..NS StileQuota_01..dm +0.05..TY 10..MD 1..L1 7..L3 100..L4 100..L5 100.."
    "L8 255..L9 255..T1 1..T2 1..T3 1..T4 15..T5 15..T8 75..T9 100..Tb 60..Tc 100..Te 60..Tf 100..Th 40.."
    "Ti 100..Tk 32640..Tl 32640..";
// The order is fixed: entry i goes to the i-th sub-record argument of StiliGifQuo, and
// WriteStiliGIF writes them in that same order after the main record.
constexpr std::string_view kDimensionParts[8] = {
    "<<..SG..HK 1..M1 1..ME 3..L2 100..L3 100..C1 255..C2 255..>>..",
    "<<..SG..HK 2..M1 1..ME 3..L2 100..L3 100..C1 255..C2 255..>>..",
    "<<..SG..HK 3..M1 1..ME 3..L2 100..L3 100..C1 255..C2 255..>>..",
    "<<..MK..HK 1..TY 6..MD 1..D1 50..D2 40..D3 80..D4 10..C1 16711680..C2 16711680..>>..",
    "<<..MK..HK 2..TY 6..D1 100..D2 40..D3 80..D4 10..C1 16711680..C2 16711680..>>..",
    "<<..ST..TY 4..MD 3..hc +0.08..BC 80..PB 100..NF Times New Roman..>>..",
    "<<..UL..ms +0.01..CU 2..FM 1..ND 1..NA cm..NU centimetri..>>..",
    "<<..UA..ms +1..CU 1..DS 1..ND 4..NA deg..>>..",
};

constexpr std::string_view kFill = "STYLE..FILL..HM 1..HS ???..NS StileFill_01..dm +0.1..MD 1..";
constexpr std::string_view kFillLines = "<<..LF..HK 1..TY 1..MD 9..NI 1..NL 1..fc +1..py +1..>>..";

constexpr std::string_view kPoints[] = {
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_01..dm +0.030..TY 10..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_02..dm +0.030..TY 13..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_03..dm +0.030..TY  9..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_04..dm +0.003..TY  4..MD 3..F1 50..F2 100..",
    "STYLE..POINT..HM 1..HS ???..NS StilePunto_05..dm +0.008..TY 10..MD 3..F1 50..F2 100..",
};

// The template into a 512-byte field padded with blanks.
void Fill(char* field, std::string_view text) {
    // Blanks go over the whole field first, so nothing of a longer template from an earlier style
    // remains in the reused buffer. No terminating zero is added, so readers need the length, and
    // a template must not be longer than kStyleTemplateBytes.
    std::memset(field, ' ', kStyleTemplateBytes);
    std::memcpy(field, text.data(), text.size());
}

// The template of style n of a table, or the routine's fatal error for a number it does not have.
template <size_t N>
void FromTable(char* field, const int32_t& n, const std::string_view (&table)[N], const char* routine) {
    // N is taken from the table itself, so an added template widens the accepted range at once.
    // The counts in kStyleCounts are written separately and have to be kept in step.
    if (n < 1 || n > static_cast<int32_t>(N)) {
        DOCFatalError(routine, static_cast<int32_t>(std::strlen(routine)));
        // Nothing is copied for a refused number; the field keeps what it held.
        return;
    }
    Fill(field, table[n - 1]);
}

// Check for the kinds with a single template. A false result makes the caller leave before it
// touches the main field or the sub-records.
bool OnlyStyleOne(const int32_t& n, const char* routine) {
    if (n == 1) return true;
    DOCFatalError(routine, static_cast<int32_t>(std::strlen(routine)));
    return false;
}

} // namespace

// The C1 and C2 rows hold the colour as red + 256 green + 65536 blue: "Arancio scuro" is 255 + 256
// x 155 = 39935, and "Blu" is 255 x 65536 = 16711680.
void StiliGifCol(char* field, const int32_t& n) {
    FromTable(field, n, kColours, "StiliGifCol");
}
void StiliGifLin(char* field, const int32_t& n) {
    FromTable(field, n, kLines, "StiliGifLin");
}
void StiliGifTes(char* field, const int32_t& n) {
    FromTable(field, n, kTexts, "StiliGifTes");
}
void StiliGifPun(char* field, const int32_t& n) {
    FromTable(field, n, kPoints, "StiliGifPun");
}

void StiliGifQuo(char* field, const int32_t& n, char* sub1, char* sub2, char* sub3, char* sub4, char* sub5,
                 char* sub6, char* sub7, char* sub8) {
    if (!OnlyStyleOne(n, "StiliGifQuo")) return;
    Fill(field, kDimension);
    // Gathers the separate arguments so that they can be filled by index; each must point to a
    // field of kStyleTemplateBytes of its own.
    char* subs[8] = {sub1, sub2, sub3, sub4, sub5, sub6, sub7, sub8};
    for (int32_t i = 0; i < 8; ++i)
        Fill(subs[i], kDimensionParts[i]);
}

void StiliGifFil(char* field, const int32_t& n, char* sub) {
    if (!OnlyStyleOne(n, "StiliGifFil")) return;
    Fill(field, kFill);
    Fill(sub, kFillLines);
}

void WriteStiliGIF(const EngineFile& file) {
    GifModuleHeader& m = GifModulo();
    // Both buffers are reused for every style. Only the first subCount entries of subs belong to
    // the current one; the rest may hold parts of an earlier style.
    char main[kStyleTemplateBytes];
    char subs[8][kStyleTemplateBytes];
    for (int32_t kind = kStyleColour; kind <= kStylePoint; ++kind) {
        for (int32_t n = 1; n <= kStyleSlots; ++n) {
            // The marks are counted from 0, kinds and styles from 1. The loop covers every slot,
            // more than some kinds have styles for, so a mark on text style 4 would end in the
            // fatal error of StiliGifTes.
            if (m.StileUsato[kind - 1][n - 1] == 0) continue;
            // Stays 0 for the kinds made of one record, so the loop that writes sub-records does
            // nothing for them.
            int32_t subCount = 0;
            switch (kind) {
            case kStyleColour:
                StiliGifCol(main, n);
                break;
            case kStyleLine:
                StiliGifLin(main, n);
                break;
            case kStyleText:
                StiliGifTes(main, n);
                break;
            case kStyleDimension:
                StiliGifQuo(main, n, subs[0], subs[1], subs[2], subs[3], subs[4], subs[5], subs[6], subs[7]);
                subCount = 8;
                break;
            case kStyleFill:
                StiliGifFil(main, n, subs[0]);
                subCount = 1;
                break;
            // Takes the point styles, the last kind of the range. A kind added to the range
            // without a case of its own would also be written from the point table.
            default:
                StiliGifPun(main, n);
                break;
            }
            // The position is counted from 1, hence the -1 below. In a colour template the marks
            // start at character 24, so the number goes to main + 23.
            const int32_t at = StringIndex(main, "???", kStyleTemplateBytes, 3);
            // The kind's base makes the number in the file differ from the one in the table: a
            // base of 20 and style 3 give 23. Exactly three characters are replaced, so the rows
            // after them stay where they are.
            if (at > 0) Int4ToString(m.BaseStile[kind - 1] + n, main + at - 1, 3);
            WriteTextGIF(file, main, kStyleTemplateBytes);
            // Sub-records carry no style number of their own; they belong to the main record by
            // following it directly, so nothing may be written in between.
            for (int32_t i = 0; i < subCount; ++i)
                WriteTextGIF(file, subs[i], -kStyleTemplateBytes);
        }
    }
}
