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

// Gives every stored view value of the module that no dialog sets the value a new module has;
// true when any was.
bool ResetDamagedViewSettings(RecordModulo& module);
