// The small dialogs that set the numbers drawing commands use or show their results: polygon
// sides, the automatic move/rotate/mirror/scale/offset values, fillet values, line thicknesses,
// the sequence of copies, the result of a measurement, and the number bar's reference system.
// Lengths and angles are shown and typed in the current units (metres and radians inside).
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/dialog_cad.h"

struct RecordInput;

// Registers the program's dialog templates and returns id: the dialogs' base is built from it.
int32_t CadTemplate(int32_t id);
// A whole number in an edit; out of range (or not a number) gives the framework's range message
// and fails the exchange.
void DDX_IntRange(CDataExchange* pDX, int id, int32_t& value, int32_t minimum, int32_t maximum);
// A plain number (no unit) in an edit; a text that is no number gives the program's warning.
void DDX_Number(CDataExchange* pDX, int id, double& value);
struct RecordModulo;
struct EventoJob;

// "Poligono" (150): the number of sides of new polygons, 3 to 20.
class CPoligonoLatiDlg : public CCADDialog {
  public:
    explicit CPoligonoLatiDlg(QWidget* parent = nullptr) : CCADDialog(CadTemplate(150), parent) {}
    int32_t m_nLati = 3;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Valori di spostamento automatico" (193): module values 211, 212, 221, 231, 241, 251.
class CValoriAutomatici : public CCADDialog {
  public:
    explicit CValoriAutomatici(RecordModulo& module, QWidget* parent = nullptr)
        : CCADDialog(CadTemplate(193), parent), m_module(module) {}
    double m_values[6] = {0, 0, 0, 0, 1, 0};

  protected:
    void LoadData() override;
    void StoreData() override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    RecordModulo& m_module;
};

// "Valori di raccordo" (194): module values 302, 312, 322, 332.
class CValoriRaccordo : public CCADDialog {
  public:
    explicit CValoriRaccordo(RecordModulo& module, QWidget* parent = nullptr)
        : CCADDialog(CadTemplate(194), parent), m_module(module) {}
    double m_values[4] = {0, 0, 0, 0};

  protected:
    void LoadData() override;
    void StoreData() override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    RecordModulo& m_module;
};

// "Visualizzazione" (292): what to change in the selected objects: their drawing order (entry
// 0), forced attributes (entry 1) or level (entry 2). The opener presets and reads the members.
class COrdineVisualizzazioneDlg : public CCADDialog {
  public:
    explicit COrdineVisualizzazioneDlg(RecordModulo& module, QWidget* parent = nullptr)
        : CCADDialog(CadTemplate(292), parent), m_module(module) {}
    int32_t m_nEntry = 0;      // 0 order, 1 attributes, 2 level
    int32_t m_nOrder = 0;      // 0-4: the order buttons
    int32_t m_nAttributes = 0; // bit 0 colour, bit 1 line thickness, bit 2 style zoom
    int32_t m_nOperation = 0;  // 0 add the attributes, 1 remove them
    int32_t m_nLayer = 0;      // the chosen level (entry 2)

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void ShowEntry();
    RecordModulo& m_module;
};

// "Spessori linea" (295): the start and end thickness of the command's input record.
class CSpessoriLinea : public CCADDialog {
  public:
    explicit CSpessoriLinea(RecordInput& record, QWidget* parent = nullptr)
        : CCADDialog(CadTemplate(295), parent), m_record(record) {}
    double m_dStart = 0;
    double m_dEnd = 0;

  protected:
    void LoadData() override;
    void StoreData() override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    RecordInput& m_record;
};

// The sequence parameter block the sequence command's input record points at. The engine turns
// each copy by Rz·Ry·Rx of its three rotation steps, so the copy's own rotation in the XY plane
// the dialog edits is the third step (about z) in both groups.
#pragma pack(push, 4)
struct GruppoSequenzaOrtogonale {
    int32_t count;
    int32_t flags; // bit 0: keep the selected objects
    double incrementX;
    double incrementY;
    double unused1;    // step in z
    double unused2[2]; // rotation steps about x and y
    double rotation;   // rotation step about z
};
struct GruppoSequenzaPolare {
    int32_t count;
    int32_t flags;
    double radius;
    double angle;
    double unused[3]; // step in z, rotation steps about x and y
    double rotation;  // rotation step about z
};
struct ParametriSequenza {
    int32_t mode; // 1 orthogonal, 2 polar
    int32_t unused;
    GruppoSequenzaOrtogonale ortho;
    GruppoSequenzaPolare polar;
};
#pragma pack(pop)
static_assert(sizeof(GruppoSequenzaOrtogonale) == 56 && sizeof(GruppoSequenzaPolare) == 56);
static_assert(sizeof(ParametriSequenza) == 120);

// "Sequenza" (214): edits both groups of a sequence block and its mode.
class CSequenzaDlg : public CCADDialog {
  public:
    explicit CSequenzaDlg(ParametriSequenza& block, QWidget* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void LoadData() override;
    void StoreData() override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void ShowMode();
    void Step(int delta);

    ParametriSequenza& m_block;
    ParametriSequenza m_work{};
    int32_t m_nMode = 0; // 0 orthogonal, 1 polar
};

// "Query" (223): up to four labelled values of a measurement.
class CQueryResultDlg : public CCADDialog {
  public:
    explicit CQueryResultDlg(QWidget* parent = nullptr) : CCADDialog(CadTemplate(223), parent) {}
    QString m_strTitle;
    QString m_strLabels[4];
    QString m_strValues[4];
    bool m_bTwoRows = false;

  protected:
    BOOL OnInitDialog() override;
};

// Fills the result dialog from a query job's answer (its command and result block).
void FillQueryResult(CQueryResultDlg& dialog, const EventoJob& answer);

// "Sistema di riferimento" (289): the number bar's reference system.
class CInputNumCoordSystem : public CDialog {
  public:
    explicit CInputNumCoordSystem(QWidget* parent = nullptr) : CDialog(CadTemplate(289), parent) {}
    int32_t m_nSystem = 0;
    int32_t m_nForm = 0;
    int32_t m_bLocked = 0;
    int32_t m_bScalar = 0;
    int32_t m_nAllowed = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
