// Up-down (spin) buttons of dialog templates: a template control of the class "msctls_updown32"
// becomes a pair of arrow buttons that send their dialog WM_NOTIFY with an NMUPDOWN record
// (code UDN_DELTAPOS), delta -1 for the up arrow and +1 for the down arrow, as the dialogs'
// step rules expect. The buttons change no value themselves: the dialog does.
#pragma once

#include <cstdint>

#include "platform/ui/window_messages.h"

class CDialog;
class QWidget;

inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);

struct NMUPDOWN {
    int32_t idFrom; // the spin's control id
    UINT code;      // UDN_DELTAPOS
    int32_t iPos;
    int32_t iDelta; // -1 up, +1 down
};

inline constexpr const char* kSpinClassName = "msctls_updown32";

// Gives every up-down placeholder of the dialog its two arrow buttons. Call once the controls
// exist (OnInitDialog).
void AttachSpinButtons(CDialog& dialog);
// Presses an arrow of a spin as a click would (up: the upper arrow); false when the widget is
// no spin placeholder.
bool PressSpinArrow(QWidget* spin, bool up);
