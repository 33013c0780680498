// The dialog of a plug-in import (template 290): the unit of the foreign file's values, or the
// scale that turns them into metres, and the import options the plug-in honours. Start values
// and the choice made come from and go to the profile section "DXFImport".
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/dialog.h"

class CDXFImportScaleDlg : public CDialog {
  public:
    // name: the plug-in's format name; a: nonzero when the unit is asked; b: the option bits the
    // plug-in honours.
    CDXFImportScaleDlg(const QString& name, int32_t a, int32_t b, QWidget* parent = nullptr);

    // The result after OK: metres per file unit and the chosen option bits (within b).
    double m_dScale = 1.0;
    int32_t m_nFlags = 0;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;

  private:
    void UpdateScaleEdit();

    QString m_strName;
    int32_t m_nA;
    int32_t m_nB;
    int32_t m_nUnit = 4; // "m"
};
