// Nodes of objects: the characteristic points that snaps ask for and ties hang on, one node by
// kind in module coordinates, and the polyline and dimension cases in the object's own frame.
#pragma once

#include <cstdint>

struct OggettoEspanso;
struct Vettore3;

// Node kinds.
inline constexpr int32_t kNodoRiferimento = 1;
inline constexpr int32_t kNodoCentro = 2;
inline constexpr int32_t kNodoMedio = 3;
inline constexpr int32_t kNodoQuadrante = 4;
inline constexpr int32_t kNodoVertice = 5;
inline constexpr int32_t kNodoEstremo = 6;
inline constexpr int32_t kNodoPuntoQuota = -6;
inline constexpr int32_t kNodoVerticeSolido = 9;
inline constexpr int32_t kNodoContaVertici = 10;
inline constexpr int32_t kNodoContaEstremi = 11;
inline constexpr int32_t kNodoContaVerticiSolido = 14;

// Replaces the caller's nodes block (null or an engine block) with the object's node array in
// its own frame; count receives the number of nodes.
void NodeObject(const OggettoEspanso& oggetto, Vettore3*& nodes, int32_t& count);
// One node (status 1) or one count (status = the count) of the object, in module coordinates;
// status 0 when the kind does not apply to the type.
void GetNodeOggetto(const OggettoEspanso& oggetto, Vettore3& point, int32_t& selector, int32_t& status,
                    int32_t kind);
// Polyline and dimension nodes in the object's own frame; the count kinds (10, 11) write the
// count into selector. The dimension routine sets selector to 0 when a kind gives no node.
void NodeObjectGetPt_Polilinea(const OggettoEspanso& oggetto, int32_t& selector, Vettore3& point,
                               int32_t kind);
void NodeObjectGetPt_Quota(const OggettoEspanso& oggetto, int32_t& selector, Vettore3& point, int32_t kind);
