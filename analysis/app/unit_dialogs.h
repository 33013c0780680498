// The dialogs of the "Unità" menu: one per base category (angles, lengths, time, mass, forces,
// temperature) and one for any derived category. Each works on a copy of the engine's record of
// its category, stores it back whole on OK (the document then counts as changed) and, for a base
// category, recomputes the derived units defined from the base units. Cancel stores nothing.
//
// Common controls: unit name 1116, symbol 1117, factor 1121 (editable only for the user unit),
// number type 1111/1113/1114, decimals 1124 and 1136-1143, forced plus sign 1342, and the preview
// line 1122, whose template text is filled with sample values in the unit being edited.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "analysis/engine/store/unit_record.h"
#include "platform/ui/dialog.h"

namespace pxr::app {

// One value of a preview line: a number written in the dialog's format, or a text.
struct PreviewItem {
    bool number = true;
    double value = 0;
    QString text;
};

// What the unit dialogs share: the record, the unit radio group and the user unit remembered while
// another unit is shown.
class CUnitaMisuraDlg : public CDialog {
  public:
    CUnitaMisuraDlg(int32_t templateId, int32_t category, QWidget* parent);

    int32_t Category() const { return m_nCategory; }
    // The preview line as shown.
    QString PreviewText() const;

    // Control values.
    QString m_strName;
    QString m_strSymbol;
    double m_dFactor = 1.0;
    int32_t m_nNumberType = 0; // radio: number type - 1
    int32_t m_nDecimals = 2;
    int32_t m_bSign = 0;
    int32_t m_nUnit = 0; // radio of the chosen unit

    // The user unit while another one is shown.
    double m_dUserFactor = 1.0;
    QString m_strUserName;
    QString m_strUserSymbol;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;

    // The unit radio group: its first id, its size and the index of the user unit (-1: none).
    virtual int FirstUnitId() const = 0;
    virtual int UnitCount() const = 0;
    virtual int UserUnit() const { return UnitCount() - 1; }
    // Factor, name and symbol of a fixed unit.
    virtual void FixedUnit(int index, double& factor, QString& name, QString& symbol) const = 0;
    virtual std::vector<PreviewItem> PreviewValues() const = 0;
    // The printf format of the preview's numbers.
    virtual QString PreviewFormat() const;
    // Sets the controls from the record; the default reads the common fields.
    virtual void LoadRecord();
    // Writes the controls into the record; false keeps the dialog open.
    virtual bool StoreRecord();
    virtual bool UpdatesDerivedUnits() const { return true; }
    // Puts the chosen unit's values into the members and sets which edits may be typed into.
    virtual void ApplyUnitChoice();
    // Remembers the values of the user unit shown now.
    void KeepUserUnit();
    void UpdatePreview();
    void SetEditable(int id, bool editable);
    // Reads the controls; a failed reading keeps the unit shown before.
    bool TakeOver();
    // The factor edit's text as a number; false when it is none.
    bool ReadFactor(double& factor) const;

    int32_t m_nCategory;
    UnitRecordWide m_record{}; // both layouts, the narrow one without the second real
    QString m_strPreviewTemplate;
};

class CUnitaMisuraLin : public CUnitaMisuraDlg {
  public:
    explicit CUnitaMisuraLin(QWidget* parent = nullptr);

  protected:
    int FirstUnitId() const override { return 1500; }
    int UnitCount() const override { return 5; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
};

class CUnitaMisuraTempo : public CUnitaMisuraDlg {
  public:
    explicit CUnitaMisuraTempo(QWidget* parent = nullptr);

  protected:
    int FirstUnitId() const override { return 1500; }
    int UnitCount() const override { return 4; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
};

class CUnitaMisuraMassa : public CUnitaMisuraDlg {
  public:
    explicit CUnitaMisuraMassa(QWidget* parent = nullptr);

  protected:
    int FirstUnitId() const override { return 1500; }
    int UnitCount() const override { return 3; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
};

// Forces in the international system (newtons) or the technical one (kilogram-force), each with
// its own unit radios and user unit, and the newtons of one kilogram-force (edit 1127).
class CUnitaMisuraForza : public CUnitaMisuraDlg {
  public:
    explicit CUnitaMisuraForza(QWidget* parent = nullptr);

    int32_t m_nSystem = 0; // 0 international, 1 technical
    int32_t m_nTechnicalUnit = 0;
    double m_dKgfToN = 9.81;
    double m_dOtherUserFactor = 1.0; // the user factor of the system not shown
    QString m_strOtherUserName;
    QString m_strOtherUserSymbol;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    int FirstUnitId() const override;
    int UnitCount() const override { return 3; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
    void LoadRecord() override;
    bool StoreRecord() override;
    void ApplyUnitChoice() override;
};

// Kelvin or degrees Celsius: the record's value is the offset between them.
class CUnitaMisuraTemperatura : public CUnitaMisuraDlg {
  public:
    explicit CUnitaMisuraTemperatura(QWidget* parent = nullptr);

  protected:
    int FirstUnitId() const override { return 1500; }
    int UnitCount() const override { return 2; }
    int UserUnit() const override { return -1; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
};

// A derived category: its principal (SI) unit, the unit defined from the base units, or a user
// unit.
class CUnitaMisuraDerivata : public CUnitaMisuraDlg {
  public:
    CUnitaMisuraDerivata(int32_t category, QWidget* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
    int FirstUnitId() const override { return 1000; }
    int UnitCount() const override { return 3; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
    QString PreviewFormat() const override;
    bool UpdatesDerivedUnits() const override { return false; }
};

// Angles: radians, sexagesimal or centesimal degrees, with the symbol of each and the decimals.
class CUnitaMisuraAng : public CUnitaMisuraDlg {
  public:
    explicit CUnitaMisuraAng(QWidget* parent = nullptr);

    QString m_aSymbols[3]; // the symbol offered for each unit

  protected:
    BOOL OnCommand(int id, UINT notifyCode) override;
    int FirstUnitId() const override { return 1179; }
    int UnitCount() const override { return 3; }
    int UserUnit() const override { return -1; }
    void FixedUnit(int index, double& factor, QString& name, QString& symbol) const override;
    std::vector<PreviewItem> PreviewValues() const override;
    QString PreviewFormat() const override;
    void LoadRecord() override;
    bool StoreRecord() override;
    void ApplyUnitChoice() override;
};

// True when a unit command of the main window (21110-21134, 21205) has a dialog: a base category,
// or a derived category the engine keeps a record of. The derived categories of the shell only
// have none.
bool UnitCommandHasDialog(uint32_t command);
// The dialog of a unit command of the main window, or nullptr when it has none.
CUnitaMisuraDlg* CreateUnitDialog(uint32_t command, QWidget* parent = nullptr);

// Registers the templates of the unit dialogs (each dialog does it itself before it is built) and
// gives back the id it is handed.
int32_t RegisterUnitTemplates(int32_t id);

} // namespace pxr::app
