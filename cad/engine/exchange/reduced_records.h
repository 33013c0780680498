// Exchange files of the reduced kind (115201): every object written as a few primitive records in
// absolute x and y of its module (LINE, CIRCLEARC, ELLIPSEARC, CIRCLE, ELLIPSE, POLYLINE, FILL,
// RTEXT, TTEXT, OBJ_MODULE), for converters that know nothing of the program's own objects.
// Curves without a record of their own, surfaces, solids, points and dimensions are cut into
// those primitives here.
//
// Stored data that no record can carry (an element, boundary or mark of an unknown kind, a point
// symbol or a dimension kind out of range) is left out and counted in context.datiSaltati; the
// export driver reports the count once when the file is written.
#pragma once

#include <cstdint>

#include "cad/engine/exchange/gif_context.h"

struct OggettoEspanso;
struct RecordModulo;
struct RecordStileColore;
struct RecordStileLinea;

// The tag under which the export reports the pieces it had to leave out.
inline constexpr const char* kTagDatiSaltatiRidotti = "EsportaGIF_Ridotto";

// Counts one piece of stored data that the reduced records cannot carry.
void SaltaDatoRidotto(ContestoGIF& context);

// ---- primitive records ---------------------------------------------------------------------------
void EsportaGIF_WriteLine(ContestoGIF& context, const OggettoEspanso& line);
void EsportaGIF_WriteCircleArc(ContestoGIF& context, const OggettoEspanso& arc);
void EsportaGIF_WriteEllipseArc(ContestoGIF& context, const OggettoEspanso& arc);
void EsportaGIF_WriteCircle(ContestoGIF& context, const OggettoEspanso& circle);
void EsportaGIF_WriteEllipse(ContestoGIF& context, const OggettoEspanso& ellipse);
void EsportaGIF_WritePolyline(ContestoGIF& context, const OggettoEspanso& polyline);
// The "Line" and "CircleArc" sub-blocks of an element list that begins at the frame's origin.
// fissa is the polyline's fixed part (frame and element count), lista its element list.
void EsportaGIF_WriteElemPL(ContestoGIF& context, const uint8_t* fissa, const uint8_t* lista, int32_t bytes);

// ---- reduction of objects -------------------------------------------------------------------------
// 1 when the line style or the width list makes the curve a POLYLINE instead of its own record.
void TestSpessoreDXF(const OggettoEspanso& object, const RecordStileLinea& style, int32_t& result);
void Retta_DXF(ContestoGIF& context, OggettoEspanso& object);
void SplineQuadratica_DXF(ContestoGIF& context, OggettoEspanso& object);
void SplineCubica_DXF(ContestoGIF& context, OggettoEspanso& object);
void ArcoCerchio_DXF(ContestoGIF& context, OggettoEspanso& object);
void ArcoEllisse_DXF(ContestoGIF& context, OggettoEspanso& object);
void Rettangolo_DXF(ContestoGIF& context, OggettoEspanso& object);
void Cerchio_DXF(ContestoGIF& context, OggettoEspanso& object);
void Ellisse_DXF(ContestoGIF& context, OggettoEspanso& object);
void Poligono_DXF(ContestoGIF& context, OggettoEspanso& object);
void Polilinea_DXF(ContestoGIF& context, OggettoEspanso& object);
void Superficie_DXF(ContestoGIF& context, OggettoEspanso& object);
void Prisma_DXF(ContestoGIF& context, OggettoEspanso& object);
void Cilindro_DXF(ContestoGIF& context, OggettoEspanso& object);
// module may be null for fills without ties (the marks built here).
void Fill_DXF(RecordModulo* module, ContestoGIF& context, OggettoEspanso& object);
// Appends a boundary curve (circle, ellipse, their arcs, polyline) to a work fill.
void Fill_DXF_AddObject(ContestoGIF& context, OggettoEspanso& fill, const OggettoEspanso& curve);
void Quota_DXF(uint8_t* grc, ContestoGIF& context, OggettoEspanso& object);

// ---- fill records ----------------------------------------------------------------------------------
void EsportaGIF_WriteFill(RecordModulo* module, ContestoGIF& context, OggettoEspanso& fill);
void EsportaGIF_WriteElemFI(ContestoGIF& context, const OggettoEspanso& fill);
void EsportaGIF_WriteFIHatchLine(ContestoGIF& context, OggettoEspanso& fill);
void EsportaGIF_WriteFIBorderText(RecordModulo* module, ContestoGIF& context, const OggettoEspanso& fill);

// ---- texts and module instances ----------------------------------------------------------------------
void OModulo_DXF(ContestoGIF& context, OggettoEspanso& instance, int32_t moduleNumber);
// grc: the view record whose text state measures characters (may be null: then characters
// cannot be measured and texts that need it go out whole at their insertion point).
void Testo_DXF(uint8_t* grc, ContestoGIF& context, OggettoEspanso& text, int32_t& written);
void Scritta_DXF(uint8_t* grc, ContestoGIF& context, OggettoEspanso& label, int32_t& written);
void ScrittaBordo_DXF(uint8_t* grc, ContestoGIF& context, const OggettoEspanso& label);

// ---- point marks and the builders of small pieces ----------------------------------------------------
void Punto_DXF_FS(ContestoGIF& context, const OggettoEspanso& point);
// Pieces in the frame of a parent object (coordinates of that frame), with the given colour and
// line style, each written through its reducer.
void Segmento_DXF(ContestoGIF& context, const OggettoEspanso& parent, const RecordStileColore& colour,
                  const RecordStileLinea& style, double x1, double y1, double x2, double y2);
void Arco_DXF(ContestoGIF& context, const OggettoEspanso& parent, const RecordStileColore& colour,
              const RecordStileLinea& style, double x, double y, double rc, double an, double da);
void RettangoloRuotato_DXF(ContestoGIF& context, const OggettoEspanso& parent,
                           const RecordStileColore& colour, const RecordStileLinea& style, double x, double y,
                           double angle, double bx, double by);
// points: n points (x, y) of the parent's frame.
void PoligonaleChiusa_DXF(ContestoGIF& context, const OggettoEspanso& parent, const RecordStileColore& colour,
                          const RecordStileLinea& style, const double (*points)[2], int32_t n,
                          int32_t closed);
void PoligonoPieno_DXF(ContestoGIF& context, const OggettoEspanso& parent, const RecordStileColore& colour,
                       const double (*points)[2], int32_t n);

// ---- the dispatch ------------------------------------------------------------------------------------
// Writes the prepared object in the reduced kind. Objects of the first module (HM 1) are first
// moved by minus the context's origin. False when nothing was written (an empty text, a picture).
bool EsportaGIF_Ridotto(ContestoGIF& context, RecordModulo& module, OggettoEspanso& object,
                        int32_t moduleNumber);
