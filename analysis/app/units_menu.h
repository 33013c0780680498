// The shell's side of the units of measure: the "Unità" menu and its commands, the factors and
// labels of the derived categories computed from the base units, the conversion of every mask
// column (factor, unit label, printf format), and the units files the user loads and saves.
// The unit records themselves live in the engine; they are fetched and stored whole through the
// value store (codes 1000-1602).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/engine/store/unit_record.h"
#include "platform/ui/menu.h"

namespace pxr::app {

// The unit categories the shell knows: the six base ones, the twelve derived ones the engine keeps
// and eight derived ones of the shell only (never passed to the engine). Each lookup gives 0 for
// any other code.
int32_t UnitMenuTextId(int32_t category);
int32_t UnitMenuCommandId(int32_t category);
int32_t UnitPrincipalSymbolId(int32_t category);
int32_t UnitCategoryNameId(int32_t category);
int32_t UnitCategoryTitleId(int32_t category);
// 0 for 0 and the six base codes, 1 for any other code.
int32_t IsDerivedUnitCategory(int32_t category);
// The category whose command id this is, 0 for none.
int32_t UnitCategoryOfCommand(uint32_t command);

// The engine's derived categories in visiting order, as DOCFillUnitsMenu found them.
const std::vector<int32_t>& DerivedUnitCategories();

// Appends a separator and one item per unit category to menu (the pop-up that starts with the
// load and save commands), a separator between the base and the derived ones, and fills
// DerivedUnitCategories.
void DOCFillUnitsMenu(CMenu menu);

// "%" + ("+" with the sign flag) + "." + decimals + "f" (number type 1), "e" (2) or "g" (other).
std::string DOCUnitFormat(int32_t signFlag, int32_t numberType, int32_t decimals);
// Newtons in one force unit: value x second real in the technical system (kind 11-13), else value.
double EffectiveForceFactor(const UnitRecordWide& force);
// Factor and label of a derived category computed from the base units now in the engine; any
// other category leaves both untouched.
void DOCDerivedUnit(int32_t category, double& factor, std::string& label);
// Factor, label (ANSI) and format of a mask column's unit code.
void DOCColumnUnit(int32_t code, double& factor, std::string& label, std::string& format);
// Factor, label and format of one category's record (a grid cell whose column chooses its unit
// per cell). A code the engine keeps no record for gives factor 1, no label and "%f".
void DOCCategoryUnit(int32_t code, double& factor, std::string& label, std::string& format);
// Recomputes every derived category whose record is defined from the base units (kind 2).
void DOCUpdateDerivedUnits();
// The units-file commands: 0 loads a units file chosen by the user, 1 saves one.
void DOCLoadSaveUnits(int32_t save);

// Makes the mask dialogs show and take their values in the user's units.
void InstallColumnUnits();

// The label and the ANSI texts of a unit record, and the label written back into one (cut to
// its field, length byte set).
std::string UnitSymbol(const uint8_t& symbolLength, const char16_t* symbol);
void SetUnitText(const std::string& text, uint8_t& length, char16_t* field, int32_t capacity);

} // namespace pxr::app
