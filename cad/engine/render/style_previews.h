// Previews of styles for the style-table dialogs: each picks a view scale that makes its style
// fill a pixel rectangle of the preview window (or keeps a scale it is given), builds one sample
// in the middle of the rectangle and draws it with the ordinary drawers. Also the masks of the
// size fields that point symbol types and dimension mark types use.
#pragma once

#include <cstdint>

struct RecordStileLinea;
struct RecordStilePunto;
struct RecordStileQuota;
struct RecordStileTesto;
struct RecordStileTratteggio;
struct ParametriMark;

// A pixel rectangle of the preview window, y downwards.
struct RettangoloPixel {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Flag bits of the previews.
inline constexpr int32_t kPreviewScalaFissa = 1; // keep the scale passed in (<= 0 counts as 1)
inline constexpr int32_t kPreviewCampione = 2;   // sample mode (type lists)
inline constexpr int32_t kPreviewLista = 4;      // a style in a dialog's style list
inline constexpr int32_t kPreviewDialogo = 8;    // the large preview, with grey guide lines
inline constexpr int32_t kPreviewLinea = 16;     // bits 4-5 of the line preview must hold 1

// Each preview works on a copy of its style. scale is the preview's world units per paper unit:
// kept (flag bit 0) or chosen and written back. A variant other than exactly one of the bits
// 2, 4, 8 is the fatal error named after the routine.
void DrawStileLinea(uint8_t* grc, const RecordStileLinea& style, const RettangoloPixel& rect, double& scale,
                    int32_t flags);
void DrawStilePunto(uint8_t* grc, const RecordStilePunto& style, const RettangoloPixel& rect, double& scale,
                    int32_t flags);
// Writes the sample sizes into mark (the type stays) and always chooses the scale.
void DrawStileMark(uint8_t* grc, ParametriMark& mark, const RettangoloPixel& rect, double& scale, int32_t flags);
void DrawStileTesto(uint8_t* grc, const RecordStileTesto& style, const RettangoloPixel& rect, double& scale,
                    int32_t flags, const char16_t* sample, int32_t anchor);
// A sample dimension of the style's kind (a leader for kind 60) turned by 30 degrees in dialog
// mode. A kind outside 10..80 is the fatal error "DrawStileQuota_Set" and draws no points.
void DrawStileQuota(uint8_t* grc, const RecordStileQuota& style, const RettangoloPixel& rect, double& scale,
                    int32_t flags);
// The hatch of the style over the whole rectangle; the rectangle itself is not outlined.
void DrawStileFill(uint8_t* grc, const RecordStileTratteggio& style, const RettangoloPixel& rect, double& scale,
                   int32_t flags);

// Bits of the point sizes a symbol type uses (bit 0 F1, bit 1 F2; type 0 sets all four) and of
// the mark sizes a mark type uses (bit k: D(k+1)). A type outside the table is the fatal error
// "ValoreModelloPunto_STI_FS" or "ValoreModelloMark_STI_FS" and leaves mask as it was.
void ValoreModelloPunto_STI_FS(int32_t type, int32_t& mask);
void ValoreModelloMark_STI_FS(int32_t type, int32_t& mask);
