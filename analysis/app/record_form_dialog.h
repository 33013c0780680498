// The record form: one record of an engine mask (MaskDescriptor with one row) shown as a form laid
// out at run time, one line per column (label, edit field and unit text, or a check box, or a
// radio button), a help line for the focused field and a row of buttons chosen by flags. Every
// edited value is converted into the stored unit, written into the descriptor's value buffer and
// checked by the engine at once (InputControlField); the whole record is checked (InputControl)
// before the form closes with OK, back, next, finish or update.
//
// The engine reaches it through DOCDlgInput (descriptor, flags, result), the shell call-back.
// Flags: 0x01 clear selects the wizard row ("< &Indietro", "&Avanti >", "&Fine", "Annulla",
// enabled by 0x04, 0x08, 0x10); 0x20 the print row ("OK", "Annulla", "Stampante..."); 0x40 the
// print row with "AGGIORNA"; else the plain row ("OK", "Annulla"). result is the MaskButton that
// closed the form: 1 OK, 2 cancel, 3 back, 4 next, 5 finish, 7 update.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/app/mask_column_unit.h"
#include "analysis/app/mask_dialog_flags.h"
#include "analysis/engine/masks/mask_descriptor.h"
#include "platform/ui/dialog.h"

class QLabel;
class QLineEdit;
class QAbstractButton;

class CDOCDlgInputDlg : public CDialog {
  public:
    CDOCDlgInputDlg(MaskDescriptor& descriptor, int32_t flags, QWidget* owner);
    ~CDOCDlgInputDlg() override;

    // The controls of column i (0-19): edit 2000+i, check box 2020+i, radio 2040+i, label 2060+i,
    // unit text 2080+i; nullptr when the column has none.
    QWidget* FieldControl(int id) const { return GetDlgItem(id); }
    // Ctrl with an arrow key in a field: Left and Up go to the previous control, Right and Down
    // to the next.
    void CtrlKey(int key);

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;
    // Esc does nothing, as on the tables; the window's close button is "Annulla": the form closes
    // and nothing typed into it is taken.
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FetchUnits();
    void LayoutFields();
    void DestroyFields();
    void ShowValues();
    void ShowValue(int column);
    std::u16string ValueText(int column) const;
    bool IsNumberColumn(int column) const;
    // Whether a control id is one of the fields (edit, check box or radio of a column).
    static bool IsFieldId(int id);
    // Whether a field that takes the focus by tabbing follows the control.
    bool FieldAfter(QWidget* control) const;
    // Whether two control ids are radios of one group.
    bool SameRadioGroup(int first, int second) const;
    // The width of a field that shows text whole in font.
    int FieldWidthFor(const QString& text, const QFont& font) const;
    // Stores the edit's text of column i; false when it was refused (the focus then stays).
    bool ExchangeField(int column);
    // Runs the engine's check of column i; true when the value was accepted.
    bool CheckField(int column);
    void ButtonClicked(int column);
    void ShowHelp(int column);
    bool ExchangeDirtyFields();
    // The record check, then the end with result; stays open on errors.
    void CloseChecked(int result);
    void Rebuild();
    void FocusControl(int id);
    // Whether widget is one of the form's controls (a field or a button).
    bool IsFormControl(const QWidget* widget) const;

    MaskDescriptor& m_descriptor;
    int32_t m_nFlags;
    pxr::shell::MaskColumnUnit m_units[kMaskSlots];
    int m_nAverageCharWidth = 0;
    int m_nFocusId = 0;
    int m_nStartId = 0;
    uint32_t m_nDirty = 0;
    uint32_t m_nRefused = 0; // fields showing a text refused, unchanged since
    bool m_bBusy = false;
    bool m_bRelayoutPending = false;
    int m_nContentWidth = 0;
    int m_nLabelWidth = 0;
};
