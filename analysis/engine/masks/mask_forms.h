// Helpers shared by the drivers of the small option masks: one column of a descriptor written from
// a row of a table, the value buffer made and filled, the dialog shown with its result checked, and
// the int32 cells of a group of choices.
#pragma once

#include <cstdint>

#include "analysis/engine/masks/mask_checks.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/store/error_list.h"

// Writes column (1-based) of the descriptor.
void SetMaskColumn(MaskDescriptor& descriptor, int32_t column, const MaskColumn& values);

// Allocates the value buffer (rows × row size) and fills it by exchange direction 1; false when the
// memory was refused (nothing to show then).
bool FillMaskValues(MaskDescriptor& descriptor, MaskExchangeRoutine exchange);

// Shows the mask (ShowMaskDialog) and returns the button; a button above allowedLast (or below 1)
// is fatal with routine's name and gives 0.
int32_t ShowMaskChecked(MaskDescriptor& descriptor, int32_t flags, const char* routine,
                        int32_t allowedLast = kMaskButtonCancel);

// Shows a mask built twice, a backup of the values on entry and the copy shown: after OK the shown
// values are stored, after Annulla the backup ones, since the record check may already have
// stored the shown values while the mask was open. 1 after OK, else 0.
int32_t RunMaskWithBackup(void (*build)(MaskDescriptor&), MaskExchangeRoutine exchange, const char* routine);
// The same for two descriptors already built alike; their value buffers are made here and freed.
int32_t RunBuiltMaskWithBackup(MaskDescriptor& backup, MaskDescriptor& shown, MaskExchangeRoutine exchange,
                               const char* routine);

// The int32 value of column (1-based) of the first record; 0 when the cell is missing.
int32_t MaskInt(const MaskDescriptor& descriptor, int32_t column);
void SetMaskInt(MaskDescriptor& descriptor, int32_t column, int32_t value);
double MaskReal(const MaskDescriptor& descriptor, int32_t column);
void SetMaskReal(MaskDescriptor& descriptor, int32_t column, double value);

// One error line that names what it refuses: the text of prefix (a row, a face) with its integer
// placeholder filled by prefixValue, a blank, then the text of message with its placeholder
// filled by value; a text without a placeholder takes its value unchanged.
void ErrorListAddNamed(ErrorList& list, int32_t prefix, int32_t prefixValue, int32_t message,
                       int32_t value = 0);

// One error (or warning, by kind) of one field of a form, named by the symbol its label begins
// with ("Rck" of "Rck = [§V] ...", or the whole label when it has no "="), then ":" and the text of
// message: where one message can refuse several fields, each line tells which to mend.
void ErrorListAddField(ErrorList& list, int32_t label, int32_t message, int32_t kind = kEntryError);

// The heading lines of a block of checks: the blank line and the block's title (none when title is
// 0), added at once and withdrawn when the list ends the block with nothing after them.
class ErrorHeadings {
  public:
    ErrorHeadings(ErrorList& list, int32_t title);
    ~ErrorHeadings();
    ErrorHeadings(const ErrorHeadings&) = delete;
    ErrorHeadings& operator=(const ErrorHeadings&) = delete;

  private:
    ErrorList& list_;
    int32_t before_;
    int32_t after_;
};
