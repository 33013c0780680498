// The dialogs that name a style by its kind and entry: "Seleziona per stile" picks the style
// (and optionally a colour style) whose objects the view's reselection adds; the restyle
// dialog (restyle_dialog.h) picks a style to find and one to put in its place. Both let the
// user choose the entry in the style-table dialog of the kind, opened in its choosing mode, and
// both remember their kind choices for as long as the program runs.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/ui/dialog.h"

struct RecordDocumento;
struct RecordModulo;

inline constexpr int32_t kStringStileNonSelezionato = 2129; // "Stile non selezionato"

// The name (string id) of a style kind 20101..20106, 0 for another value.
int32_t StyleKindNameId(int32_t kind);

// Runs the style-table dialog of kind in its choosing mode on the module, starting on the entry
// with code. After "OK": true, with the chosen entry's code and name.
using StyleChooser = bool (*)(RecordModulo& module, int32_t kind, int32_t& code, QString& name, QWidget* parent);
// The chooser both dialogs open; the program's style-table dialogs unless replaced.
StyleChooser& StyleChooserHook();
bool ChooseStyle(RecordModulo& module, int32_t kind, int32_t& code, QString& name, QWidget* parent);

// Forgets the kind choices both dialogs remember, as at program start.
void ResetStyleDialogChoices();

// "Seleziona per stile" (300). After "OK" the view reads the result kind (20101..20106), the
// element and, while the colour check box is checked, the colour element (else 0).
class CSelezionaPerStile : public CDialog {
  public:
    CSelezionaPerStile(RecordDocumento* document, RecordModulo& module, QWidget* parent = nullptr);

    QString m_strElement;
    int32_t m_nKindIndex = 0; // 0 colour, 1 line, 2 text, 3 fill, 4 point, 5 dimension
    int32_t m_bColour = 0;
    QString m_strColourElement;
    int32_t m_nElement = 0;
    int32_t m_nColourElement = 0;
    int32_t m_nResultKind = 0;
    int32_t m_nWord = 0; // a word of the opener, kept for it
    RecordModulo* m_pModule;

    // The colour element the view filters by: 0 unless the check box is checked.
    int32_t ColourFilter() const { return m_bColour ? m_nColourElement : 0; }

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    void UpdateControls();
    RecordDocumento* m_pDocument;
};

namespace styledialogs {
// Shared by the two dialogs.

// The kind choices remembered for the program's run.
struct Choices {
    int32_t selectKind = 0;
    int32_t selectColour = 0;
    int32_t restyleFind = 0;
    int32_t restyleReplace = 0;
};
Choices& Remembered();

// Fills combo id of the dialog with the names of kinds (count of them) and selects index.
void FillKindList(CDialog& dialog, int id, const int32_t* kinds, int32_t count, int32_t index);
// Opens the chooser of kind on element; after "OK" sets element and its name and shows the name
// in the text control textId. True when the user chose.
bool ChooseInto(CDialog& dialog, RecordModulo& module, int32_t kind, int32_t& element, QString& name,
                int textId);
// The message that no style was chosen, then the focus on the button that chooses it.
void RefuseMissing(CDialog& dialog, int buttonId);
} // namespace styledialogs
