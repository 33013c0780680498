// The XOR feedback of the interactive commands' jobs and the point routine they share. Every
// feedback element has a switch in the input record (wanted by the current step) and a state
// (drawn now); an element is drawn only when the wanted state differs from the recorded one, and
// drawing it a second time erases it, so the back buffer comes back exactly as it was.
#pragma once

#include <cstdint>

#include "cad/engine/geometry/input_record_layout.h"

struct RecordDocumento;
struct RecordModulo;

// The shapes of the cross-hair: cursorKind when the step set one, else from the point states of
// the step (a snap square with object snap, a circle with grid snap, the target with ortho, the
// plain cross without), with the copy mark while copying; the removal mark is added while Ctrl
// is held in a step where Ctrl removes picked objects.
int32_t FormaCursore(const uint8_t* grc, const RecordInput& record);
// The cross-hair at the record's pointer pixel in the shapes of FormaCursore; hiding draws it
// again where and as it was drawn.
void FeedbackCursore(RecordModulo& module, RecordInput& record, int32_t state);
// The marker at the current point (switch markerOn).
void FeedbackMarker(RecordModulo& module, RecordInput& record, int32_t state);
// Construction lines between point entries chosen by the bits of constructionLines (n = the
// point count; bits 0-6: n/n-1, n+1/n, n/n-2, n-1/n-2, n/n-3, n/n-4, n/1).
void FeedbackLineeCostruzione(RecordModulo& module, RecordInput& record, int32_t state);
// The closed polygon through all point entries (switch polygonOn, more than one entry).
void FeedbackPoligono(RecordModulo& module, RecordInput& record, int32_t state);
// The command's working objects (switch workObjectsOn). The jobs built so far have none to show,
// so only the state is kept.
void FeedbackOggettiLavoro(RecordModulo& module, RecordInput& record, int32_t state);

// The small cross of an accepted point, in the view's marker colour (drawn over the picture, not
// XOR: the next repaint removes it).
void DisegnaMarkerPunto(uint8_t* grc, const Vettore3& point);

// A polyline of view-plane points in XOR on the view's output context, with a one-pixel solid
// (or dashed) pen in the background colour XOR colour. Drawing it twice leaves the picture as it
// was.
void DisegnaPolilineaXOR(uint8_t* grc, const Vettore3* points, int32_t n, int32_t colour, bool dashed);

// The point routine of the jobs as the zoom, query and window jobs call it: the point entry of
// point_entry.h (snap, grid and ortho applied to the cursor); moved is 1 when the job's feedback
// was hidden and must be shown again.
void ControlPoint(RecordDocumento& document, RecordModulo& module, RecordInput& record, int32_t& event,
                  int32_t& param, int32_t& moved);
// Hides all feedback of the running job (TracciaOff of point_entry.h).
void ControlPoint_TracciaOff(RecordDocumento& document, RecordModulo& module, RecordInput& record);
// Hide entries of the job kinds built elsewhere (insertion, modification, print) register here.
using TracciaOffJob = void (*)(RecordDocumento&, RecordModulo&, RecordInput&);
void SetTracciaOff(int32_t jobKind, TracciaOffJob hide);

// The repaint list of a command: up to three rectangles (view-plane minimum and maximum corners)
// in the input record, filled before a change and invalidated after it.
// RectangleObjects (store_modified.h) adds the box around the selected objects to the repaint list.
// Invalidates every rectangle of the repaint list.
void RipristinaRettangoli(RecordModulo& module, RecordInput& record);
// Invalidates a view-plane rectangle: clipped to the view's window, one pixel wider each way, the
// background erased.
void RipristinaArea(RecordModulo& module, double x1, double y1, double x2, double y2);
// Invalidates the small squares under the accepted-point crosses (DisegnaMarkerPunto) of the
// record's point list, so that a job that ends takes its crosses off the picture with it.
void RipristinaMarkerPunti(RecordModulo& module, const RecordInput& record);
// Invalidates the whole view window.
void RipristinaFinestra(RecordModulo& module);
// The message asking the module's view window to repaint a part of itself: lParam the pixel
// rectangle (left, top, right, bottom; int32), or 0 for the whole window.
inline constexpr uint32_t kMessaggioRipristina = 0x8000 + 0x1B;

// Fits the view to the module's extents (as last computed) with a margin of a tenth of their
// width and height; a side of no size takes the other's margin, and both 1 when neither has a
// size. ZoomLimitiModuloRicalcolati computes the extents again first.
void ZoomLimitiModulo(RecordModulo& module);
void ZoomLimitiModuloRicalcolati(RecordDocumento& document, RecordModulo& module);
// The same fit with a margin of that fraction of the extents.
void ZoomLimitiMargine(RecordModulo& module, double fraction);
// Installs the commands' routines in the view record's service table (fitting the view when its
// projection changes). Called by a view before it shows a module; calling it again is harmless.
void InitComandi();

// Work buffers of a job: the two work Boxes (when boxes) and the point buffer of ten entries;
// freed again, whatever was made, by LiberaBufferJob.
void CreaBufferJob(RecordInput& record, bool boxes);
void LiberaBufferJob(RecordInput& record);

// The module's undo buffer with no step in it: the next store writes exactly one.
void AzzeraUndo(RecordModulo& module);
// What an insertion or modification command works with: the object being built, the job's work
// buffers, the selection list and an auxiliary buffer of auxBytes, with an empty undo buffer.
void CreaBufferComando(RecordModulo& module, RecordInput& record, int32_t auxBytes);
// Frees what CreaBufferComando made and empties the undo buffer again.
void LiberaBufferComando(RecordModulo& module, RecordInput& record);
// Frees every block an input record may still own (the object being built, the work buffers, the
// selection list, the auxiliary buffer, the property tables, the stretch lists, a paste's
// documents), whatever command made them; harmless on a record that owns none. For a record whose
// job ends without its end event (its view or document went first).
void LiberaBufferInput(RecordInput& record);
