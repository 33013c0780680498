// "Riassegna stili" (293): the dialog of the restyle command. The user picks a style to find and
// the style to put in its place; after "OK" the result code names the pair of kinds (tens digit
// the kind found, units digit the kind put; 1 colour, 2 line, 3 text, 4 dimension, 5 fill,
// 6 point) and the two elements name the entries.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/dialog.h"

struct RecordDocumento;
struct RecordModulo;

class CRiassegnaStiliDlg : public CDialog {
  public:
    CRiassegnaStiliDlg(RecordDocumento* document, RecordModulo& module, QWidget* parent = nullptr);

    QString m_strFindElement;
    int32_t m_nFindKind = 0; // 0 colour, 1 line, 2 text, 3 dimension, 4 fill, 5 point
    QString m_strReplaceElement;
    int32_t m_nReplaceIndex = 0; // entry of the replace list
    int32_t m_nFindElement = 0;
    int32_t m_nReplaceElement = 0;
    int32_t m_nResult = 0;
    RecordModulo* m_pModule;

    // The style kind (20101..20106) the replace entry stands for.
    int32_t ReplaceKind() const;

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    void FillReplaceList();
    void ClearFind();
    void ClearReplace();
    RecordDocumento* m_pDocument;
};
