/*
 * Lets the user pick a style of a given kind, and runs the dialog that selects by style with an
 * optional colour filter. Its choose buttons go through ChooseInto and ChooseStyle to a
 * replaceable chooser, which by default opens the kind's style table in choosing mode. Codes and
 * names come back together and are kept in the dialog's members, while its controls only show the
 * names. The kind and the colour check are shared between openings through one remembered record,
 * which is read at start and written when OK is accepted.
 */
#include "cad/views/style_select_dialogs.h"

#include <QComboBox>
#include <iterator>
#include <memory>

#include "cad/engine/database/style_table.h"
#include "cad/shell/shell_message.h"
#include "cad/views/style_table_base.h"
#include "cad/views/style_tables.h"
#include "cad/views/value_dialogs.h"

namespace {

constexpr int kIdKind = 1688;
constexpr int kIdElement = 1690;
constexpr int kIdChoose = 1478;
constexpr int kIdColourCheck = 1733;
constexpr int kIdColourLabel = 1518;
constexpr int kIdColourElement = 1734;
constexpr int kIdColourChoose = 1735;

// The kind list of "Seleziona per stile", index 0 to 5.
constexpr int32_t kSelectKinds[] = {kStileColore, kStileLinea, kStileTesto, kStileCampitura, kStilePunto, kStileQuota};
// These two are positions in the list above and have to follow any change of its order.
constexpr int32_t kIndexColour = 0;
constexpr int32_t kIndexDimension = 5;

// The style table of the kind in its choosing mode.
bool TableChooser(RecordModulo& module, int32_t kind, int32_t& code, QString& name, QWidget* parent) {
    std::unique_ptr<CTableDlg> dialog(NewStyleTableDlg(kind, parent));
    if (!dialog) return false;
    dialog->m_pModule = &module;
    dialog->m_nMode = kTableDlgChoose;
    dialog->m_nStyleCode = code;
    // Leaving by OK without a style counts as no choice. The caller's code and name are written
    // only after this test, so a failure leaves them as they were.
    if (dialog->DoModal() != IDOK || dialog->m_nStyleCode == 0) return false;
    code = dialog->m_nStyleCode;
    name = dialog->m_strName;
    return true;
}

} // namespace

// A kind that is not listed gives 0.
int32_t StyleKindNameId(int32_t kind) {
    switch (kind) {
    case kStileColore:
        return 2123;
    case kStileLinea:
        return 2124;
    case kStileTesto:
        return 2125;
    case kStileCampitura:
        return 2126;
    case kStileQuota:
        return 2127;
    case kStilePunto:
        return 2128;
    default:
        return 0;
    }
}

// Handing out a reference lets a caller assign another function, which each later ChooseStyle then
// uses. An empty pointer makes ChooseStyle return false.
StyleChooser& StyleChooserHook() {
    static StyleChooser chooser = &TableChooser;
    return chooser;
}

bool ChooseStyle(RecordModulo& module, int32_t kind, int32_t& code, QString& name, QWidget* parent) {
    StyleChooser chooser = StyleChooserHook();
    return chooser && chooser(module, kind, code, name, parent);
}

void ResetStyleDialogChoices() {
    styledialogs::Remembered() = styledialogs::Choices{};
}

namespace styledialogs {

// The record is created on first use and lasts until the program ends, so choices survive the
// dialog that made them. ResetStyleDialogChoices puts the defaults back.
Choices& Remembered() {
    static Choices choices;
    return choices;
}

void FillKindList(CDialog& dialog, int id, const int32_t* kinds, int32_t count, int32_t index) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    if (!combo) return;
    combo->clear();
    for (int32_t i = 0; i < count; ++i)
        combo->addItem(ShellString(StyleKindNameId(kinds[i])));
    // An index outside the list falls back to the first entry: with six kinds, both -1 and 6
    // select entry 0.
    combo->setCurrentIndex(index >= 0 && index < count ? index : 0);
}

bool ChooseInto(CDialog& dialog, RecordModulo& module, int32_t kind, int32_t& element, QString& name,
                int textId) {
    // The chooser works on locals, so a cancelled choice or a code of zero or less leaves the
    // element, its name and the shown text unchanged.
    int32_t code = element;
    QString chosen;
    if (!ChooseStyle(module, kind, code, chosen, &dialog) || code <= 0) return false;
    element = code;
    name = chosen;
    SetWindowText(dialog.GetDlgItem(textId), name);
    return true;
}

void RefuseMissing(CDialog& dialog, int buttonId) {
    ShellMessageBox(kStringStileNonSelezionato, platform::MessageIcon::Exclamation);
    // The focus goes to the button that supplies the missing style, so the user can go straight
    // on.
    if (QWidget* button = dialog.GetDlgItem(buttonId)) button->setFocus();
}

} // namespace styledialogs

