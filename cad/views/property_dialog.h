// The object property dialog of the Properties command ("Proprietà %s", template 190): the
// colour and one further style of the selected objects, their layer, the display-control
// attributes and the rows of their geometric values, each optionally bound to a module variable.
// Polylines and dimensions also step through their elements with the spin beside the rows.
//
// The dialog works in place on the property fields of the command's input record (the
// engine filled them before it opened, and reads them back when the dialog ends with "OK").
// A field the user leaves alone keeps exactly what the engine put there: a real whose text was
// not edited keeps all its digits, a layer box with nothing chosen keeps "several layers", a
// display attribute with neither button chosen keeps "the objects differ".
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/views/color_settings.h"
#include "platform/ui/dialog.h"

class CStatusBar;
class QLineEdit;
struct LegameRiga;
struct RecordInput;
struct RecordModulo;
struct RigaProprieta;
struct TabellaProprieta;

// Rows shown at once; further parameters scroll.
inline constexpr int32_t kRigheVisibili = 20;

// Reads the expanded record of the style with code of kind (20101..20106) from the module's
// table into record (the kind's expanded size); false when the module has no such table or the
// code is not a table entry's.
bool ReadModuleStyle(RecordModulo& module, int32_t kind, int32_t code, uint8_t* record);

// A direct array index as a binding keeps it: lower bound - index - 1000000001 (always below 1,
// so that it never reads as the code of an index variable).
int32_t CodificaIndiceDiretto(int32_t lower, int32_t index);
// The index a binding's link stands for: the value of the integer variable with that code when
// the link is above 0, else the direct index it encodes; kept within lower..upper.
int32_t IndiceDaLegame(const RecordModulo& module, int32_t link, int32_t lower, int32_t upper);

// "Controllo attributi" (302): the three display-control values as radio pairs "Non forzare
// il controllo" (0) / "Forza il controllo" (1). A pair with neither chosen reads -1 (the
// selected objects differ and the user left them so). Bit 0, 1, 2 of the enable mask enable
// the colour, line thickness and style zoom pairs.
class CControlloAttributi : public CDialog {
  public:
    explicit CControlloAttributi(QWidget* parent = nullptr);
    int32_t m_nColour = -1;
    int32_t m_nThickness = -1;
    int32_t m_nStyleZoom = -1;
    int32_t m_nEnableMask = 7;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Impostazione indici" (297): how the one or two indices of an array variable bound to a row
// are given, directly or through a scalar integer variable. The links are in and out in their
// binding form (CodificaIndiceDiretto, or a variable code).
class CInputPropArrayIndex : public CDialog {
  public:
    CInputPropArrayIndex(RecordModulo& module, int32_t variable, QWidget* parent = nullptr);
    int32_t m_nLink[2] = {0, 0};

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    void EnableIndex(int group);
    RecordModulo& m_module;
    int32_t m_nVariable;
    int32_t m_nDimensions = 0;
    int32_t m_nLower[2] = {0, 0};
    int32_t m_nUpper[2] = {0, 0};
    int32_t m_nByVariable[2] = {0, 0}; // radio: 0 direct, 1 through a variable
    QString m_strIndex[2];
};

class CInputPropertyDlg : public CDialog {
  public:
    CInputPropertyDlg(RecordModulo& module, RecordInput& record, QWidget* parent = nullptr);
    ~CInputPropertyDlg() override;

    // ---- what the dialog shows (for its opener and tests) ----
    // 0 the objects' own rows, 1..elementCount an element.
    int32_t ElementIndex() const { return m_nElement; }
    // The parameter shown in the first row (0-based).
    int32_t FirstVisible() const { return m_nFirst; }
    // Rows that exist and are shown now.
    int32_t RowsShown() const;
    bool Expanded() const { return m_bExpanded; }
    QString StatusText() const;
    // The value field of row i (0-based), nullptr when the row does not exist.
    QLineEdit* ValueField(int32_t row) const;
    // Steps the element spin as its arrows do: delta -1 the next element, +1 the previous one.
    void StepElement(int32_t delta);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Every way the dialog closes remembers where it stood.
    void done(int result) override;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    // Enter: exchange, then on to the next value field (the "OK" button after the last row).
    void OnOK() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TabellaProprieta& Current() const;
    int32_t ParameterCount() const;
    int32_t RowsWanted() const {
        return ParameterCount() < kRigheVisibili ? ParameterCount() : kRigheVisibili;
    }
    const RigaProprieta& Row(int32_t parameter) const;
    LegameRiga& Binding(int32_t parameter) const;
    static bool Bindable(const RigaProprieta& row);

    // Rows and layout.
    void BuildRows(int32_t rowsPresent, bool firstTime);
    void CreateRow(int32_t row);
    void SetRowVisible(int32_t row, bool visible);
    void PlaceWindow();
    void MoveControl(int id, int dy);
    void Grow(int id, int dy);
    void WriteNames();
    void FillVariableBoxes();
    void EnableControls();
    void UpdateScroll();
    void OnScroll(int action);

    // Values.
    void ExchangeRow(CDataExchange* pDX, int32_t row, int32_t parameter);
    QString DefaultText(const RigaProprieta& row, const LegameRiga& binding) const;
    bool CheckParameter(int32_t parameter);
    bool CheckAll();
    void ShowParameter(int32_t parameter);

    // Styles and attributes.
    void SetupOtherStyle();
    void ShowSwatch();
    void OnColourStyle();
    bool ChooseColour();
    void OnColourAttribute();
    void OnOtherStyle();
    bool EditOtherStyle();
    void OnStyleAttribute();
    void OnDisplayControl();
    void OnExpand();
    void OnArrayIndex(int32_t row);
    void OnVariableChanged(int32_t row);
    void OnFieldFocus(int id, bool gained);
    void OnTextRowClicked();
    void OnApply();
    void FocusFirstEditable();

    RecordModulo& m_module;
    RecordInput& m_record;
    CColorSample m_swatch;
    CStatusBar* m_pStatus = nullptr;
    int32_t m_nElement = 0;
    int32_t m_nFirst = 0;
    int32_t m_nRowsCreated = 0; // rows whose five controls exist (row 0 is the template's)
    bool m_bExpanded = false;
    bool m_bRowsBuilt = false;
    bool m_bNoStyle = false;
    bool m_bInScroll = false;
    int32_t m_bColourAttribute = 0;
    int32_t m_bStyleAttribute = 0;
    int32_t m_nSavedColour = 0;
    int32_t m_nSavedStyle = 0;
    int32_t m_nOtherKind = 0;        // style kind 20102..20106 of the other style, 0 none
    int32_t* m_pOtherCode = nullptr; // its code field in the record
    int32_t m_nDisplayMask = 0;
    int32_t m_nLayerIndex = -1;
    int32_t m_nTitleId = 0;          // the group title of the objects' own rows
    int m_nFocusedField = 0;         // id of the value field with the focus, 0 none
    QString m_shown[kRigheVisibili]; // each row's value text as last loaded
    QString m_strText;               // the text of a multi-line text row
    bool m_bTextChanged = false;
    int m_nPitch = 0;
    int m_nFullWidth = 0;
    int m_nReducedWidth = 0;
    int m_nBodyHeight = 0;
};
