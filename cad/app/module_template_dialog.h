// CModelloModuloDlg: which parts of a module template to load into the module of a window
// (graphic settings, print settings, layers, styles; icon and description are shown but cannot
// be chosen). OK stays enabled while at least one part is chosen.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

inline constexpr int32_t kModuleTemplateDialog = 305;

class CModelloModuloDlg : public CDialog {
  public:
    explicit CModelloModuloDlg(QWidget* parent = nullptr);

    // The chosen parts as the engine's load mask (bits 2, 4, 8, 16, 32, 64).
    int32_t Mask() const { return m_nMask; }

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;

  private:
    void OnCheck();

    int32_t m_aBoxes[6] = {};
    int32_t m_nMask = 0;
};
