// CAboutDlg: the About box (dialog 100): the program's name and version, its maker, the credit
// line of the image libraries and the maker's web address.
#pragma once

#include "platform/ui/dialog.h"

inline constexpr int32_t kVersionMajor = 1;
inline constexpr int32_t kVersionMinor = 12;

class CAboutDlg : public CDialog {
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
};
