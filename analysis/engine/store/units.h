// Units of measure: the eighteen unit records of RecordGV, their defaults, their visiting order,
// their packed form, the units block shared by documents and units files, and the units files.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/engine/store/file_primitives.h"
#include "analysis/engine/store/unit_record.h"

inline constexpr int32_t kUnitCategoryCount = 18;

int32_t IsBaseUnitCategory(const int32_t& code);
// Next code of the visiting order: 0 gives 1000, 1602 gives 0; an unknown code stays unchanged.
void GetNextUnitCategory(int32_t& code);
// The record of a category in RecordGV, or null outside the eighteen.
void GetUnitRecord(const int32_t& code, uint8_t*& record);
// Size of a category's record: 120, 112, or 0 outside the eighteen.
int32_t UnitRecordSize(int32_t code);

// Packs record (its category's layout) into packed (at least 120 bytes); size = packed bytes.
void PackUnitRecord(const uint8_t* record, uint8_t* packed, const int32_t& code, int32_t& size);
// Turns a packed record back into its layout, in place.
void UnpackUnitRecord(uint8_t* record, const int32_t& code);

// Reads a units block at the file's current position into the records. A block that does not
// fit the file or its records is refused with a message naming fileName and changes nothing;
// returns false then. keptFactorsOnly refuses so too a block with a record its dialog would not
// take (FindUnitRecordFault: a units file has nothing else to give; a document's unit is mended at
// its opening).
bool ReadUnitRecords(const EngineFile& file, const char* fileName, bool keptFactorsOnly = false);
void ReadUnitRecords(const EngineFile& file);
// Writes the units block at the file's current position.
void WriteUnitRecords(const EngineFile& file);

void LoadUnitsFile(const EngineFile& file, const char* fileName);
void SaveUnitsFile(const EngineFile& file, const char* fileName);
// Loads name (up to 40 characters) from the program folder when it exists.
void LoadAutoUnits(const char* name);
// The installed units file every new project starts from, in the program folder.
inline constexpr const char* kAutoUnitsFileName = "AutoLoad-PXR.UdM";

// The units a new project starts from: the built-in defaults, then the installed units file where
// there is one. The records of every category are copied into units (each at its category's size,
// in visiting order) and the print font into font; the program's own records are left as they were.
struct NewProjectUnits {
    uint8_t records[kUnitCategoryCount][sizeof(UnitRecordWide)];
    PrintFontRecord font;
};
void TakeNewProjectUnits(NewProjectUnits& units);
// The record of code in units (null outside the eighteen).
const uint8_t* NewProjectUnitRecord(const NewProjectUnits& units, int32_t code);

// The name of a category as the "Unità" menu or its derived list gives it ("Lunghezza", "Aree").
std::u16string UnitCategoryName(int32_t code);

// True for a scale factor the unit dialogs take: a kept real greater than zero.
bool IsUnitFactorKept(double factor);
// What the unit dialog of a category would not take in a record, the first found in this order.
enum class UnitRecordFault {
    None,
    Kind,       // no unit of the dialog (angles 1-3, lengths 1-5, forces 1-3 and 11-13 ...)
    Factor,     // a scale factor (or newtons of a kilogram-force) 0, negative or no number
    Value,      // a unit of a fixed kind with the factor or offset of another unit
    NumberType, // other than 1 fixed, 2 exponential, 3 general (angles keep theirs)
    Decimals,   // more than 8
};
// The fault of record, a record of code's layout.
UnitRecordFault FindUnitRecordFault(int32_t code, const uint8_t* record);
// The factor or offset the record's kind fixes (expected true); expected false for a user unit,
// whose factor is the record's own, and for a derived unit defined from the base units.
double FixedUnitValue(int32_t code, const uint8_t* record, bool& expected);
// True when the category's record in the program has no fault.
bool IsUnitRecordKept(int32_t code);
// The same for record, a record of code's layout.
bool IsUnitRecordKept(int32_t code, const uint8_t* record);
// Gives the program's record of a derived category of kind 2 the factor and symbol its base
// units define, as the unit dialogs do after a base unit is changed.
void DefineDerivedUnit(int32_t code);
// Leaves the unit code of a grid cell unchanged (no table here chooses a unit per cell).
void InputColumnUnit(void* descriptor, const int32_t& row, const int32_t& column, int32_t& unitCode);

// Default setters.
void InitUnitAngle(UnitRecordWide& record, const int32_t& symbolId, const int32_t& nameId);
void InitUnitLength(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId);
void InitUnitTime(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId);
void InitUnitMass(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId);
void InitUnitForce(UnitRecordWide& record, const int32_t& symbolId, const int32_t& nameId);
void InitUnitTemperature(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId);
void InitUnitDerived(UnitRecord& record, const int32_t& symbolId, const int32_t& nameId);
void InitPrintFont(PrintFontRecord& record);
// All eighteen defaults and the print font, as InitProgram sets them.
void InitUnitDefaults();

// Conversion between internal (SI) values and shown values in the category's unit. Temperatures
// (1500) are shifted by the record's value; force units of the technical system (kind 11-13) are
// value x second real newtons.
double UnitFactor(int32_t code);
double ToShownUnit(int32_t code, double internal);
double FromShownUnit(int32_t code, double shown);
