// The two bars under the drawing. The number input bar (template 268): while a command waits for
// a point or a value, the user types coordinates, lengths, angles or scale factors into it in the
// reference system shown by its two letters (general, relative or incremental; orthogonal or
// polar). The bar shares the input record of the view's active job: it converts the typed texts
// into metres, radians or plain numbers, hands them to the engine (InputNumeric) and tells the
// view's top job to go on. The output bar (template 287) shows the tail of the program's output.
#pragma once

#include <cstdint>

#include <QPointer>

#include "platform/ui/wnd.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct RecordInput;

inline constexpr int kOutputEditId = 1670;

// Controls of the number input bar.
inline constexpr int kNumFormLetter = 1478;
inline constexpr int kNumSystemLetter = 1479;
inline constexpr int kNumLabel = 1601;
inline constexpr int kNumInput1 = 1600;
inline constexpr int kNumInput2 = 1603;
inline constexpr int kNumInput3 = 1604;
inline constexpr int kNumShown1 = 1605;
inline constexpr int kNumShown2 = 1607;
inline constexpr int kNumShown3 = 1608;
inline constexpr int kNumOk = 1610;
inline constexpr int kNumThickness = 1611;
// Commands of the bar's keys: Esc, Enter, Tab and Shift+Tab.
inline constexpr UINT kCmdNumEsc = 33059;
inline constexpr UINT kCmdNumEnter = 33050;
inline constexpr UINT kCmdNumTab = 33067;
inline constexpr UINT kCmdNumBackTab = 33066;

class CInputNumDlg : public CWnd {
  public:
    explicit CInputNumDlg(QWidget* parent = nullptr);

    // Attaches the bar to the record of the view's active job, or detaches it (nullptr). A
    // record whose numericInput is not 33 leaves the bar idle. The owner is the drawing whose job
    // the record belongs to: Esc typed in the bar goes to it.
    void SetEventRecord(RecordInput* record, QWidget* owner = nullptr);
    RecordInput* EventRecord() const { return m_pRecord; }
    // Measures and places the controls again (the units may have changed).
    void RecalcLayout();
    // Gives the keyboard focus to the current field and selects its text.
    void FocusCurrentField();
    int CurrentField() const { return m_nCurrentField; }
    // Reads the fields, writes them into the record and hands them to the engine; true when the
    // engine accepted them. Refused values leave the record as it was.
    bool Commit();

    // The window that answers the bar's notifications (the main window unless set).
    void SetNotifyTarget(CMessageWnd* target) { m_pTarget = target; }

    // Reference system shown: 0 general, 1 relative, 2 incremental; form 0 orthogonal, 1 polar;
    // scalar values; kept across commands.
    int System() const { return m_nSystem; }
    int Form() const { return m_nForm; }
    bool Scalar() const { return m_bScalar != 0; }
    bool Locked() const { return m_bLocked != 0; }
    const double* TypedValues() const { return m_typed; }

    // Runs the reference-system dialog, as a right click on a letter does.
    void OnCoordSystem();
    // The bar's own keys (Enter, Tab, Shift+Tab, Esc) while a record that takes numbers is
    // attached; true when the key was the bar's. The view offers its keys here first.
    bool TranslateKey(const QKeyEvent* key);
    // As wide as its controls with fields that hold the unit's values, and one row of fields high,
    // whatever the bars beside it.
    QSize sizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateControls();
    void PlaceControls();
    QString FormatLabel(int form, int mode, int system) const;
    bool ParseField(int id, double& value, int kind);
    bool ReadNumber(const QString& text, int kind, double& number) const;
    // The name the label gives the field ("X (mm)"), for the messages about it.
    QString FieldName(int id) const;
    bool ReadFields();
    void ShowValues(const int (&ids)[3], const double (&values)[3]);
    void Advance();
    void OnOK();
    void OnThickness();
    void NextField(bool back);
    int EffectiveMode() const;
    int ModeCode(bool withScalar) const;
    void TakeProposed(int code);
    bool Active() const;
    CMessageWnd* Target() const;
    QLineEdit* Edit(int id) const;
    int RowHeight() const;

    RecordInput* m_pRecord = nullptr;
    QPointer<QWidget> m_pOwner;
    uint8_t* m_pGrc = nullptr;
    CMessageWnd* m_pTarget = nullptr;
    int m_nSystem = 0;
    int m_nForm = 0;
    int m_bScalar = 0;
    int m_bLocked = 0;
    double m_typed[3] = {0, 0, 0};
    double m_current[3] = {0, 0, 0};
    int m_nCurrentField = kNumInput1;
    int m_nFullWidth = 0; // the bar's width with fields that hold the unit's values
    int m_bPendingRedisplay = 1;
    int m_bPassingEsc = 0; // an Esc typed in the bar is on its way to the drawing

    QLabel* m_pSystemLetter;
    QLabel* m_pFormLetter;
    QLabel* m_pLabel;
    QLineEdit* m_pInputs[3];
    QLineEdit* m_pShown[3];
    QPushButton* m_pOk;
    QPushButton* m_pThickness;
};

class COutputNumDlg : public CWnd {
  public:
    explicit COutputNumDlg(QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return m_pEdit; }
    // The size of its dialog template, 187 x 36 dialog units of the bar's font.
    QSize sizeHint() const override;

  private:
    QPlainTextEdit* m_pEdit;
};
