// The results sections of the report: the static results (verification actions and resistance
// domains) and the shear verification, each written only while its analysis is current.
#pragma once

#include <cstdint>

// The thermal results: the exposure, then the temperatures of the mesh elements, the bars and the
// tendons; all = 1 writes every table whatever the print selection says.
void ReportTemperature(int32_t all);
void ReportTempMesh();
void ReportTempArmature();
void ReportTempCavi();
// The static results; all = 1 writes every part whatever the print selection says.
void ReportDomini(int32_t all);
// The verification actions as entered, after the reference moments of the N-M domains.
void ReportVerificaAzioni();
// The reference axial action (packet 4010) and the resisting moments of the N-M domain there, about
// the moment origin; both moments 0, with an error box, when the domain does not reach it.
void ValoriNRif(double& n, double& mNeg, double& mPos);
// The shear verification; all as above.
void ReportTaglio(int32_t all);
