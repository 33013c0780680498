// The view settings dialogs of a drawing view: the kind of view (dimension, representation,
// projection) and the 3-D world (origin of the projection system, rotation angles, lighting
// point). Both work on the module's view record by code.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

struct RecordModulo;
class CCADView;
class QSlider;

// "Visualizzazione 2D/3D" (313): view values 271 (2 or 3), 272 (11, 12, 13, 21) and 273 (1-4).
// A value outside a group's list checks no button of it; a group left without a button keeps its
// stored value on "OK".
class CImpostaVisualizzazione : public CDialog {
  public:
    explicit CImpostaVisualizzazione(RecordModulo& module, QWidget* parent = nullptr);

    int32_t m_nDimension = -1; // radio indices, -1 none
    int32_t m_nRepresentation = -1;
    int32_t m_nProjection = -1;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    RecordModulo& m_module;
};

// "Mondo 3D" (314): the triples 274 (origin), 275 (angles) and 276 (lighting point), each axis an
// edit and a track bar from -100 to 100 that rests at 0. An edit that loses the focus stores its
// triple at once; a track bar moved sends its step to the view record (PassoVistaGRC under 277,
// 278 or 279) and shows the triple that results. Every change repaints the view (when there is
// one) at once; "Annulla" keeps what was already stored.
class CImpostaVisualizzazione2 : public CDialog {
  public:
    CImpostaVisualizzazione2(RecordModulo& module, CCADView* view, QWidget* parent = nullptr);

    double m_values[3][3] = {};
    // True once the dialog stored anything: the document is then modified.
    bool m_bChanged = false;

    // The track bar of group g (0 origin, 1 angles, 2 light) and axis a.
    QSlider* TrackBar(int group, int axis) const { return m_pBars[group][axis]; }
    // Turns a track bar's action into a step and sends it (what moving the bar does).
    void OnTrackBarAction(int group, int axis, int action);

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    void StoreGroup(int group);
    void ReadGroup(int group);

    RecordModulo& m_module;
    void RepaintView();

    CCADView* m_pView;
    QSlider* m_pBars[3][3] = {};
};
