// Face edits of a surface's mesh that the user asks for on a stored surface: every face turned
// round, and faces split into triangles round their centre. Both change the expanded object in
// place; the caller stores it. A mesh whose counts do not fit its data is left as it is.
#pragma once

#include <cstdint>

struct OggettoEspanso;

// Reverses every face of two or more nodes, keeping its first node: (a1, a2, ..., ad) becomes
// (a1, ad, ..., a2), which turns its normal round.
void SuperficieInvertiNormali(OggettoEspanso& superficie);

// Replaces each face of d > 3 nodes with d not below minimo (so every such face when minimo is
// 0 or 4) by d triangles (C, a1, a2), (C, a2, a3), ..., (C, ad, a1) in its place in the face list,
// C a new vertex at the mean of its nodes; the new vertices follow the old ones in face order.
// Faces of three nodes or fewer, and faces with fewer than minimo nodes, stay.
void ModificaSupVolChFace(OggettoEspanso& superficie, int32_t minimo);
