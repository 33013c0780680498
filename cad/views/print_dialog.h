// CStampaCAD, the dialog "Stampa" of a print set-up: the print area (the view's window or a
// picked rectangle), the scale (fit or 1:N), the copies, the background colour and the print
// switches, with the page and printer set-ups. It edits the module's print settings in place and
// shows every change of area or scale at once in the view's print frame. Its result tells the
// print job what to do next: print, cancel, preview, pick the rectangle or move the sheet.
#pragma once

#include <cstdint>

#include "platform/ui/dialog_cad.h"

class CCADView;
struct RecordModulo;
struct PrintSettingsBlock;

// Results besides IDOK (print) and IDCANCEL.
inline constexpr int kPrintResultPreview = 3;
inline constexpr int kPrintResultSelect = 1557;
inline constexpr int kPrintResultSheet = 1567;

class CStampaCAD : public CCADDialog {
  public:
    explicit CStampaCAD(QWidget* parent = nullptr);
    ~CStampaCAD() override;

    CCADView* m_pView = nullptr;
    RecordModulo* m_pModule = nullptr;
    int32_t m_nCopies = 1;
    int32_t m_nCallerMode = 0;   // 0 from the menu, else a procedure's print block
    int32_t m_nPendingSetup = 0; // 1 printer set-up, 2 page set-up, 3 preview, once shown

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnCancel() override;
    void mousePressEvent(QMouseEvent* event) override;
    void done(int result) override;

  private:
    PrintSettingsBlock Settings() const;
    void Store(const PrintSettingsBlock& settings);
    // Erases the frame parts in the view, lets change alter the settings, recomputes the print
    // window and draws the parts again.
    template <typename Change>
    void Redraw(int32_t parts, Change change);
    void RefreshControls();
    void ShowSwitches();
    void OnSetup(int32_t which);
    void OnCopiesArrow(int delta);
    void UpdateSheetSize();

    int32_t m_nWindowRadio = 0;
    int32_t m_nScaleRadio = 0;
    double m_dFit = 1.0;
    double m_dFixed = 1.0;
};
