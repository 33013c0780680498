// Lookups in the 13-point property tables versus temperature. The tables lie packed inside the
// component records (often at offsets that are not multiples of 8), so the lookups take byte
// addresses and read each double bytewise.
#pragma once

#include <cstdint>

struct SezGeoRecord;
struct TemperatureTable;

// Piecewise-linear interpolation between the 13 (temperature, value) points, constant outside
// them: temperatures and values are the two halves of a table, t is in kelvin. This plain form is
// the reference any faster lookup must match bit for bit.
void Interpola13(const void* temperatures, const void* values, const double& t, double& result);
// The same on a whole table.
double InterpolaTabella(const TemperatureTable& table, double t);

// The thermal tables of a geometric section at temperature t (kelvin).
void InterpolaConducibilita(const SezGeoRecord& record, const double& t, double& result);
void InterpolaCaloreSpecifico(const SezGeoRecord& record, const double& t, double& result);
void InterpolaDensita(const SezGeoRecord& record, const double& t, double& result);
