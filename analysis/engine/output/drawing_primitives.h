// The drawing primitives: lines, polylines, texts, points, dimension chains, fills and triangulated
// surfaces, each written as one object block of the exchange file with the current attributes of
// CadDrawState(). Style references are written as numbers and marked as used, so that the file
// writer adds their STYLE records at the end of the file. In the measuring pass the primitives
// run too and write nothing.
#pragma once

#include <cstdint>

// The current drawing attributes (one instance, global; the style fields and ScalaSimboli are reset
// by CadFileDrawObj at the start of each pass).
struct CadDrawAttributes {
    int32_t Colore;       // > 0 palette colour 1-12 (HC); < 0 negated 0x00BBGGRR, inline in fills; 0 none
    int32_t StileLinea;   // 1-10 (HL)
    int32_t StileTesto;   // 1-3 (HT)
    int32_t StileQuota;   // 1 (HQ)
    int32_t StileFill;    // > 0 hatched with fill style 1; 0 or below solid
    int32_t StilePunto;   // 1-5 (HP)
    int32_t AllineaTesto; // LG row of texts; 0 leaves it out
    double Xmin, Xmax, Ymin, Ymax, Zmin, Zmax; // the drawing's extent, read by CadModuleSetup
    double ScalaSimboli;                       // ms row of texts, points, dimensions and fills
    double ScalaX;                             // drawing units per unit of a diagram's axes
    double ScalaY;
    double Dimensione; // size of a section drawing (1.0 after a new document)
};

CadDrawAttributes& CadDrawState();
// Clears the extent (six zeros) and sets Dimensione to 1.0: a new document, or a new file.
void ResetCadDrawExtent();

// One style reference of kind k (kStyle..., 1-6) to style n: the row HC/HL/HT/HQ/HF/HP with the
// number base + n; n above the kind's range becomes 1; n of 0 or less writes nothing.
void StyleRefGIF(const int32_t& n, const int32_t& k);

void LineGIF(const double& x1, const double& y1, const double& x2, const double& y2);
void Line3DGIF(const double* p1, const double* p2);
// n points; closed 1 adds the segment back to the first point. n below 1 writes nothing.
void PolylineGIF(const double* x, const double* y, const int32_t& n, const int32_t& closed);
// The same over n records stride bytes apart, x at the start of each record and y 8 bytes after.
void PolylineStrideGIF(const void* first, const int32_t& n, const int32_t& stride, const int32_t& closed);
// A text of length UTF-16 units (written as their low bytes); length 0 writes nothing.
void RTextGIF(const double& x, const double& y, const double& angle, const char16_t* text,
              const int32_t& length);
void RTextFrameGIF(const double* frame, const char16_t* text, const int32_t& length);
void RTextIntGIF(const double& x, const double& y, const double& angle, const int32_t& value);
// mode 1 fixed, 2 exponent, 3 either; decimals 0-9.
void RTextRealGIF(const double& x, const double& y, const double& angle, const double& value,
                  const int32_t& mode, const int32_t& decimals);
void PointGIF(const double& x, const double& y, const double& angle);
void PointFrameGIF(const double* frame);
// A chain of n lengths along the frame's x axis from (x, y) turned by angle; n below 1 writes nothing.
void DimensionGIF(const double& x, const double& y, const double& angle, const double* lengths,
                  const int32_t& n);
// The closed outline of n points, filled solid or hatched by CadDrawState().StileFill.
void FillGIF(const double* x, const double* y, const int32_t& n);
// A triangulated surface block: int32 vertex count NV, int32 face count NF, NV (x, y, z) doubles,
// NF int32 face sizes, then the corner numbers (from 1) of every face. size is the block's bytes; a
// block whose counts do not fit it writes nothing.
void SurfaceGIF(const void* surface, const int32_t& size, const int32_t& ft);
// The level lines of a surface seen along (1, 1, 1): the nearly horizontal edges of its triangles
// that face the viewer, as 3-D lines.
void SurfaceEdgesGIF(const void* surface, const int32_t& size);
