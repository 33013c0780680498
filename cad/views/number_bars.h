// The two bars under the drawing: the number input bar (template 268) where a running command
// takes typed coordinates, and the output bar (template 287) whose edit control 1670 shows the
// tail of the program's output log. So far the input bar is an empty strip.
#pragma once

#include "platform/ui/wnd.h"

class QPlainTextEdit;

inline constexpr int kOutputEditId = 1670;

class CInputNumDlg : public CWnd {
  public:
    explicit CInputNumDlg(QWidget* parent = nullptr);
    // Attaches the bar to a command's event record; nullptr detaches it.
    void SetEventRecord(void* record) { m_pEventRecord = record; }
    void* EventRecord() const { return m_pEventRecord; }
    // Lays the bar out again (the units may have changed).
    void RecalcLayout() { updateGeometry(); }

  private:
    void* m_pEventRecord = nullptr;
};

class COutputNumDlg : public CWnd {
  public:
    explicit COutputNumDlg(QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return m_pEdit; }

  private:
    QPlainTextEdit* m_pEdit;
};
