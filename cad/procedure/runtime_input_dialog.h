// CProcDlgInput (template 278): the dialog in which an assign-variables block asks for its
// variables during a data-input run, and which its editor shows for "&Test...". The template holds
// one row (a label, an entry field, a second label); every further row is a copy of it, spaced by
// the distance from the first field to the OK button, and the dialog grows to fit. OK checks every
// value against its variable's validation rule and writes the values into the items' kept-value
// slots; putting them into the variables is the caller's job.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog_cad.h"

class CCADPDlgItem;
struct RecordModulo;

inline constexpr int32_t kTemplateProcDlgInput = 278;

class CProcDlgInput : public CCADDialog {
  public:
    explicit CProcDlgInput(QWidget* parent = nullptr);

    // Set before DoModal.
    RecordModulo* m_pModule = nullptr;
    std::vector<CCADPDlgItem*> m_aItems;
    int32_t m_nSlot = 0;
    QString m_strCaption;

    // Row ids: prefix 1000 + i, entry field 1200 + i, suffix 1100 + i.
    static constexpr int kPrefixId = 1000;
    static constexpr int kSuffixId = 1100;
    static constexpr int kEntryId = 1200;

    // Moves a control down by dy pixels.
    void OffsetDlgItem(int id, int dy);

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;

  private:
    void BuildRow(size_t row, int dy);
    void OnConfirm();

    bool m_bRowsBuilt = false;
    std::vector<int32_t> m_aTypes;
    std::vector<int32_t> m_aUnitKinds;
    std::vector<int32_t> m_aInts;
    std::vector<double> m_aReals;
    std::vector<QString> m_aTexts;
};

// Shows the dialog for the items of an assign-variables block: 1 on OK (the values are then in
// slot slot of every item).
int32_t AskDialogValues(RecordModulo& module, const std::string& caption, int32_t slot,
                        const std::vector<CCADPDlgItem*>& items);
