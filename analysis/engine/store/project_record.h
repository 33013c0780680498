// The analysis engine's global project record: the program block RecordGV, filled once at start,
// and the document block RecordDOC, reset for every document. The shell reaches a few values only
// through the value store (GetValueGV / PutValueGV / LoadStoreValueGV).
#pragma once

#include <cstdint>

#include "analysis/services/engine_callbacks.h"
#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/unit_record.h"

struct RecordGV {
    DOCWindow mainWindow;        // owner of the engine's boxes and dialogs (value code 1)
    const void* instance;        // source of the string resources
    int32_t sessionFile;         // engine file handle of the shell's session file (value code 13)
    int32_t shellSetting;        // 8 (value code -2)
    int32_t programVersion;      // 1600
    int32_t documentFormat;      // 104
    int32_t headerExtra;         // 100
    char programCode[5];         // "PXR"
    char programFolderName[260]; // "/" + the program folder's name
    char installRoot[260];       // the folder that holds the program folder
    char cadBase[260];           // base folder of the CAD program's exchange files
    // The records below are byte-exact (packed); they are kept aligned here so that their fields
    // can be used in place.
    alignas(8) PrintFontRecord printFont;  // value codes 12 / -12
    alignas(8) UnitRecordWide unitAngle;   // 1000
    alignas(8) UnitRecord unitLength;      // 1100
    alignas(8) UnitRecord unitTime;        // 1200
    alignas(8) UnitRecord unitMass;        // 1300
    alignas(8) UnitRecordWide unitForce;   // 1400
    alignas(8) UnitRecord unitTemperature; // 1500
    alignas(8)
        UnitRecord unitDerived[kDerivedUnitCount]; // 1001, 1101-1105, 1401, 1403, 1406, 1410, 1601, 1602
    char16_t banner[128];
    int32_t languageMode;   // 1 language files in use, -1 collection of report texts
    int32_t* languageTable; // the loaded language table (count, {id, length} pairs, texts)
    int32_t outputFile;     // engine file handle of the current command's output file
    int32_t printSelection[9];
    int32_t cadInstance; // number under which the CAD program knows this program
};

struct RecordDOC {
    char16_t documentName[128];
    int32_t analysisBits; // 1 mesh, 2 thermal, 4 domains, 8 shear (value code -4)
    int32_t savedFlag;    // 1 unchanged since created, loaded or saved (value code -3)
    alignas(4) FileHeader24 documentHeader;
    int32_t referenceSystem;       // 2
    int32_t secondReference;       // 0
    int32_t domainType;            // 4 N-Mx, 5 N-My, 6 and 7 N-Mx-My
    int32_t referenceStandard;     // 1
    int32_t concreteLaw;           // 104
    int32_t structuralSteelLaw;    // 203
    int32_t reinforcingSteelLaw;   // 403
    int32_t tendonLaw;             // 504
    int32_t shearOption;           // 1
    int32_t domainPrecision;       // 2
    int32_t fireCurve;             // 0 none chosen
    int32_t printLanguage;         // LanguageCode, 16571
    double concreteFactor;         // 1.0
    double cubeCylinderFactor;     // 0.83
    double evaporationTemperature; // 373.15 K
    double evaporationHeat;        // 2255000.0
    double radiationConstant;      // 5.67e-8 W/(m2 K4)
    int32_t textLanguageMode;      // 0 normal, 1 collecting report texts, 2 report in the print language
    double drawingFactor;          // 1.0
    // Further fields of the document block, kept by the masks and the document file.
    int32_t shearKind;
    double meshSize[2];
    double exposureTime;
    double boundaryThermal[9];
    double shearParameters[2];
    int32_t resultOptions[4]; // 1 hides the N-M, 2-D, 3-D domain results; bars drawn at a fixed size
    int32_t materialModes[11];
    // Not saved with the document: the mesh grid, recomputed by every mesh-size check (ControlMESHSize).
    int32_t meshColumns;
    int32_t meshRows;
    double meshX0;          // lower-left corner of the grid, metres
    double meshY0;
    double minimumDistance; // 2.01 times the element diagonal
    int32_t meshStepX;      // the element size and the origin in tenths of a millimetre
    int32_t meshStepY;
    int32_t meshOriginX;
    int32_t meshOriginY;
    double nominalFireTemperature; // nominal gas temperature of the last thermal time step, kelvin
    double fireTemperature;        // real gas temperature of the hot faces at that step, kelvin
    // Centroid of the base section in the input axes (metres), set by the static analysis; the
    // domain results are moved back to the input axes with it.
    double xBar;
    double yBar;
};

// The places of the display options in RecordDOC::resultOptions.
inline constexpr int32_t kHideDomainsNM = 0;
inline constexpr int32_t kHideDomains2D = 1;
inline constexpr int32_t kHideDomains3D = 2;
inline constexpr int32_t kBarsFixedSize = 3;

RecordGV& GV();
RecordDOC& DOC();

inline constexpr int32_t kLanguageItalian = 16571;
inline constexpr int32_t kLanguageGerman = 16575;

// Called once by the shell before any other engine routine.
void InitProgram(const void* instance);
// Resets the document block to its defaults (every new or loaded document).
void InitDOCData();
// 1: the shell starts without its start-up engine command.
void GetStartStatus(int32_t& status);
// Finds the program folder and the CAD base from the executable's folder.
void GetDirectoryInstall();

// The value store: a positive code stores buffer into the engine, a negative code fetches.
void LoadStoreValueGV(void* buffer, const int32_t& code);
void GetValueGV(void* buffer, const int32_t& code);       // fetch |code|
void PutValueGV(const void* buffer, const int32_t& code); // store |code|
