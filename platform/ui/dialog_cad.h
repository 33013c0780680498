// CCADDialog: the base of the CAD program's dialogs. Its values move one way only, through
// LoadData (data -> members, before they are shown) and StoreData (members -> data, after they
// were read from the controls). Enter (command IDOK) applies: the values are read and stored and
// the focus moves to the next control, the dialog stays open. The dialog's own "OK" button
// (101) reads and stores the values the same way and closes with IDOK; "Annulla" (1564) closes
// with IDCANCEL. A value that cannot be read keeps the dialog open either way.
#pragma once

#include "platform/ui/dialog.h"

inline constexpr int IDC_CAD_OK = 101;
inline constexpr int IDC_CAD_CANCEL = 1564;

class CCADDialog : public CDialog {
  public:
    explicit CCADDialog(int32_t templateId, QWidget* parent = nullptr) : CDialog(templateId, parent) {}

    // Makes the controls of another template inside this dialog, placed (x, y) pixels from its
    // own coordinates; the second argument is not used. Returns how many controls were made.
    int CreateChildControls(int32_t templateId, int unused, int x, int y);

    // 0 until OnInitDialog has run, then 1.
    int32_t m_bInitialized = 0;

  protected:
    virtual void StoreData() {}
    virtual void LoadData() {}

    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    // Enter: read the values, store them, move on to the next control.
    void OnOK() override;
};
