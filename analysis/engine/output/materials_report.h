// The materials sections of the data report: the thermal data of the section materials and the
// mechanical properties of every material, with their tables versus temperature and the initial
// strains.
#pragma once

void ReportPTMat();
void ReportPSMatSez();
void ReportPSMatArm();
void ReportPSMatCav();
