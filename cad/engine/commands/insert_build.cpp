#include "cad/engine/commands/insert_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/engine/commands/cursor_point.h"
#include "cad/engine/commands/insert_script.h"
#include "cad/engine/commands/job_event.h"
#include "cad/engine/commands/numeric_input.h"
#include "cad/engine/commands/tangent_circle.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/element_list.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/object_record.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/text_lines.h"
#include "cad/engine/database/ties.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/geometry/angle.h"
#include "cad/engine/geometry/curve_eval.h"
#include "cad/engine/geometry/label_border.h"
#include "cad/engine/geometry/polyline_element.h"
#include "cad/engine/geometry/rotation.h"
#include "cad/engine/geometry/surface.h"
#include "cad/engine/render/dimension_extents.h"
#include "cad/engine/render/grc_access.h"
#include "cad/engine/render/picture_drawing.h"
#include "cad/services/engine_services.h"

namespace {

constexpr int32_t kAuxSenzaTangente = 124; // int32: the tangent circle has no solution

Vettore3 operator-(const Vettore3& a, const Vettore3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vettore3 operator+(const Vettore3& a, const Vettore3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vettore3 operator*(double s, const Vettore3& a) {
    return {s * a.x, s * a.y, s * a.z};
}
double Lunghezza(const Vettore3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
Vettore3 Unitario(const Vettore3& v) {
    const double l = Lunghezza(v);
    return l > 0.0 ? (1.0 / l) * v : Vettore3{1, 0, 0};
}

int32_t AuxInt(const RecordInput& r, int32_t at) {
    int32_t v = 0;
    if (r.auxBuffer && r.auxBufferBytes >= at + 4) std::memcpy(&v, r.auxBuffer + at, 4);
    return v;
}
void SetAuxInt(RecordInput& r, int32_t at, int32_t v) {
    if (r.auxBuffer && r.auxBufferBytes >= at + 4) std::memcpy(r.auxBuffer + at, &v, 4);
}
Vettore3 AuxVec(const RecordInput& r, int32_t at) {
    Vettore3 v{};
    if (r.auxBuffer && r.auxBufferBytes >= at + 24) std::memcpy(&v, r.auxBuffer + at, 24);
    return v;
}
void SetAuxVec(RecordInput& r, int32_t at, const Vettore3& v) {
    if (r.auxBuffer && r.auxBufferBytes >= at + 24) std::memcpy(r.auxBuffer + at, &v, 24);
}

// Everything one build reads: the points, the working plane and the current styles.
struct Contesto {
    RecordModulo& module;
    RecordInput& r;
    OggettoEspanso& o;
    int32_t plane;
    MatriceRotazione W;
    int32_t n; // points in the list

    Vettore3 P(int32_t i) const {
        if (i < 1 || i > n) return i > 1 && n >= 1 ? P(n) : Vettore3{};
        return r.pointBuffer[i - 1].puntoModello;
    }
    // The plane coordinates of a vector.
    void Piano(const Vettore3& v, double& t, double& m) const {
        switch (plane) {
        case 2:
            t = v.x, m = v.z;
            return;
        case 3:
            t = v.y, m = v.z;
            return;
        default:
            t = v.x, m = v.y;
            return;
        }
    }
    double D(int32_t i, int32_t j) const {
        double t, m;
        Piano(P(j) - P(i), t, m);
        return std::hypot(t, m);
    }
    double A(int32_t i, int32_t j) const {
        double t, m;
        Piano(P(j) - P(i), t, m);
        return std::atan2(m, t);
    }
    int32_t Vista(int32_t code) const {
        int32_t v = 0;
        LoadValueGRC(module, &v, code);
        return v;
    }
};

void Riferimento(OggettoEspanso& o, const Vettore3& origin, const MatriceRotazione& M) {
    ScriviVettoreFissa(o.fissa, kOffOrigine, origin);
    std::memcpy(o.fissa + kOffMatrice, &M, sizeof M);
}

void Reale(OggettoEspanso& o, int32_t at, double v) {
    ScriviRealeFissa(o.fissa, at, v);
}
void Vettore(OggettoEspanso& o, int32_t at, const Vettore3& v) {
    ScriviVettoreFissa(o.fissa, at, v);
}
void Intero(OggettoEspanso& o, int32_t at, int32_t v) {
    std::memcpy(o.fissa + at, &v, 4);
}

// The working plane's frame turned by an angle about its normal (the sign reversed in plane 2,
// whose axes x, z turn the other way about the normal).
MatriceRotazione Ruotato(const Contesto& c, double angle) {
    MatriceRotazione R{};
    MatRotazLA(R, c.plane == 2 ? -angle : angle, c.plane >= 1 && c.plane <= 3 ? c.plane : 1);
    return ProdottoMatrici(R, c.W);
}

// The style references of the type, written with the view's current styles.
void Stili(Contesto& c) {
    const LayoutOggetto* layout = LayoutTipoOggetto(c.o.tipo);
    if (!layout) return;
    for (int32_t k = 0; k < 6; ++k)
        if (layout->riferimento[k] >= 0) Intero(c.o, layout->riferimento[k], c.Vista(11 + k));
}

// Frame of a rectangle or prism base from the signs of its diagonal; width and height out.
MatriceRotazione TelaioDiagonale(const Contesto& c, double& width, double& height) {
    double t, m;
    c.Piano(c.P(2) - c.P(1), t, m);
    double a[3] = {0, 0, 0};
    // Index of the angle turned by π per plane for the cases (t<0,m>0), (t>0,m<0), (t<0,m<0).
    static constexpr int32_t kAngolo[3][3] = {{1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    int32_t which = -1;
    if (t < 0 && m > 0) which = 0;
    if (t > 0 && m < 0) which = 1;
    if (t < 0 && m < 0) which = 2;
    if (which >= 0 && c.plane >= 1 && c.plane <= 3) a[kAngolo[c.plane - 1][which]] = kPi;
    width = std::fabs(t);
    height = std::fabs(m);
    MatriceRotazione R{};
    MatRotazZYX(R, a[0], a[1], a[2]);
    return ProdottoMatrici(R, c.W);
}

void Punto(Contesto& c) {
    Riferimento(c.o, c.P(1), c.W);
    Reale(c.o, 96, 1.0);
}

void Retta(Contesto& c) {
    Riferimento(c.o, c.P(1), c.W);
    Vettore(c.o, 96, c.P(2) - c.P(1));
    if (c.r.done) SetAuxInt(c.r, kAuxAllocato, 0);
}

void Spline(Contesto& c) {
    Riferimento(c.o, c.P(1), c.W);
    const Vettore3 p1 = c.P(1), p2 = c.P(2), p3 = c.P(3);
    if (c.o.tipo == kTipoQSpline) {
        Vettore(c.o, 96, p3 - p1);
        Vettore(c.o, 120, p2 - p1);
        return;
    }
    // Until the second tangent is given it is shown a third beyond the end point.
    const Vettore3 p4 = c.n >= 4 ? c.P(4) : p2 + (1.0 / 3.0) * (p2 - p1);
    Vettore(c.o, 96, p3 - p1);
    Vettore(c.o, 120, 2.0 * p2 - p4 - p1);
    Vettore(c.o, 144, p2 - p1);
}

// With Ctrl held and the clockwise option on, an arc turns the other way round.
double Verso(const RecordInput& r, double sweep) {
    int32_t clockwise = 0;
    ControlKeyOption(r, clockwise, 111);
    return clockwise == 1 ? sweep - kDuePi : sweep;
}

double Normale(const MatriceRotazione& M, const Vettore3& u, const Vettore3& v) {
    const Vettore3 n{ElementoMatrice(M, 1, 3), ElementoMatrice(M, 2, 3), ElementoMatrice(M, 3, 3)};
    double angle = 0;
    int32_t side = 0;
    AngoloVettori(u, v, n, angle, side);
    return angle;
}

// A frame through three points, falling back on the working plane while they are in line.
MatriceRotazione Telaio3Punti(const Contesto& c, const Vettore3& O, const Vettore3& A, const Vettore3& B) {
    Vettore3 cross;
    double length = 0;
    ProdottoVettoriale(A - O, B - O, cross, length, 0);
    if (length <= 1e-12 * std::max(1.0, Lunghezza(A - O) * Lunghezza(B - O))) {
        double t, m;
        c.Piano(A - O, t, m);
        return Ruotato(c, std::atan2(m, t));
    }
    MatriceRotazione M{};
    MatRotaz3Punti(O, A, B, M);
    return M;
}

void Arco(Contesto& c) {
    if (c.r.subCommand == kSubArco3Punti) {
        if (c.n < 3) {
            Riferimento(c.o, c.P(1), c.W);
            return;
        }
        Vettore3 centre;
        MatriceRotazione M{};
        double radius = 0, sweep = 0;
        ArcoCerchio3Punti(c.P(1), c.P(3), c.P(2), centre, M, radius, sweep);
        Riferimento(c.o, centre, M);
        Reale(c.o, 96, radius);
        Reale(c.o, 104, 0.0);
        Reale(c.o, 112, sweep);
        return;
    }
    // The arc's plane is fixed by the first positions of the end point, so that dragging the end
    // round the centre never flips it.
    int32_t calls = AuxInt(c.r, kAuxChiamateArco);
    if (c.r.step == 3 && calls < 2) {
        SetAuxVec(c.r, kAuxPuntoArco, c.P(3));
        SetAuxInt(c.r, kAuxChiamateArco, ++calls);
    }
    const Vettore3 q = calls > 0 ? AuxVec(c.r, kAuxPuntoArco) : c.P(2);
    const MatriceRotazione M = Telaio3Punti(c, c.P(1), c.P(2), q);
    Riferimento(c.o, c.P(1), M);
    Reale(c.o, 96, Lunghezza(c.P(2) - c.P(1)));
    Reale(c.o, 104, 0.0);
    Reale(c.o, 112, c.n >= 3 ? Verso(c.r, Normale(M, c.P(2) - c.P(1), c.P(3) - c.P(1))) : 0.0);
}

void ArcoEllisse(Contesto& c, bool closed) {
    const bool axis = c.r.subCommand == kSubArcoEllisseAsse || c.r.subCommand == kSubEllisseAsse;
    const Vettore3 C = axis ? 0.5 * (c.P(1) + c.P(2)) : c.P(1);
    if (axis && c.r.step == 3 && AuxInt(c.r, kAuxChiamateArco) == 0 && c.n >= 2) {
        // The rubber lines of the next steps run from the centre, so the first record is drawn
        // there from now on.
        c.r.pointBuffer[0].punto = 0.5 * (c.r.pointBuffer[0].punto + c.r.pointBuffer[1].punto);
        SetAuxInt(c.r, kAuxChiamateArco, 1);
    }
    const MatriceRotazione M = Telaio3Punti(c, C, c.P(2), c.n >= 3 ? c.P(3) : c.P(2));
    Riferimento(c.o, C, M);
    Reale(c.o, 96, Lunghezza(c.P(2) - C));
    Reale(c.o, 104, c.n >= 3 ? Lunghezza(c.P(3) - C) : Lunghezza(c.P(2) - C));
    if (closed) return;
    double start = 0, sweep = kDuePi;
    if (c.r.step >= 4 && c.n >= 4) start = Normale(M, c.P(2) - C, c.P(4) - C);
    if (c.r.step >= 5 && c.n >= 5) sweep = Verso(c.r, Normale(M, c.P(4) - C, c.P(5) - C));
    Reale(c.o, 112, start);
    Reale(c.o, 120, sweep);
}

void Rettangolo(Contesto& c) {
    double w = 0, h = 0;
    const MatriceRotazione M = TelaioDiagonale(c, w, h);
    Riferimento(c.o, c.P(1), M);
    Reale(c.o, 96, w);
    Reale(c.o, 104, h);
}

bool Tangente(Contesto& c, RecordDocumento&) {
    SetAuxInt(c.r, kAuxSenzaTangente, 0);
    const double radius = c.n >= 2 ? c.D(1, 2) : 0.0;
    Riferimento(c.o, c.P(1), c.W);
    Reale(c.o, 96, radius > 0.0 ? radius : 1.0);
    if (c.n < 2 || c.r.selCount < 2 || !c.r.selList) return true;
    OggettoEspanso curve[2]{};
    bool ok = true;
    for (int32_t k = 0; k < 2; ++k) {
        CreateOggetto(curve[k]);
        const int32_t pos = BoxElementFind(c.module.oggetti, c.r.selList[k].codice);
        if (pos == 0)
            ok = false;
        else
            EspandiOggettoModulo(c.module, pos, curve[k]);
    }
    CerchioTangente s{};
    ok = ok && CerchioTangenteDueCurve(curve[0], c.r.selList[0].puntoPick, curve[1], c.r.selList[1].puntoPick,
                                       radius, c.P(1), c.W, s);
    for (OggettoEspanso& k : curve)
        TerminateOggetto(k);
    if (ok) Riferimento(c.o, s.centro, c.W);
    SetAuxInt(c.r, kAuxSenzaTangente, ok ? 0 : 1);
    return ok;
}

void Cerchio(Contesto& c, RecordDocumento& d) {
    switch (c.r.subCommand) {
    case kSubCerchioCentro:
        Riferimento(c.o, c.P(1), Ruotato(c, c.A(1, 2)));
        Reale(c.o, 96, c.D(1, 2));
        return;
    case kSubCerchioDiametro: {
        const Vettore3 M = 0.5 * (c.P(1) + c.P(2));
        double t, m;
        c.Piano(c.P(2) - M, t, m);
        Riferimento(c.o, M, Ruotato(c, std::atan2(m, t)));
        Reale(c.o, 96, std::hypot(t, m));
        return;
    }
    case kSubCerchio3Punti: {
        if (c.n < 3) {
            Riferimento(c.o, c.P(1), c.W);
            Reale(c.o, 96, c.D(1, 2));
            return;
        }
        Vettore3 centre;
        MatriceRotazione M{};
        double radius = 0, sweep = 0;
        ArcoCerchio3Punti(c.P(1), c.P(3), c.P(2), centre, M, radius, sweep);
        Riferimento(c.o, centre, M);
        Reale(c.o, 96, radius);
        return;
    }
    case kSubCerchioTangente:
        Tangente(c, d);
        return;
    default:
        return;
    }
}

void Poligono(Contesto& c) {
    int32_t sides = c.Vista(400);
    const int32_t n = sides > 3 ? sides : 3;
    const double d = c.D(1, 2), h = c.A(1, 2);
    double radius = d, angle = h;
    Vettore3 origin = c.P(1);
    if (c.r.subCommand == kSubPoligonoCircoscritto) {
        radius = d / std::cos(kPi / n);
        angle = h - kPi / n;
    } else if (c.r.subCommand == kSubPoligonoLato) {
        const double apothem = d / (2.0 * std::tan(kPi / n));
        // Centre offset from P1 in plane coordinates: the side's middle plus the apothem to the left.
        const double ox = 0.5 * d * std::cos(h) - apothem * std::sin(h);
        const double oy = 0.5 * d * std::sin(h) + apothem * std::cos(h);
        radius = std::hypot(ox, oy);
        angle = h - kPi / 2 - kPi / n;
        const Vettore3 offset = {ElementoMatrice(c.W, 1, 1) * ox + ElementoMatrice(c.W, 1, 2) * oy,
                                 ElementoMatrice(c.W, 2, 1) * ox + ElementoMatrice(c.W, 2, 2) * oy,
                                 ElementoMatrice(c.W, 3, 1) * ox + ElementoMatrice(c.W, 3, 2) * oy};
        origin = origin + offset;
    }
    Riferimento(c.o, origin, Ruotato(c, angle));
    Reale(c.o, 96, radius);
    Intero(c.o, kOffPoligonoLati, n);
}

// The end tangent of a circle arc from a through m to b.
Vettore3 TangenteFinaleArco(const Vettore3& a, const Vettore3& m, const Vettore3& b) {
    Vettore3 centre;
    MatriceRotazione M{};
    double radius = 0, sweep = 0;
    ArcoCerchio3Punti(a, m, b, centre, M, radius, sweep);
    const Vettore3 n{ElementoMatrice(M, 1, 3), ElementoMatrice(M, 2, 3), ElementoMatrice(M, 3, 3)};
    Vettore3 t;
    double length = 0;
    ProdottoVettoriale(n, b - centre, t, length, 1);
    return length > 0.0 ? t : Unitario(b - a);
}

void Polilinea(Contesto& c) {
    OggettoEspanso& o = c.o;
    int32_t count = 0;
    std::memcpy(&count, o.fissa + kOffPolilineaNumElementi, 4);
    if (count == 0) {
        Riferimento(o, c.P(1), c.W);
        SetAuxVec(c.r, kAuxDirezione, {1, 0, 0});
    }
    const Vettore3 D = AuxVec(c.r, kAuxDirezione);
    const Vettore3 p1 = c.P(1);
    Vettore3 p2 = c.P(2), p3 = c.P(3);
    double body[9] = {};
    int32_t kind = 0;
    Vettore3 end{1, 0, 0};
    switch (c.r.subCommand) {
    case kSubPLRetta:
    case kSubPLRettaTangente:
        if (c.r.subCommand == kSubPLRettaTangente && c.n >= 2) {
            p2 = p1 + Lunghezza(p2 - p1) * D;
            c.r.pointBuffer[1].puntoModello = p2;
            c.r.pointBuffer[1].punto = p2;
        }
        kind = kElementoSegmento;
        {
            const Vettore3 v = p2 - p1;
            body[0] = v.x, body[1] = v.y, body[2] = v.z;
        }
        end = p2 - p1;
        break;
    case kSubPLQSpline:
    case kSubPLQSplineTangente: {
        if (c.r.subCommand == kSubPLQSplineTangente) p3 = p1 + Lunghezza(p3 - p1) * D;
        kind = kElementoQSpline;
        const Vettore3 a = p3 - p1, b = p2 - p1;
        body[0] = a.x, body[1] = a.y, body[2] = a.z, body[3] = b.x, body[4] = b.y, body[5] = b.z;
        end = p2 - p3;
        break;
    }
    case kSubPLCSpline:
    case kSubPLCSplineTangente: {
        if (c.r.subCommand == kSubPLCSplineTangente) p3 = p1 + Lunghezza(p3 - p1) * D;
        const Vettore3 p4 = c.n >= 4 && c.r.step >= 4 ? c.P(4) : 2.0 * p2 - p1;
        kind = kElementoCSpline;
        const Vettore3 a = p3 - p1, b = (p2 - p1) - (p4 - p2), e = p2 - p1;
        body[0] = a.x, body[1] = a.y, body[2] = a.z, body[3] = b.x, body[4] = b.y, body[5] = b.z;
        body[6] = e.x, body[7] = e.y, body[8] = e.z;
        end = p4 - p2;
        break;
    }
    case kSubPLArco:
    case kSubPLArcoTangente: {
        if (c.r.subCommand == kSubPLArcoTangente) {
            const Vettore3 chord = p2 - p1;
            const Vettore3 u = Unitario(chord);
            Vettore3 n, v;
            double L = 0, unused = 0;
            ProdottoVettoriale(D, u, n, L, 1);
            ProdottoVettoriale(n, u, v, unused, 1);
            const double dot = D.x * u.x + D.y * u.y + D.z * u.z;
            p3 = L > 0.0 ? 0.5 * (p1 + p2) + ((1.0 - dot) * 0.5 * Lunghezza(chord) / L) * v : p1;
        }
        kind = kElementoArco;
        const Vettore3 a = p3 - p1, b = p2 - p1;
        body[0] = a.x, body[1] = a.y, body[2] = a.z, body[3] = b.x, body[4] = b.y, body[5] = b.z;
        end = TangenteFinaleArco(p1, p3, p2);
        break;
    }
    default:
        CADFatalError("InputObjet_MOD_Costruisci");
        return;
    }
    TestaElementoPL head{kind, 0};
    int32_t position = count;
    AccessElemPL(o, position, &head, body,
                 count <= c.r.committedCount ? kAccessoAggiungi : kAccessoSostituisci);
    // Closed when the element's end was taken at the start with the Ctrl option that closes it.
    o.fissa[kOffPolilineaChiusa] = static_cast<uint8_t>(FillOptions(c.r) & 1);
    if (c.r.done && c.n >= 2) {
        SetAuxVec(c.r, kAuxDirezione, Unitario(end));
        c.r.pointBuffer[0] = c.r.pointBuffer[1];
    }
}

void Scritta(Contesto& c) {
    Riferimento(c.o, c.P(1), c.n >= 2 ? Ruotato(c, c.A(1, 2)) : c.W);
    Reale(c.o, 96, 1.0);
    c.o.fissa[105] = static_cast<uint8_t>(c.Vista(19));
    const int32_t n = c.r.typedText ? std::clamp(c.r.typedTextLength, 0, 255) : 0;
    c.o.fissa[kOffScrittaNumCaratteri] = static_cast<uint8_t>(n);
    std::memset(c.o.fissa + kOffScrittaTesto, 0, 2 * kMaxCaratteriScritta);
    if (n > 0) std::memcpy(c.o.fissa + kOffScrittaTesto, c.r.typedText, 2 * static_cast<size_t>(n));
}

void Modulo(Contesto& c) {
    Riferimento(c.o, c.P(1), c.W);
    Reale(c.o, 96, 1.0);
    Reale(c.o, 104, 1.0);
    Reale(c.o, 112, 1.0);
    Intero(c.o, kOffModuloTipo, c.r.chosenModuleKind);
    Intero(c.o, kOffModuloCodice, c.r.chosenModuleCode);
}

// ---- dimensions -----------------------------------------------------------------------------

// Places of an element of the dimension list: the point (two reals) and the text of a leader,
// whose character count is byte 9 of the element's header.
constexpr int32_t kOffTestoElementoQuota = 40;
constexpr int32_t kOffCaratteriElementoQuota = 9;
constexpr int32_t kMaxTestoDirettrice = 63;

// A vector of the world expressed in a frame (the frame's columns are its axes).
Vettore3 NelTelaio(const Vettore3& v, const MatriceRotazione& M) {
    Vettore3 out{};
    double* axes[3] = {&out.x, &out.y, &out.z};
    for (int32_t k = 1; k <= 3; ++k)
        *axes[k - 1] =
            ElementoMatrice(M, 1, k) * v.x + ElementoMatrice(M, 2, k) * v.y + ElementoMatrice(M, 3, k) * v.z;
    return out;
}

int32_t ElementiQuota(const OggettoEspanso& o) {
    return InteroFissa(o.fissa, kOffQuotaNumElementi);
}

// Writes element index of the list: replaced when the list holds it already, else appended.
void ElementoQuota(OggettoEspanso& o, int32_t index, double x, double y, const RecordInput* text = nullptr) {
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    std::memcpy(body, &x, 8);
    std::memcpy(body + 8, &y, 8);
    if (text && text->typedText) {
        const int32_t n = std::clamp(text->typedTextLength, 0, kMaxTestoDirettrice);
        std::memcpy(body + kOffTestoElementoQuota, text->typedText, 2 * static_cast<size_t>(n));
        head[kOffCaratteriElementoQuota] = static_cast<uint8_t>(n);
    }
    int32_t position = index;
    AccessElemQU(o, position, head, body, index <= ElementiQuota(o) ? kAccessoSostituisci : kAccessoAggiungi);
}

// The leader's text stays on its last element only.
void TogliTestoQuota(OggettoEspanso& o, int32_t index) {
    uint8_t head[kDimTestaElementoQuota] = {};
    uint8_t body[kDimCorpoElementoQuota] = {};
    int32_t position = index;
    AccessElemQU(o, position, head, body, kAccessoLeggi);
    head[kOffCaratteriElementoQuota] = 0;
    std::memset(body + kOffTestoElementoQuota, 0, kDimCorpoElementoQuota - kOffTestoElementoQuota);
    AccessElemQU(o, position, head, body, kAccessoSostituisci);
}

// Length and angle of a point of an angular dimension, the angle reduced to the turn that the
// clockwise option chooses.
void Polare(const RecordInput& r, const Vettore3& p, double& length, double& angle) {
    int32_t clockwise = 0;
    ControlKeyOption(r, clockwise, kOpzioneOrario);
    length = std::hypot(p.x, p.y);
    angle = NormalizzaAngoloSegno(std::atan2(p.y, p.x), clockwise == 1 ? 1 : 0);
}

// A dimension: its origin P1, turned towards P2; the points of its list are taken in that frame.
// The chains (every kind but the radius and diameter) give each point from the third on an
// element of its own: the element under the pointer is the list's last, replaced while it moves.
void Quota(Contesto& c) {
    OggettoEspanso& o = c.o;
    const MatriceRotazione M = Ruotato(c, c.A(1, 2));
    Riferimento(o, c.P(1), M);
    Reale(o, kOffQuotaDistanza, c.D(1, 2));
    Reale(o, kOffQuotaScalaStile, 1.0);
    const int32_t sub = c.r.subCommand;
    o.fissa[kOffQuotaTipo] = static_cast<uint8_t>(sub - kInsQuota);
    o.fissa[LayoutTipoOggetto(kTipoQuota)->modo] = 0;
    if (c.n < 2) return;
    const Vettore3 C = NelTelaio(c.P(c.n) - c.P(1), M);
    double length = 0, angle = 0;
    switch (sub) {
    case kSubQuotaRaggio:
    case kSubQuotaDiametro: {
        const double d = std::hypot(C.x, C.y);
        if (c.r.step <= 2) {
            ElementoQuota(o, 1, 1.5 * d, 0);
            ElementoQuota(o, 2, 2 * d, 0);
        } else if (c.r.step == 3) {
            ElementoQuota(o, 1, d, 0);
            ElementoQuota(o, 2, 1.5 * d, 0);
        } else {
            ElementoQuota(o, 2, C.x, C.y);
        }
        return;
    }
    default:
        break;
    }
    // The first point of the chain is the third of the list; a leader shows its first element
    // from its direction point on, until the third point takes its place.
    const int32_t index = sub == kSubQuotaDirettrice ? std::max(c.n - 2, 1) : c.n - 2;
    if (index < 1) return;
    switch (sub) {
    case kSubQuotaLineare:
    case kSubQuotaAngolare: {
        // The first point stays as the chain's base element.
        if (index < 2) return;
        if (ElementiQuota(o) == 0) {
            const Vettore3 base = NelTelaio(c.P(3) - c.P(1), M);
            if (sub == kSubQuotaLineare) {
                ElementoQuota(o, 1, base.x, base.y);
            } else {
                Polare(c.r, base, length, angle);
                ElementoQuota(o, 1, length, angle);
            }
        }
        if (sub == kSubQuotaLineare) return ElementoQuota(o, index, C.x, C.y);
        Polare(c.r, C, length, angle);
        return ElementoQuota(o, index, length, angle);
    }
    case kSubQuotaCoordinata:
    case kSubQuotaLineareBase:
        return ElementoQuota(o, index, C.x, C.y);
    case kSubQuotaAngolareBase:
        Polare(c.r, C, length, angle);
        return ElementoQuota(o, index, length, angle);
    case kSubQuotaDirettrice:
        ElementoQuota(o, index, C.x, C.y, &c.r);
        if (index > 1) TogliTestoQuota(o, index - 1);
        return;
    default:
        return;
    }
}

// ---- fills, pictures, texts and surfaces ----------------------------------------------------------

// A fill: its origin and the turn of its hatch from the first two points, its boundary from the
// picked objects (as elements, or as ties to them with option bit 2).
void Riempimento(Contesto& c) {
    OggettoEspanso& o = c.o;
    const double angle = c.n >= 2 ? c.A(1, 2) : 0.0;
    MatriceRotazione R{};
    MatRotazLA(R, c.plane == 2 ? -angle : angle, 1);
    Riferimento(o, c.P(1), R);
    Reale(o, kOffRiempimentoScala, 1.0);
    // No boundary yet: the picked objects give it below, on every build anew.
    Intero(o, kOffRiempimentoNumBordi, 0);
    Intero(o, kOffRiempimentoDimBordi, 0);
    const int32_t options = FillOptions(c.r);
    o.fissa[kOffRiempimentoModoOggetto] = 0;
    o.fissa[kOffRiempimentoBordo] = static_cast<uint8_t>(options);
    const LayoutOggetto* layout = LayoutTipoOggetto(kTipoRiempimento);
    const int32_t colour = layout->riferimento[kIndiceColore],
                  style = layout->riferimento[kIndiceRiempimento];
    switch (c.r.subCommand) {
    case kSubRiempimentoSolido:
        o.fissa[kOffRiempimentoModo] = 1;
        Intero(o, style, -1);
        break;
    case kSubRiempimentoTratteggio:
        o.fissa[kOffRiempimentoModo] = 2;
        break;
    case kSubRiempimentoModulo:
        o.fissa[kOffRiempimentoModo] = 3;
        Intero(o, colour, -1);
        Intero(o, style, -1);
        Intero(o, kOffRiempimentoModulo, c.r.chosenModuleKind);
        Intero(o, kOffRiempimentoModulo + 4, c.r.chosenModuleCode);
        break;
    default:
        CADFatalError("InsertObject_Costruisci");
        return;
    }
    CostruisciFillSelezione(c.module, c.r, (options & 2) != 0 ? 1 : 0);
}

// Picture fields after the frame: width and height, then the four corner shifts.
constexpr int32_t kOffImmagineSpostamenti = 112;
constexpr int32_t kDimImmagineSpostamenti = 64;

void Immagine(Contesto& c) {
    OggettoEspanso& o = c.o;
    const double ratio = std::isfinite(c.r.pictureRatio) && c.r.pictureRatio > 0 ? c.r.pictureRatio : 1.0;
    // The picture fills the rectangle whose opposite corners are the two points, upright in the
    // working plane: its origin is the corner lowest along both plane axes, its frame the plane's.
    double t, m;
    c.Piano(c.P(2) - c.P(1), t, m);
    const double dt = std::min(t, 0.0), dm = std::min(m, 0.0);
    Vettore3 shift{};
    switch (c.plane) {
    case 2:
        shift = {dt, 0, dm};
        break;
    case 3:
        shift = {0, dt, dm};
        break;
    default:
        shift = {dt, dm, 0};
        break;
    }
    Riferimento(o, c.P(1) + shift, c.W);
    Reale(o, 96, std::fabs(t));
    Reale(o, 104, std::fabs(m));
    std::memset(o.fissa + kOffImmagineSpostamenti, 0, kDimImmagineSpostamenti);
    if (InteroFissa(o.fissa, kOffImmagineDimDati) == 0 && c.r.pictureData && c.r.pictureBytes > 0) {
        // The picture's data are copied once; the later builds only move its frame.
        void* block = o.variabile;
        Reallocate(block, c.r.pictureBytes);
        if (block) {
            o.variabile = static_cast<uint8_t*>(block);
            o.dimVariabile = c.r.pictureBytes;
            std::memcpy(o.variabile, c.r.pictureData, static_cast<size_t>(c.r.pictureBytes));
            Reale(o, kOffImmagineProporzione, ratio);
            Intero(o, kOffImmagineDimDati, c.r.pictureBytes);
        }
    }
    o.fissa[LayoutTipoOggetto(kTipoImmagine)->modo] = 0;
}

// Step from one line of a text to the next, downwards: half a line between the lines of the
// current text style's height.
double PassoRighe(Contesto& c) {
    RecordStileTesto style{};
    StileTestoOggetto(c.module, c.o, style, false);
    return std::isfinite(style.hc) && style.hc > 0 ? 1.5 * style.hc : 0.0;
}

// A text of several lines: the typed characters without the line breaks, then the line table
// (line count, the size of each line record, the records).
void Testo(Contesto& c) {
    OggettoEspanso& o = c.o;
    Riferimento(o, c.P(1), c.n >= 2 ? Ruotato(c, c.A(1, 2)) : c.W);
    Reale(o, kOffTestoFattore, 1.0);
    Reale(o, kOffTestoPassoX, 0.0);
    Reale(o, kOffTestoPassoY, PassoRighe(c));
    const int32_t typed = c.r.typedText ? std::max(c.r.typedTextLength, 0) : 0;
    std::vector<uint8_t> chars, table;
    BlocchiTesto(c.r.typedText, typed, chars, table);
    const auto charBytes = static_cast<int32_t>(chars.size());
    const auto tableBytes = static_cast<int32_t>(table.size());
    void* block = o.variabile;
    Reallocate(block, charBytes + tableBytes);
    if (!block) return;
    o.variabile = static_cast<uint8_t*>(block);
    o.dimVariabile = charBytes + tableBytes;
    if (charBytes > 0) std::memcpy(o.variabile, chars.data(), chars.size());
    std::memcpy(o.variabile + charBytes, table.data(), table.size());
    Intero(o, kOffTestoCaratteri, charBytes);
    Intero(o, kOffTestoTabella, tableBytes);
    o.fissa[kOffTestoModo] = 0;
    o.fissa[kOffTestoAncora] = static_cast<uint8_t>(c.Vista(19));
}

void Superficie(Contesto& c) {
    Riferimento(c.o, {}, c.W);
    CostruisciSuperficie(c.module, c.r);
    c.o.fissa[kOffSuperficieModo] = 0;
}

// Height of a prism or cylinder: a distance typed in the number bar as it is, else the distance
// to the third point once there is one, else the base's own size, so that the preview shows a
// solid from the start.
double Altezza(const Contesto& c, double base) {
    if (c.r.step < 3 || c.n < 3) return base;
    if (c.r.pointBuffer[2].evento == kJobEventNumbers && c.r.numericMode == kNumericoDistanza &&
        c.r.numericValues[0] > 0.0)
        return c.r.numericValues[0];
    return Lunghezza(c.P(3) - c.P(1));
}

void Prisma(Contesto& c) {
    double w = 0, h = 0;
    MatriceRotazione M = TelaioDiagonale(c, w, h);
    if (c.plane == 2) {
        MatriceRotazione R{};
        MatRotazLA(R, kPi, 3);
        M = ProdottoMatrici(R, M);
    }
    Riferimento(c.o, c.P(1), M);
    Reale(c.o, 96, w);
    Reale(c.o, 104, h);
    Reale(c.o, 112, Altezza(c, std::hypot(w, h)));
}

void Cilindro(Contesto& c) {
    Riferimento(c.o, c.P(1), Ruotato(c, c.A(1, 2)));
    const double radius = c.D(1, 2);
    Reale(c.o, 96, radius);
    Reale(c.o, 104, Altezza(c, radius));
    Intero(c.o, 112, grc::Int(c.module.grc, grc::Stored(316)));
}

int32_t TipoOggetto(const RecordInput& r) {
    switch (r.command) {
    case kInsSpline:
        return r.subCommand;
    case kInsTesto:
        return r.subCommand == kSubScrittaDialogo || r.subCommand == kSubScrittaDinamica ? kTipoScritta
                                                                                         : kTipoTesto;
    default:
        return r.command;
    }
}

} // namespace

bool CerchioTangenteMancante(const RecordInput& r) {
    return r.command == kInsCerchio && r.subCommand == kSubCerchioTangente &&
           AuxInt(r, kAuxSenzaTangente) != 0;
}

void InsertObject_Costruisci(RecordDocumento& document, RecordModulo& module, RecordInput& r) {
    if (!InsertObject_Costruibile(r.command, r.subCommand) || module.grc == nullptr) {
        CADFatalError("InsertObjectCostruisci");
        return;
    }
    OggettoEspanso& o = r.objectBuilt;
    const int32_t type = TipoOggetto(r);
    if (AuxInt(r, kAuxAllocato) == 0) {
        int32_t size = 0;
        SizeStOggetto(size, type);
        void* block = o.fissa;
        if (block) Deallocate(block);
        Allocate(block, size);
        o.fissa = static_cast<uint8_t*>(block);
        o.dimFissa = size;
        SetAuxInt(r, kAuxAllocato, 1);
    }
    o.tipo = type;
    o.layer = module.layerCorrente;
    int32_t plane = 1;
    LoadValueGRC(module, &plane, 207);
    Contesto c{module, r, o, plane, {}, r.pointBuffer ? r.pointCount : 0};
    // Planar kinds lie in the working plane; the others are placed by their own points.
    const bool planar = r.command != kInsPunto && r.command != kInsRetta && r.command != kInsSpline &&
                        r.command != kInsPolilinea && r.command != kInsModulo && r.command != kInsSuperficie;
    MatRotazN(c.W, planar && plane >= 1 && plane <= 3 ? plane : 1);
    // The view's current styles first: a kind may replace one of them (a solid fill has no style).
    Stili(c);
    switch (r.command) {
    case kInsPunto:
        Punto(c);
        break;
    case kInsRetta:
        Retta(c);
        break;
    case kInsSpline:
        Spline(c);
        break;
    case kInsArco:
        Arco(c);
        break;
    case kInsArcoEllisse:
        ArcoEllisse(c, false);
        break;
    case kInsRettangolo:
        Rettangolo(c);
        break;
    case kInsCerchio:
        Cerchio(c, document);
        break;
    case kInsEllisse:
        ArcoEllisse(c, true);
        break;
    case kInsPoligono:
        Poligono(c);
        break;
    case kInsPolilinea:
        Polilinea(c);
        break;
    case kInsQuota:
        Quota(c);
        break;
    case kInsRiempimento:
        Riempimento(c);
        break;
    case kInsImmagine:
        Immagine(c);
        break;
    case kInsTesto:
        if (type == kTipoScritta)
            Scritta(c);
        else
            Testo(c);
        break;
    case kInsSuperficie:
        Superficie(c);
        break;
    case kInsModulo:
        Modulo(c);
        break;
    case kInsPrisma:
        Prisma(c);
        break;
    case kInsCilindro:
        Cilindro(c);
        break;
    default:
        break;
    }
    if (r.builderMode == 1) {
        // Room for a start and an end thickness per element.
        int32_t elements = 1;
        if (type == kTipoPolilinea) std::memcpy(&elements, o.fissa + kOffPolilineaNumElementi, 4);
        const int32_t needed = 16 * std::max(1, elements);
        if (o.dimReali < needed) {
            void* block = o.reali;
            Reallocate(block, needed);
            o.reali = static_cast<double*>(block);
            o.dimReali = needed;
        }
    }
}
