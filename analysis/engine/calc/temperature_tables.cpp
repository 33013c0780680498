#include "analysis/engine/calc/temperature_tables.h"

#include <cstring>

#include "analysis/engine/store/component_records.h"

namespace {

inline double At(const void* table, int index) {
    double value;
    std::memcpy(&value, static_cast<const uint8_t*>(table) + 8 * index, sizeof value);
    return value;
}

// The thermal tables of a section: conductivity, specific heat, density.
enum ThermalTable { kConductivity = 0, kSpecificHeat = 1, kDensity = 2 };

double ThermalLookup(const SezGeoRecord& record, ThermalTable which, double t) {
    return InterpolaTabella(record.tables[which], t);
}

} // namespace

void Interpola13(const void* temperatures, const void* values, const double& t, double& result) {
    if (t >= At(temperatures, 12)) {
        result = At(values, 12);
        return;
    }
    // The highest segment whose lower end lies at or below t, searched from the top down.
    for (int i = 12; i >= 1; --i) {
        const double lower = At(temperatures, i - 1);
        if (t >= lower) {
            double d = At(temperatures, i) - lower;
            if (d <= 0) d = 1;
            const double v0 = At(values, i - 1);
            result = v0 + (t - lower) * (At(values, i) - v0) / d;
            return;
        }
    }
    result = At(values, 0);
}

double InterpolaTabella(const TemperatureTable& table, double t) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
    double result = 0;
    Interpola13(bytes, bytes + offsetof(TemperatureTable, value), t, result);
    return result;
}

void InterpolaConducibilita(const SezGeoRecord& record, const double& t, double& result) {
    result = ThermalLookup(record, kConductivity, t);
}
void InterpolaCaloreSpecifico(const SezGeoRecord& record, const double& t, double& result) {
    result = ThermalLookup(record, kSpecificHeat, t);
}
void InterpolaDensita(const SezGeoRecord& record, const double& t, double& result) {
    result = ThermalLookup(record, kDensity, t);
}
