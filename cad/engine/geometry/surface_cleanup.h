// Clean-up of a surface mesh built by the insert command: coincident vertices merged, faces that
// lost their area removed, faces oriented consistently.
#pragma once

struct OggettoEspanso;

// Merges every vertex closer to an earlier one than 1e-8 times the mean absolute coordinate
// (distance as the sum of the absolute coordinate differences) into that earlier vertex and
// renumbers the faces; a face that then names the same vertex twice in a row keeps it once.
void SuperficieUnisciVertici(OggettoEspanso& superficie);
// Removes the faces with fewer than three nodes.
void ModificaSupVolDelFN(OggettoEspanso& superficie);
// Reverses faces so that two faces sharing an edge run along it in opposite directions.
void SuperficieOrientaFacce(OggettoEspanso& superficie);
