/*
 * Describes the mask dialogs as constant tables and hands them to the dialog registry. Each item
 * table gives the style, id, place, class and text of a dialog's controls, and kTemplates ties it
 * to a template number, a size and a caption. Some buttons of one table share a place, such as
 * 1004, 1006 and 1010 of the record form, so they are alternatives and not meant to be seen
 * together.
 */
#include "analysis/app/mask_dialog_templates.h"

#include <iterator>

#include "platform/ui/dialog.h"

namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// Lacks WS_VISIBLE, so the control exists and can be measured but stays unseen until something
// shows it.
constexpr uint32_t kHidden = WS_CHILD;
// WS_GROUP on a push button also closes a radio group standing before it in the table, so the
// arrow keys do not run on from the radios into the buttons.
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP;
// The button that Enter presses by default; a table should hold no more than one.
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

// Ids are unique only within one dialog: 1007 is the cancel button here but the "Avanti" button in
// the record form and the grid editor. The bar is created by its class name, with 0 in place of a
// predefined class.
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

// Only draws a frame; what lies inside is a matter of coordinates. In kSeries it spans 7 to 87
// across and 4 to 46 down, which encloses both radio buttons.
constexpr uint32_t kGroupBox = kChild | BS_GROUPBOX | WS_GROUP;
// WS_GROUP opens a new set of radio buttons, in which checking one clears the others. The set runs
// in table order up to the next item with WS_GROUP.
constexpr uint32_t kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// Joins the set opened before it, so it must follow its kFirstRadio directly or after other kRadio
// items.
constexpr uint32_t kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr uint32_t kEdit = kChild | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP;
// Without SS_NOPREFIX the "&" marks an access key. By the Win32 dialog rules that key on a label
// moves the focus to the next control, so a label has to stand just before its edit field.
constexpr uint32_t kText = kChild | SS_LEFT | WS_GROUP;

// Rows inserted into a grid: how many, and before which row.
constexpr DialogItemTemplate kAddRows[] = {
    {kText, -1, 7, 9, 90, 8, kClassStatic, nullptr, "&Numero di righe:"},
    {kEdit, 1013, 100, 7, 40, 12, kClassEdit, nullptr, nullptr},
    {kText, -1, 7, 25, 90, 8, kClassStatic, nullptr, "&Prima riga:"},
    {kEdit, 1014, 100, 23, 40, 12, kClassEdit, nullptr, nullptr},
    {kDefButton, 1, 20, 44, 50, 14, kClassButton, nullptr, "OK"},
    {kButton, 2, 80, 44, 50, 14, kClassButton, nullptr, "Annulla"},
};

// A series along the rows or the columns of a grid's selection with one increment.
constexpr DialogItemTemplate kSeries[] = {
    {kGroupBox, -1, 7, 4, 80, 42, kClassButton, nullptr, "Serie in"},
    {kFirstRadio, 1564, 14, 16, 66, 10, kClassButton, nullptr, "&Righe"},
    {kRadio, 1565, 14, 28, 66, 10, kClassButton, nullptr, "&Colonne"},
    {kText, -1, 7, 54, 80, 8, kClassStatic, nullptr, "&Valore di incremento:"},
    {kEdit, 1566, 90, 52, 60, 12, kClassEdit, nullptr, nullptr},
    {kDefButton, 1, 100, 6, 50, 14, kClassButton, nullptr, "OK"},
    {kButton, 2, 100, 24, 50, 14, kClassButton, nullptr, "Annulla"},
};

// An interleaved series: its own grid (made at run time) holds one increment per column.
constexpr DialogItemTemplate kInterleavedSeries[] = {
    {kText, 1018, 7, 60, 60, 8, kClassStatic, nullptr, "&Incremento riga:"},
    {kEdit, 1017, 70, 58, 40, 12, kClassEdit, nullptr, nullptr},
    {kDefButton, 1, 40, 78, 50, 14, kClassButton, nullptr, "OK"},
    {kButton, 2, 100, 78, 50, 14, kClassButton, nullptr, "Annulla"},
};

// Template numbers must stay unique, as they tell the layouts apart. std::size keeps each count in
// step when items are added or removed. The caption of 20016 is a printf pattern: 42 gives
// "Progressione 42%".
constexpr DialogTemplate kTemplates[] = {
    {20007, DS_SETFONT, 150, 66, "Inserisce righe di dati", 8, "MS Sans Serif", kAddRows, std::size(kAddRows)},
    {20010, DS_SETFONT, 160, 72, "Serie", 8, "MS Sans Serif", kSeries, std::size(kSeries)},
    {20011, DS_SETFONT, 200, 100, "Serie intercalata", 8, "MS Sans Serif", kInterleavedSeries,
     std::size(kInterleavedSeries)},
    {20005, DS_SETFONT, 300, 200, "", 8, "MS Sans Serif", kGridEditor, std::size(kGridEditor)},
    {20012, DS_SETFONT, 220, 120, "", 8, "MS Sans Serif", kRecordForm, std::size(kRecordForm)},
    {20016, DS_SETFONT, 200, 64, "Progressione %d%%", 8, "MS Sans Serif", kProgress, std::size(kProgress)},
};

} // namespace

void RegisterMaskDialogTemplates() {
    // The initializer of a static local runs once, even with several threads, so every dialog may
    // call this before it is built without registering the tables twice. The returned true only
    // gives the static a value.
    static const bool registered = [] {
        RegisterDialogTemplates(kTemplates);
        return true;
    }();
    (void)registered;
}
