// The program's colour dialog: its 16 custom colours persist in the profile section
// "CustomColor" (keys "Color0" .. "Color15", values "red,green,blue" in 0..255).
#pragma once

#include <QColorDialog>
#include <cstdint>

// A colour stored as 0x00BBGGRR and the same colour for the toolkit.
QColor ColorOfRef(uint32_t colorref);
uint32_t RefOfColor(const QColor& colour);

class CLVColorDialog : public QColorDialog {
  public:
    explicit CLVColorDialog(QWidget* parent = nullptr) : QColorDialog(parent) {}

    // The stored custom colour of index (0-15) as 0x00BBGGRR, else defaultColour. A stored value
    // that is not three numbers is read as far as it goes (missing parts are 0); each number
    // gives its low byte.
    static uint32_t LoadCustomColor(int32_t index, uint32_t defaultColour);
    // Puts the 16 colours (0x00BBGGRR) into the dialog's custom colours: the caller does so with
    // the results of LoadCustomColor before running the dialog.
    static void SetCustomColors(const uint32_t (&colours)[16]);

    // OK: closes the dialog and stores the 16 custom colours as they were left.
    void accept() override;
};
