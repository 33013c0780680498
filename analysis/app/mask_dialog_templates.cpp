#include "analysis/app/mask_dialog_templates.h"

#include <iterator>

#include "platform/ui/dialog.h"

namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kHidden = WS_CHILD;
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr uint32_t kDefButton = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;

// The record form: hidden samples give the sizes and gaps of the fields made at run time.
constexpr DialogItemTemplate kRecordForm[] = {
    {kHidden | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 1000, 100, 10, 50, 12, kClassEdit, nullptr, nullptr},
    {kHidden | BS_AUTOCHECKBOX | WS_TABSTOP, 1001, 12, 30, 100, 10, kClassButton, nullptr, "Check"},
    {kHidden | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1002, 12, 44, 100, 10, kClassButton, nullptr, "Radio"},
    {kHidden | BS_AUTORADIOBUTTON, 1003, 12, 56, 100, 10, kClassButton, nullptr, "Radio"},
    {kHidden | SS_RIGHT, 1018, 12, 12, 80, 8, kClassStatic, nullptr, "Static"},
    {kChild | SS_LEFT | SS_NOPREFIX, 1019, 7, 7, 200, 8, kClassStatic, nullptr, ""},
    {kChild | SS_LEFT | SS_SUNKEN | SS_NOPREFIX, 1020, 7, 70, 200, 20, kClassStatic, nullptr, "Messaggio"},
    {kDefButton, 1004, 20, 100, 50, 14, kClassButton, nullptr, "OK"},
    {kButton, 1005, 80, 100, 50, 14, kClassButton, nullptr, "Annulla"},
    {kButton, 1006, 20, 100, 50, 14, kClassButton, nullptr, "< &Indietro"},
    {kButton, 1007, 80, 100, 50, 14, kClassButton, nullptr, "&Avanti >"},
    {kButton, 1008, 140, 100, 50, 14, kClassButton, nullptr, "&Fine"},
    {kButton, 1009, 200, 100, 50, 14, kClassButton, nullptr, "Annulla"},
    {kButton, 1010, 20, 100, 50, 14, kClassButton, nullptr, "OK"},
    {kButton, 1011, 80, 100, 50, 14, kClassButton, nullptr, "Annulla"},
    {kButton, 1012, 140, 100, 50, 14, kClassButton, nullptr, "Stampante..."},
};

constexpr DialogItemTemplate kProgress[] = {
    {kButton, 1007, 75, 44, 50, 14, kClassButton, nullptr, "Annulla"},
    {kChild | WS_BORDER, 1008, 7, 7, 186, 12, 0, "msctls_progress32", ""},
    {kChild | SS_LEFT | SS_NOPREFIX, 1010, 7, 26, 186, 10, kClassStatic, nullptr, ""},
};

// The grid editor: the grid itself (child 101) is made at run time; the buttons are placed on
// the bottom row as the window is sized.
constexpr DialogItemTemplate kGridEditor[] = {
    {kDefButton, 1, 10, 180, 50, 14, kClassButton, nullptr, "OK"},
    {kButton, 1005, 70, 180, 50, 14, kClassButton, nullptr, "Annulla"},
    {kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1422, 4, 182, 14, 10, kClassButton, nullptr, "\xe2\x86\x93"},
    {kChild | BS_AUTORADIOBUTTON, 1423, 20, 182, 14, 10, kClassButton, nullptr, "\xe2\x86\x92"},
    {kButton, 1006, 10, 180, 50, 14, kClassButton, nullptr, "< &Indietro"},
    {kButton, 1007, 70, 180, 50, 14, kClassButton, nullptr, "&Avanti >"},
    {kButton, 1008, 130, 180, 50, 14, kClassButton, nullptr, "&Fine"},
    {kButton, 1009, 190, 180, 50, 14, kClassButton, nullptr, "Annulla"},
    {kButton, 1013, 130, 180, 50, 14, kClassButton, nullptr, "Aggiorna"},
};

constexpr DialogTemplate kTemplates[] = {
    {20005, DS_SETFONT, 300, 200, "", 8, "MS Sans Serif", kGridEditor, std::size(kGridEditor)},
    {20012, DS_SETFONT, 220, 120, "", 8, "MS Sans Serif", kRecordForm, std::size(kRecordForm)},
    {20016, DS_SETFONT, 200, 64, "Progressione %d%%", 8, "MS Sans Serif", kProgress, std::size(kProgress)},
};

} // namespace

void RegisterMaskDialogTemplates() {
    static const bool registered = [] {
        RegisterDialogTemplates(kTemplates);
        return true;
    }();
    (void)registered;
}
