#include "cad/engine/database/view_record.h"

#include <algorithm>
#include <cstring>

namespace {

void PutReal(uint8_t* record, int32_t storedOffset, double v) {
    std::memcpy(record + kGRCStoredOffset + storedOffset, &v, sizeof v);
}

} // namespace

double ViewRecordReal(const uint8_t* record, int32_t storedOffset) {
    double v;
    std::memcpy(&v, record + kGRCStoredOffset + storedOffset, sizeof v);
    return v;
}

void SetDefaultGRC(uint8_t* record) {
    if (!record) return;
    PutReal(record, kGRCScale, 1.0);
}

void SetViewOriginScaleGRC(uint8_t* record, double x, double y, double scale) {
    if (!record) return;
    PutReal(record, kGRCOriginX, x);
    PutReal(record, kGRCOriginY, y);
    PutReal(record, kGRCScale, std::clamp(scale, kGRCMinScale, kGRCMaxScale));
}
