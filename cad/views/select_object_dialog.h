// "Seleziona oggetto" (291): the list from which the user picks one of several objects that one
// point of a pick hit, by their type names; and the engine's call-back that shows it.
#pragma once

#include <QStringList>
#include <cstdint>

#include "platform/ui/dialog.h"

inline constexpr int kListOggetti = 1682;

class CCADSelectObject : public CDialog {
  public:
    explicit CCADSelectObject(QWidget* parent = nullptr) : CDialog(291, parent) {}
    // The entries, filled before DoModal; the 0-based choice after OK (-1 before).
    QStringList m_aTexts;
    int32_t m_nSelected = -1;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The selection's chooser: the display names of the type codes, the 1-based choice or 0 after
// "Annulla".
void SelectObjectFromList(const int32_t* types, int32_t count, int32_t& choice);
