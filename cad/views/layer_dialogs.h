// The layer dialogs of a drawing view: "Imposta layer" lists the module's defined layers and
// edits their switches, names and colours in place; "Crea layer" picks the number of a new
// layer; "Seleziona per layer" picks one layer for a reselection. Changes go straight into the
// module's layer table (there is no cancel); the opener learns whether anything changed.
#pragma once

#include <cstdint>
#include <vector>

#include "cad/shell/module_record_check.h" // the layer flags
#include "platform/ui/dialog.h"

class QTreeWidget;
struct RecordModulo;
struct VoceLayer;

// "Crea layer" (299): the free layer numbers, one chosen.
class CCreaLayer : public CDialog {
  public:
    explicit CCreaLayer(QWidget* parent = nullptr);
    // The numbers offered, in the order listed.
    std::vector<int32_t> m_aFree;
    // The chosen number after OK.
    int32_t m_nLayer = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// "Seleziona per layer" (301): one of the module's defined layers; the result is its number.
class CSelezionaPerLayer : public CDialog {
  public:
    explicit CSelezionaPerLayer(RecordModulo& module, QWidget* parent = nullptr);
    int32_t m_nLayer = -1;

  protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    RecordModulo& m_module;
};

// "Imposta layer" (298).
class CImpostaLayer : public CDialog {
  public:
    // background: the view's background colour (view value 101), under the colour swatch.
    CImpostaLayer(RecordModulo& module, uint32_t background, QWidget* parent = nullptr);

    // True once the dialog changed the layer table (a switch, a name, a colour, a layer made or
    // deleted): the document is then modified.
    bool m_bChanged = false;

    // The layers listed (their numbers, in table order) and the selected ones.
    const std::vector<int32_t>& Listed() const { return m_aListed; }
    const std::vector<int32_t>& Selected() const { return m_aSelected; }
    QTreeWidget* List() const { return m_pList; }

    // The colour editor the "&Colore..." button runs: it gets the layer's colour (0x00BBGGRR)
    // and answers true with the new one. The program's colour style editor is installed here;
    // left empty, the platform's colour dialog is run.
    using ColourEditor = bool (*)(QWidget* parent, uint32_t& colour);
    static void SetColourEditor(ColourEditor editor);

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    VoceLayer& Entry(int32_t layer) const;
    void FillList();
    void RefreshTexts();
    void OnSelectionChanged();
    void RefreshControls();
    void OnAttribute();
    void OnCreate();
    void OnDelete();
    void OnApplyName();
    void OnColour();

    RecordModulo& m_module;
    VoceLayer* m_pTable = nullptr;
    uint32_t m_nBackground;
    QTreeWidget* m_pList = nullptr;
    int32_t m_state[6] = {0, 0, 0, 0, 0, 0};
    QString m_strName;
    std::vector<int32_t> m_aListed;
    std::vector<int32_t> m_aSelected;
    bool m_bNameEdited = false;
    bool m_bFilling = false;
};
