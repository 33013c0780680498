// The progress window of long calculations (mesh, thermal analysis, resistance domains), which
// run on the user-interface thread and report through the engine entry DOCProgress.
//
// Entry point for the shell: DOCProgress, called by the calculations; the shell only tells it
// which window owns the progress window (SetProgressOwner, normally the main window).
//
// While the window is up, each update lets the progress window itself work (its "Annulla" is
// seen at the next update) and repaints the program, but holds back every other input and every
// posted window message and close request: they are delivered, in their order, once the window
// is closed, so that no command runs inside a calculation and frees the data it works on. Boxes
// opened meanwhile (an engine message, the question below) take their input. Closing the owner
// window asks to cancel the calculation first (RequestOwnerClose).
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

class QProgressBar;
class QObject;

class CDOCProgressDlg : public CDialog {
  public:
    // A window captioned caption; the "Annulla" button only when withCancel.
    CDOCProgressDlg(const QString& caption, bool withCancel, QWidget* owner);
    ~CDOCProgressDlg() override;

    // Sets the bar (percent), lets waiting messages of this window run, and returns the cancel
    // flag: 1 once "Annulla" was clicked, else 0.
    int32_t SetPosition(int32_t percent);
    void SetText(const QString& text);
    int32_t CancelFlag() const { return m_nCancel; }
    // The user closes the owner window while the calculation runs: a calculation that can be
    // cancelled asks first and, on Yes, is cancelled; the owner then closes once the calculation
    // has returned and this window is gone. One that cannot be cancelled just closes it then.
    void RequestOwnerClose();

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    // Esc and the window's close button do nothing: only the calculation closes the window.
    void OnCancel() override {}

  private:
    QString m_strCaption;
    bool m_bWithCancel;
    QProgressBar* m_pBar = nullptr;
    int32_t m_nCancel = 0;
    QObject* m_pGate = nullptr; // holds other input back while the window is up
    bool m_bCloseOwner = false;
    bool m_bAsking = false;
};

// The engine entry. text: NUL-terminated ANSI (Windows-1252). code 0 opens the window without
// "Annulla", 1 with it (caption = text); 2 sets the bar to position (percent), the text line to
// text and cancel to the cancel flag; 3 closes it; other codes do nothing. A code 0 or 1 while
// a window is open replaces it; 2 without a window answers cancel 0; 3 without one does nothing.
void DOCProgress(const char* text, int32_t& position, int32_t& code, int32_t& cancel);

namespace pxr::shell {

// The window that owns the progress window (nullptr: none).
void SetProgressOwner(QWidget* owner);
// The open progress window, or nullptr.
CDOCProgressDlg* ProgressWindow();

} // namespace pxr::shell
