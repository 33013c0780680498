// Dialog templates: a dialog's caption, size and font and its controls, each with its window
// style, control id, position and size in dialog units and its class and text. A program keeps
// its templates in its resources and registers them at start-up; dialogs are built from them
// at run time. Dialog units scale with the template's font: x units are quarters of the font's
// average character width, y units eighths of its character height.
#pragma once

#include <QFont>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/window_messages.h"

// Window styles of controls and dialogs, as templates give them.
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t DS_SETFONT = 0x40;

inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_3STATE = 0x5;
inline constexpr uint32_t BS_AUTO3STATE = 0x6;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_TYPEMASK = 0xF;

inline constexpr uint32_t ES_CENTER = 0x1;
inline constexpr uint32_t ES_RIGHT = 0x2;
inline constexpr uint32_t ES_MULTILINE = 0x4;
inline constexpr uint32_t ES_PASSWORD = 0x20;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t ES_READONLY = 0x800;

inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
inline constexpr uint32_t SS_TYPEMASK = 0x1F;
inline constexpr uint32_t SS_NOPREFIX = 0x80;
inline constexpr uint32_t SS_SUNKEN = 0x1000;

inline constexpr uint32_t CBS_SIMPLE = 0x1;
inline constexpr uint32_t CBS_DROPDOWN = 0x2;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr uint32_t SBS_VERT = 0x1;

// Class atoms of the standard controls.
inline constexpr uint16_t kClassButton = 0x80;
inline constexpr uint16_t kClassEdit = 0x81;
inline constexpr uint16_t kClassStatic = 0x82;
inline constexpr uint16_t kClassListBox = 0x83;
inline constexpr uint16_t kClassScrollBar = 0x84;
inline constexpr uint16_t kClassComboBox = 0x85;

// One control of a template. A control of a standard class has its atom and no class name; a
// control of another class has atom 0 and the class name.
struct DialogItemTemplate {
    uint32_t style;
    int32_t id;
    int16_t x, y, cx, cy;
    uint16_t classAtom;
    const char* className; // UTF-8, or nullptr
    const char* text;      // UTF-8, or nullptr
};

struct DialogTemplate {
    int32_t id;
    uint32_t style; // DS_SETFONT: pointSize and faceName hold the dialog's font
    int16_t cx, cy;
    const char* caption; // UTF-8
    int16_t pointSize;
    const char* faceName; // UTF-8, or nullptr
    const DialogItemTemplate* items;
    int32_t itemCount;
};

// Adds a program's templates to those FindDialogTemplate finds (the table must outlive the
// program; a later table wins over an earlier one for the same id).
void RegisterDialogTemplates(const DialogTemplate* table, size_t count);
template <size_t N> void RegisterDialogTemplates(const DialogTemplate (&table)[N]) {
    RegisterDialogTemplates(table, N);
}
const DialogTemplate* FindDialogTemplate(int32_t id);
// The ids of every registered template, in ascending order.
std::vector<int32_t> RegisteredDialogTemplateIds();

// A control's text as it shows: "&&" as "&", a single "&" (which marks a key) dropped, unless
// the style is a static's SS_NOPREFIX.
QString DialogShownText(const QString& text, uint32_t style, uint16_t classAtom);

// The screen's resolution in dots per inch; 96 where the screen gives none.
int32_t ScreenDotsPerInch();

// A template opened for reading: its items one after the other, and the dialog base units of its
// font.
class CDlgTemplate {
  public:
    // Opens the registered template of that id; IsOpen() is false when there is none.
    explicit CDlgTemplate(int32_t templateId);
    explicit CDlgTemplate(const DialogTemplate* dialogTemplate);

    bool IsOpen() const { return m_pTemplate != nullptr; }
    // The template's font face, "System" when it names none.
    QString GetFaceName() const;
    // Measures the template's font on the screen: point size from the template (10 without
    // DS_SETFONT), height -(points x dpi + 36) / 72 pixels. Sets m_nCharWidth and m_nCharHeight,
    // and widens the x unit where a one-line text of the template would not fit its control.
    void MeasureFont();
    // The font of the template, as measured.
    QFont Font() const { return m_font; }

    // The number of items, and the item that the next NextItem call reads; nullptr at the end.
    int32_t ItemCount() const;
    const DialogItemTemplate* NextItem();

    // A rectangle of dialog units in pixels of this template's font.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    // The x unit in 1/64 pixel: a quarter of m_nCharWidth, or more where the template's texts
    // are wider in this font than the template's own font made them.
    int32_t UnitWidth64() const { return m_nUnitWidth64; }

    const DialogTemplate* m_pTemplate = nullptr;
    const DialogItemTemplate* m_pCurrentItem = nullptr;
    int32_t m_nItemIndex = 0;
    int32_t m_nCharWidth = 0;
    int32_t m_nCharHeight = 0;
    QString m_strClassName; // of the item NextItem read last
    QString m_strText;      // of the item NextItem read last

  private:
    // The widest ratio, over the template's one-line texts, of what a text needs in pixels to
    // what its control gets; at least 1.
    double TextFitRatio() const;

    QFont m_font;
    int32_t m_nUnitWidth64 = 0;
};
