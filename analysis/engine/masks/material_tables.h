// The default property tables versus temperature of a component's material: the thermal tables
// of a concrete or structural-steel section and the static tables of every component kind, at
// the temperatures of each default set (kelvin in the tables).
#pragma once

#include <cstdint>

struct SezGeoRecord;
struct SezArmRecord;
struct SezCavRecord;

// Conductivity, specific heat and density of a concrete section.
void DefaultConcreteThermalTables(SezGeoRecord& record);
// Conductivity, specific heat and density of a structural-steel section.
void DefaultSteelThermalTables(SezGeoRecord& record);

// Concrete aggregates of the static defaults.
inline constexpr int32_t kAggregatesSiliceous = 1;
inline constexpr int32_t kAggregatesCalcareous = 2;

// Thermal strain, strength factor and peak and ultimate strains of a concrete section; a
// high-strength concrete (highStrength 1) takes its own strength factors, its thermal strain still
// follows the aggregates. Proportional-limit and modulus factors are left as they are.
void DefaultConcreteStaticTables(SezGeoRecord& record, int32_t aggregates, int32_t highStrength);
// Thermal strain and strength, proportional-limit and modulus factors of a structural steel.
void DefaultSteelStaticTables(SezGeoRecord& record);
// The same for a rebar group: kind 1 hot rolled, 2 cold worked.
void DefaultRebarStaticTables(SezArmRecord& record, int32_t kind);
// The same for the tendons (kind 1 wires and strands, 2 bars) with their limiting and ultimate
// strains.
void DefaultTendonStaticTables(SezCavRecord& record, int32_t kind);

// Static tables of the component of static mask 10191-10203 (1-10 sections, 11-12 bar groups, 13
// tendons). Mode 0 asks only: mode becomes 1 when the component has defaults (a concrete or
// structural-steel section, a bar group, the tendons). Any other mode asks the user for the
// automatic-data settings and writes the defaults they select into the component's record, or
// says "Parametri non aggiornati" and changes nothing. Sections of material type 3-5 are fatal.
void InitPSMat(const int32_t& maskId, int32_t& mode);
// The conductivity, specific heat and density tables of the section of thermal mask 10171-10180,
// in the same way.
void InitPTMat(const int32_t& maskId);
