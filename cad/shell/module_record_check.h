// The view settings a module keeps in its file (the stored part of its view record), checked
// with the rules of the dialogs that set them: Formato > Griglia, the snap settings, the view
// settings, the colours, the sides of Poligono, the view's origin and scale. The dialogs read the
// rules from here; a module read from a file gives each value that fails a new module's.
#pragma once

#include <cstdint>

struct RecordModulo;

// Griglia: a step above 0 that is a finite number; 1-20 divisions; an orientation 1-3 (XY, XZ,
// YZ); a display 0-3; axes shown or not.
bool IsGridStepAccepted(double metres);
inline constexpr int32_t kMinDivisioniGriglia = 1;
inline constexpr int32_t kMaxDivisioniGriglia = 20;
// The snap modes, one bit each.
inline constexpr int32_t kModiSnap = 11;
// Numero di lati of Poligono.
inline constexpr int32_t kMinLatiPoligono = 3;
inline constexpr int32_t kMaxLatiPoligono = 20;
// The choices of the view settings (codes 271, 272, 273), in the order of their buttons.
inline constexpr int32_t kCodiciDimensioneVista[] = {2, 3};
inline constexpr int32_t kCodiciRappresentazione[] = {11, 12, 13, 21};
inline constexpr int32_t kCodiciProiezione[] = {1, 2, 3, 4};
// A colour of the view: red, green and blue, one byte each.
inline constexpr int32_t kMaxColoreVista = 0xFFFFFF;

// Layer flags the dialogs edit.
inline constexpr int32_t kLayerHidden = 1 << 0;
inline constexpr int32_t kLayerNotSelectable = 1 << 1;
inline constexpr int32_t kLayerNoSnap = 1 << 2;
inline constexpr int32_t kLayerNotPrinted = 1 << 3;
inline constexpr int32_t kLayerOwnColour = 1 << 11;
inline constexpr int32_t kLayerZeroThickness = 1 << 12;
inline constexpr int32_t kLayerNoFill = 1 << 13;
inline constexpr int32_t kLayerDefined = static_cast<int32_t>(0x80000000u);
// Every flag a layer may hold.
inline constexpr int32_t kLayerFlags = kLayerHidden | kLayerNotSelectable | kLayerNoSnap | kLayerNotPrinted |
                                       kLayerOwnColour | kLayerZeroThickness | kLayerNoFill | kLayerDefined;
// A layer's colour: red, green and blue, one byte each.
inline constexpr int32_t kMaxColoreLayer = 0xFFFFFF;

// Gives every layer of the module what the layer dialog would have made of it: flags it does not
// know cleared, a colour outside the range black, a name with spaces or line breaks at its ends,
// or blank, trimmed as the dialog trims a name it takes (a blank one left empty, as a new layer's
// is). True when any layer was.
bool ResetDamagedLayers(RecordModulo& module);

// Gives every stored view value of the module that no dialog sets the value a new module has;
// true when any was.
bool ResetDamagedViewSettings(RecordModulo& module);

// The print settings a module keeps in its file (Stampa): the print area and scale modes 0-2 (0
// not chosen yet), switches C, S and Z 0-2 and OM 0-1, a background colour of three bytes, and
// the fixed scale, the picked window and the sheet's place finite numbers (the fixed scale as the
// dialog stores it: 0 or below for none taken). What the print computes from them is not kept.
// Each value that fails takes a new module's; true when any did.
bool ResetDamagedPrintSettings(RecordModulo& module);
