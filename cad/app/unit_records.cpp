/*
 * Keeps one shared unit record, built on the first call.
 */
#include "cad/app/unit_records.h"

CurrentUnits& ApplicationUnits() {
    static CurrentUnits units{};
    return units;
}
