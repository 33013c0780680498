// The checks of the material tables versus temperature: the thermal tables and per-section thermal
// values of the geometric sections, and the static tables of every component. Every test is
// written as the condition a good value meets, so a value that is not a number fails it.
#pragma once

#include <cstdint>

struct ErrorList;

// The messages of one thermal mask (10171-10180 tables, 10070-10073 per-section values) for
// section 1-10; nothing for an absent section. Another mask id is fatal.
void ControlPTMat(ErrorList& list, const int32_t& section, const int32_t& maskId);
// The messages of static mask 10191-10203, or of all thirteen in order when maskId is 0; nothing
// for an absent component or a section of a kind without static tables. Another id is fatal.
void ControlPSMat(ErrorList& list, const int32_t& maskId);
