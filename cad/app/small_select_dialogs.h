// Small selection dialogs of the main window and the module windows: which toolbars are shown
// (and whether their buttons are large), which module window to bring forward, and which kinds
// of null objects of the current module to delete. Each takes its data from the caller and
// leaves the user's choice in its members on "OK".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/dialog.h"

class CMDIChildWnd;
class CMainFrame;

// "Barre degli strumenti" (260): bits 0-10 of the toolbar mask (one box per toolbar) and bit 0
// of the flag mask (large buttons). Every other bit of both masks is kept.
class CSelectToolbarDlg : public CDialog {
  public:
    CSelectToolbarDlg(uint32_t select, uint32_t flags, QWidget* parent = nullptr);
    uint32_t m_nTBUserSelect;
    uint32_t m_nTBUserFlag;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Runs the toolbar dialog over the main window on the two masks; TRUE with the user's choice in
// them after "OK". The main window's toolbar command takes it as its dialog.
BOOL RunSelectToolbarDlg(CMainFrame* frame, uint32_t& select, uint32_t& flag);

// "Seleziona Finestra" (210): the titles of the caller's module windows, in the order given; the
// window to preselect on entry, the chosen one on "OK" (also a double click). "OK" without a
// selection does nothing.
class CSelectWindow : public CDialog {
  public:
    CSelectWindow(std::vector<CMDIChildWnd*> frames, CMDIChildWnd* preselect, QWidget* parent = nullptr);
    CMDIChildWnd* m_pFrame;
    int32_t m_nSelected = -1;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    std::vector<CMDIChildWnd*> m_aFrames;
};

// "Cancella oggetti nulli del modulo corrente" (304): the null objects found, all of them and
// those with parameters; each box shows its own count and is enabled only when that count is
// above 0. Both boxes start clear.
class CCancellaNullDlg : public CDialog {
  public:
    CCancellaNullDlg(int32_t total, int32_t parametric, QWidget* parent = nullptr);
    int32_t m_bNonParametric = 0;
    int32_t m_bParametric = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    // Formats the box's own text ("... (%d trovati)") with the count; enabled when above 0.
    void SetCountText(int id, int32_t count);
    int32_t m_nTotal;
    int32_t m_nParametric;
};