// ---- Seleziona per stile ---------------------------------------------------------------------------

CSelezionaPerStile::CSelezionaPerStile(RecordDocumento* document, RecordModulo& module, QWidget* parent)
    : CDialog(CadTemplate(300), parent), m_pModule(&module), m_pDocument(document) {}

// The order matters: the remembered values enter the members first, then the list is filled, and
// only then does UpdateData select the entry, since a combo box cannot select an index it does not
// hold yet.
BOOL CSelezionaPerStile::OnInitDialog() {
    const styledialogs::Choices& remembered = styledialogs::Remembered();
    m_nKindIndex = remembered.selectKind;
    m_bColour = remembered.selectColour;
    const BOOL result = CDialog::OnInitDialog();
    styledialogs::FillKindList(*this, kIdKind, kSelectKinds, static_cast<int32_t>(std::size(kSelectKinds)),
                               m_nKindIndex);
    UpdateData(FALSE);
    UpdateControls();
    return result;
}

void CSelezionaPerStile::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdKind, m_nKindIndex);
    DDX_Check(pDX, kIdColourCheck, m_bColour);
    // The names go one way, from members to controls. Reading the dialog back therefore leaves
    // them alone, and the chosen codes are not exchanged at all.
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(GetDlgItem(kIdElement), m_strElement);
        SetWindowText(GetDlgItem(kIdColourElement), m_strColourElement);
    }
}

void CSelezionaPerStile::UpdateControls() {
    // The colour filter is offered for four of the six kinds, not for colour itself or dimensions.
    // The controls below follow m_bColour alone, so the check must be cleared before this runs for
    // a kind that excludes it.
    const bool colourAllowed = m_nKindIndex != kIndexColour && m_nKindIndex != kIndexDimension;
    if (QWidget* check = GetDlgItem(kIdColourCheck)) check->setEnabled(colourAllowed);
    for (int id : {kIdColourLabel, kIdColourElement, kIdColourChoose})
        if (QWidget* control = GetDlgItem(id)) control->setEnabled(m_bColour != 0);
}

BOOL CSelezionaPerStile::OnCommand(int id, UINT notifyCode) {
    if (id == kIdKind && notifyCode == CBN_SELCHANGE) {
        // Kept from before the read so that picking the same kind again does not discard the
        // chosen element.
        const int32_t before = m_nKindIndex;
        UpdateData(TRUE);
        if (m_nKindIndex == kIndexColour || m_nKindIndex == kIndexDimension) m_bColour = 0;
        // An entry of one kind means nothing as an entry of another.
        if (m_nKindIndex != before) {
            m_nElement = 0;
            m_strElement.clear();
        }
        // Writes the cleared check and the emptied name back to the controls; UpdateControls then
        // enables them to match.
        UpdateData(FALSE);
        UpdateControls();
        return TRUE;
    }
    if (id == kIdColourCheck && notifyCode == BN_CLICKED) {
        UpdateData(TRUE);
        UpdateControls();
        return TRUE;
    }
    if (id == kIdChoose && notifyCode == BN_CLICKED) {
        UpdateData(TRUE);
        // A combo box without a selection reports -1, which must not index the kind array.
        if (m_nKindIndex >= 0 && m_nKindIndex < static_cast<int32_t>(std::size(kSelectKinds)))
            styledialogs::ChooseInto(*this, *m_pModule, kSelectKinds[m_nKindIndex], m_nElement, m_strElement,
                                     kIdElement);
        return TRUE;
    }
    if (id == kIdColourChoose && notifyCode == BN_CLICKED) {
        styledialogs::ChooseInto(*this, *m_pModule, kStileColore, m_nColourElement, m_strColourElement,
                                 kIdColourElement);
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

void CSelezionaPerStile::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_nElement <= 0) return styledialogs::RefuseMissing(*this, kIdChoose);
    // A checked colour filter without a colour would select by the style alone.
    if (m_bColour && m_nColourElement <= 0) return styledialogs::RefuseMissing(*this, kIdColourChoose);
    // Reached only when both checks have passed, so a refused or cancelled dialog does not alter
    // what the next one starts with.
    styledialogs::Choices& remembered = styledialogs::Remembered();
    remembered.selectKind = m_nKindIndex;
    remembered.selectColour = m_bColour;
    // The caller gets the style kind and not the list position: index 2 becomes kStileTesto.
    m_nResultKind = kSelectKinds[m_nKindIndex];
    EndDialog(IDOK);
}
