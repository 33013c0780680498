// The small dialogs of the grid editor's commands: rows to insert, a series with one increment,
// and an interleaved series with one increment per column and a row step.
#pragma once

#include <QFont>
#include <cstdint>
#include <vector>

#include "platform/ui/dialog.h"

class CDOCMaskInputDlg;
class CLVGridWnd;

// "Inserisce righe di dati": how many rows, inserted from which row (1-based).
class CDOCMaskAddrowDlg : public CDialog {
  public:
    explicit CDOCMaskAddrowDlg(QWidget* parent);

    int32_t m_nCount = 1;
    int32_t m_nFirstRow = 1;
    int32_t m_nRows = 0;    // the table's rows
    int32_t m_nMaximum = 0; // 0: none

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // A first row outside the table keeps the dialog open; the count is cut to what still fits.
    void OnOK() override;
};

// "Serie": along the rows (0) or down the columns (1) of the selection, with one increment.
class CMaskInputSerieDlg : public CDialog {
  public:
    explicit CMaskInputSerieDlg(QWidget* parent);

    int32_t m_nDirection = 0;
    double m_dIncrement = 1.0;
    bool m_bRowsPossible = true;
    bool m_bColumnsPossible = true;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Serie intercalata": every step-th row of the selection gets the first row's values plus k
// times the increment of its column, typed into the dialog's own one-row grid.
class CMaskInputSerieIntercalataDlg : public CDialog {
  public:
    CMaskInputSerieIntercalataDlg(CDOCMaskInputDlg* main, int32_t firstColumn, int32_t lastColumn,
                                  int32_t largestStep);
    ~CMaskInputSerieIntercalataDlg() override;

    CLVGridWnd* Grid() const { return m_pGrid; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int32_t m_nStep = 1;
    int32_t m_nLargestStep;
    int32_t m_nFirstColumn;
    int32_t m_nLastColumn;
    std::vector<double> m_increments;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    LRESULT Notify(int32_t code, LPARAM lParam);

    CDOCMaskInputDlg* m_pMain;
    CLVGridWnd* m_pGrid = nullptr;
    bool m_bRefusing = false; // a refused increment's box is open
    int32_t m_nExtraHeaderHeight = 0;
};
