// The mask wizard of the material tables versus temperature: a list of masks shown one after the
// other with back, next and finish, "AutoSetDati" on the grids of components that have default
// tables, and every mask as it was before when the user cancels.
#pragma once

#include <cstdint>
#include <vector>

struct MaskDescriptor;
struct SezComponentInfo;

struct MaskWizard {
    const char* name; // the routine's name for the fatal error of an unknown button
    void (*build)(MaskDescriptor&, const int32_t&, const SezComponentInfo*);
    void (*exchange)(MaskDescriptor&, const int32_t&);
    bool (*hasDefaults)(int32_t maskId);  // the mask's component has default tables
    void (*setDefaults)(int32_t maskId);  // writes them (or declines with a warning)
    bool fineOnlyWithDefaults;            // the last grid's next button says "Fine" only with defaults
};

// Runs the wizard over the masks; 1 when it ended with the data kept, 0 when cancelled.
int32_t RunMaskWizard(const MaskWizard& wizard, const std::vector<int32_t>& masks);
