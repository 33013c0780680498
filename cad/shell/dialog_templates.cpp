/*
 * Hands the CAD dialog template table to the dialog layer once per run, however often registration
 * is asked for.
 */
#include "cad/shell/dialog_templates.h"

#include <iterator>

#include "platform/ui/dialog.h"

namespace {

// The included table is expanded inside this namespace, so these shorthands must stand above the
// include for it to use them.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kGroupBox = kChild | BS_GROUPBOX | WS_GROUP;
constexpr uint32_t kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr uint32_t kCheck = kChild | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kEdit = kChild | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kText = kChild | SS_LEFT | WS_GROUP;
constexpr uint32_t kDropList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kDefButton = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr int32_t kNoId = -1;

#include "cad/shell/resources/dialogs.inc"

} // namespace

void RegisterCadDialogTemplates() {
    // A local static runs its initialiser on the first call only, even when threads race to it.
    static const bool registered = [] {
        RegisterDialogTemplates(kCadDialogs);
        return true;
    }();
    (void)registered;
}
