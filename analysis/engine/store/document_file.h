// The project document (*.pxr, format 104): the document header, the saved part of the document
// block, the title, the print font, the units and every saved box packet, with the section
// components and the labelled action tables in their packed form.
//
// A file is always checked (CheckDOCFile) before it is loaded or saved over. A file that cannot be
// read whole (damaged, cut short, of an unknown format, with packets or elements that do not fit)
// is refused with a message and leaves the open project as it was: status 1. A save whose writing
// fails reports it with a message, leaves the project in memory as it was and unsaved: status 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/engine/store/file_header.h"
#include "analysis/engine/store/file_primitives.h"

struct RecordDOC;

// What the last CheckDOCFile found.
inline constexpr int32_t kDocRefused = 0;
inline constexpr int32_t kDocNewFile = 1;
inline constexpr int32_t kDocBinary = 2;
inline constexpr int32_t kDocFdsText = 3;

inline constexpr int32_t kDocumentFormat = 104;
inline constexpr int32_t kTextWriteFailed = 18516; // "[§V]\nErrore di scrittura: ..."

// The 504 bytes of the document block after the header (file offsets 24-527). Every field lies at
// its natural alignment, so the record needs no packing.
struct DocGlobalBlock {
    uint8_t reserved24[184]; // file 24-207: zero
    int32_t referenceSystem; // 208
    int32_t secondReference;
    int32_t domainType;
    int32_t referenceStandard;
    uint8_t reserved224[12];
    int32_t laws[4]; // 236: concrete, structural steel, reinforcing steel, tendons
    uint8_t reserved252[4];
    int32_t shearOption; // 256
    int32_t domainPrecision;
    int32_t fireCurve;
    int32_t printLanguage;
    int32_t shearKind; // 272
    int32_t zero276[3];
    double meshSize[2];        // 288
    double exposureTime;       // 304
    double boundaryThermal[9]; // 312
    double concreteFactor;     // 384
    double cubeCylinderFactor; // 392
    double shearParameters[2]; // 400
    uint8_t reserved416[32];
    int32_t resultOptions[4]; // 448
    uint8_t reserved464[16];
    int32_t materialModes[11]; // 480
    uint8_t reserved524[4];
};
static_assert(sizeof(DocGlobalBlock) == 504);
static_assert(offsetof(DocGlobalBlock, referenceSystem) == 208 - 24 &&
              offsetof(DocGlobalBlock, laws) == 236 - 24 && offsetof(DocGlobalBlock, shearKind) == 272 - 24 &&
              offsetof(DocGlobalBlock, meshSize) == 288 - 24 &&
              offsetof(DocGlobalBlock, boundaryThermal) == 312 - 24 &&
              offsetof(DocGlobalBlock, shearParameters) == 400 - 24 &&
              offsetof(DocGlobalBlock, resultOptions) == 448 - 24 &&
              offsetof(DocGlobalBlock, materialModes) == 480 - 24);

// Copies the saved fields of the document block into block (toBlock) or back into doc.
void ExchangeDOCBlock(RecordDOC& doc, DocGlobalBlock& block, bool toBlock);

// The kind the last check found.
int32_t DocFileKind();

// Starts an empty project / releases it.
void NewDOC();
void CloseDOC();
// Inspects an open file before a load (mode 1), a save over it (mode 2) or an FdS export into it
// (mode 3); mode 0 marks a new file. refused = 1 when the operation must not go on.
void CheckDOCFile(const EngineFile& file, const char* path, const int32_t& mode, int32_t& refused);
// Reads the checked file into a new project, which replaces the open one; status 0 when read. A
// document that cannot be read whole, or an FdS text whose reading logged an error, is refused
// with one box naming the file (and for a text the line and reason): the open project stays as it
// was, status 1.
void LoadDOC(const EngineFile& file, int32_t& status);
// The check of the values of a project just read (installed by the masks, which know each value's
// range): a damaged value is told when the project opens, not first at the analysis.
// sectionsWithoutThermal marks (bit s-1) the sections whose thermal tables the FdS text just opened
// has no block for; 0 for a document.
using OpenedProjectCheck = void (*)(uint32_t sectionsWithoutThermal);
void SetOpenedProjectCheck(OpenedProjectCheck check);
// Runs the installed check over the project as it is.
void RunOpenedProjectCheck(uint32_t sectionsWithoutThermal);
// Writes the project into the checked file; status 0 when written, 1 when the writing failed.
void SaveDOC(const EngineFile& file, int32_t& status);

// Format 104 after the header: true when read whole (the project then holds it), false when
// refused with a message (the project unchanged). An older format passes its converter, which
// turns the packets as read into packed packets of format 104 (false refuses the file).
bool ReadDOCBody(const EngineFile& file, bool (*convert)(int32_t format) = nullptr,
                 int32_t format = kDocumentFormat);
// Writes the header and format 104; the packets must be packed.
void WriteDOCBody(const EngineFile& file);
// Mode 1 ReadDOCBody, mode 2 WriteDOCBody; false only for a refused read.
bool AccessDOCBody(const EngineFile& file, const int32_t& mode);

// The law codes and the reference standard every binary load sets.
void SetDOCFixedOptions();

// The packed forms of the section components (1001-1010, 2001, 2002, 3001) and of the action
// tables (4004, 4011, 4012) in the document store. Unpacking checks every length against its
// packet: false (with the packets as they were from the first that did not fit on) when one does
// not fit.
void PackDOCPackets();
bool UnpackDOCPackets();
void PackSezGeoPackets();
void PackSezArmPackets();
void PackSezCavPackets();
void PackActionPackets();
bool UnpackSezGeoPackets();
bool UnpackSezArmPackets();
bool UnpackSezCavPackets();
bool UnpackActionPackets();

// The previous file of a document that is saved over is kept under its name with ".Backup"
// appended (an older backup is replaced). Paths are UTF-8.
inline constexpr const char* kBackupSuffix = ".Backup";
// Keep: gives the file the backup's name as a second name (a whole copy where the folder has no
// links), leaving the file itself untouched; true when the backup was made (false when there was
// no file or neither could be made).
bool KeepDocumentBackup(const char* path);
// Removes what saves of the document at path that were ended half-way left beside it: their new
// files and backup copies (hidden, staged names) that no running save holds. The document and its
// backup stay.
void RemoveDocumentSaveLeftovers(const char* path);
