/*
 * Runs three small modal dialogs: one edits a toolbar bit mask and a flag, one picks a window from
 * a list, one asks which kinds of null objects are meant. Each takes its starting values in the
 * constructor, and DoDataExchange carries them between members and controls in both directions.
 * The caller reads the members back after DoModal returns IDOK.
 */
#include "cad/app/small_select_dialogs.h"

#include <QListWidget>
#include <utility>

#include "cad/app/main_frame.h"
#include "cad/shell/dialog_templates.h"
#include "platform/ui/frame_wnd.h"

namespace {

// Called inside the constructors' base initializers, so the templates are registered before
// CDialog receives the id.
int32_t TemplateId(int32_t id) {
    RegisterCadDialogTemplates();
    return id;
}

// The toolbar boxes, bit k of the toolbar mask for box k.
constexpr int kToolbarBoxes[] = {1587, 1588, 1589, 1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597};
constexpr int kIdLargeButtons = 1586;
constexpr int kIdWindows = 1499;
constexpr int kIdNonParametric = 1738;
constexpr int kIdParametric = 1737;

// Works both ways: the box is filled from the bit, and on saving the bit is rewritten while the
// others stay. With mask 5 and bit 1, ticking the box gives 7.
void DDX_Bit(CDataExchange* pDX, int id, uint32_t& mask, int bit) {
    int32_t checked = (mask >> bit) & 1u;
    DDX_Check(pDX, id, checked);
    if (!pDX->m_bSaveAndValidate) return;
    mask = checked == 1 ? (mask | (1u << bit)) : (mask & ~(1u << bit));
}

} // namespace

// ---- Barre degli strumenti ----------------------------------------------------------------------

CSelectToolbarDlg::CSelectToolbarDlg(uint32_t select, uint32_t flags, QWidget* parent)
    : CDialog(TemplateId(260), parent), m_nTBUserSelect(select), m_nTBUserFlag(flags) {}

void CSelectToolbarDlg::DoDataExchange(CDataExchange* pDX) {
    for (int bit = 0; bit < static_cast<int>(std::size(kToolbarBoxes)); ++bit)
        DDX_Bit(pDX, kToolbarBoxes[bit], m_nTBUserSelect, bit);
    DDX_Bit(pDX, kIdLargeButtons, m_nTBUserFlag, 0);
}

// On anything but OK, select and flag keep the caller's values.
BOOL RunSelectToolbarDlg(CMainFrame* frame, uint32_t& select, uint32_t& flag) {
    CSelectToolbarDlg dialog(select, flag, frame);
    if (dialog.DoModal() != IDOK) return FALSE;
    select = dialog.m_nTBUserSelect;
    flag = dialog.m_nTBUserFlag;
    return TRUE;
}

// ---- Seleziona Finestra -------------------------------------------------------------------------

CSelectWindow::CSelectWindow(std::vector<CMDIChildWnd*> frames, CMDIChildWnd* preselect, QWidget* parent)
    : CDialog(TemplateId(210), parent), m_pFrame(preselect), m_aFrames(std::move(frames)) {}

BOOL CSelectWindow::OnInitDialog() {
    m_nSelected = -1;
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kIdWindows))) {
        list->clear();
        for (size_t i = 0; i < m_aFrames.size(); ++i) {
            // A null frame still gets an empty row, so that row numbers stay equal to indices in
            // m_aFrames.
            list->addItem(m_aFrames[i] ? m_aFrames[i]->GetWindowText() : QString());
            if (m_aFrames[i] == m_pFrame && m_nSelected < 0) m_nSelected = static_cast<int32_t>(i);
        }
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    }
    // The base call comes last because its initial data exchange shows m_nSelected, which needs
    // the filled list.
    return CDialog::OnInitDialog();
}

void CSelectWindow::DoDataExchange(CDataExchange* pDX) {
    DDX_CBIndex(pDX, kIdWindows, m_nSelected);
    if (pDX->m_bSaveAndValidate) return;
    // Showing no selection leaves no item selected either.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kIdWindows)); list && m_nSelected < 0)
        list->clearSelection();
}

void CSelectWindow::OnOK() {
    if (!UpdateData(TRUE)) return;
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kIdWindows));
    // The list's own selection is tested too, since a list can keep a current row with nothing
    // selected. The dialog then stays open.
    if (m_nSelected < 0 || m_nSelected >= static_cast<int32_t>(m_aFrames.size()) ||
        (list && list->selectedItems().isEmpty()))
        return;
    m_pFrame = m_aFrames[static_cast<size_t>(m_nSelected)];
    EndDialog(IDOK);
}

// ---- Cancella oggetti nulli ---------------------------------------------------------------------

CCancellaNullDlg::CCancellaNullDlg(int32_t total, int32_t parametric, QWidget* parent)
    : CDialog(TemplateId(304), parent), m_nTotal(total), m_nParametric(parametric) {}

BOOL CCancellaNullDlg::OnInitDialog() {
    m_bNonParametric = 0;
    m_bParametric = 0;
    // The total holds the parametric ones: the other box counts the rest, once.
    SetCountText(kIdNonParametric, m_nTotal - m_nParametric);
    // With a total of 10 and 3 parametric, the boxes show 7 and 3.
    SetCountText(kIdParametric, m_nParametric);
    return CDialog::OnInitDialog();
}

// Puts the count in place of "%d" in the box's own caption, which uses the placeholder up, so a
// second call would not update the number. A count of zero disables the box.
void CCancellaNullDlg::SetCountText(int id, int32_t count) {
    QWidget* box = GetDlgItem(id);
    if (!box) return;
    SetWindowText(box, GetWindowText(box).replace(QStringLiteral("%d"), QString::number(count)));
    box->setEnabled(count > 0);
}

void CCancellaNullDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, kIdNonParametric, m_bNonParametric);
    DDX_Check(pDX, kIdParametric, m_bParametric);
}
