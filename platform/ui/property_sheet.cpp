/*
 * Runs a modal sheet in which leaving the shown page needs that page's consent. A tab change, by
 * click or by SetActivePage, arrives at OnTabChanged, which asks the page being left through
 * OnKillActive and then either goes back to its tab or lets Activate build and show the new one.
 * PressOK asks the same question before closing, while PressCancel does not. m_nActive is the page
 * accepted as shown, and m_bSwitching marks tab changes made by the sheet itself, which
 * OnTabChanged ignores.
 */
#include "platform/ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(int32_t templateId) : CDialog(templateId) {}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

void CPropertyPage::OnOK() {
    if (m_pSheet) m_pSheet->PressOK();
}

void CPropertyPage::OnCancel() {
    if (m_pSheet) m_pSheet->PressCancel();
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent)
    : QDialog(parent), m_pTabs(new QTabWidget(this)) {
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { PressOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { PressCancel(); });
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
}

CPropertySheet::~CPropertySheet() {
    // The pages belong to the caller: they leave the tabs before the sheet's widgets go.
    for (CPropertyPage* page : m_aPages) {
        // Without this the tab widget would delete the page as its child, although the caller owns
        // it. The pages must outlive the sheet, since they are used here.
        page->setParent(nullptr);
        page->m_pSheet = nullptr;
    }
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_pSheet = this;
    m_aPages.push_back(page);
    const CDlgTemplate& source = page->Template();
    const QString caption = source.IsOpen() && source.m_pTemplate->caption
                                ? QString::fromUtf8(source.m_pTemplate->caption)
                                : QString();
    // Adding the first tab makes it current and emits currentChanged, which must not activate a
    // page before DoModal.
    m_bSwitching = true;
    m_pTabs->addTab(page, caption);
    m_bSwitching = false;
    // The tabs are as large as the largest page.
    if (source.IsOpen())
        page->setMinimumSize(source.MapDialogRect(0, 0, source.m_pTemplate->cx, source.m_pTemplate->cy).size());
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return m_nActive >= 0 ? m_aPages[static_cast<size_t>(m_nActive)] : nullptr;
}

int CPropertySheet::DoModal() {
    if (m_aPages.empty()) return IDCANCEL;
    m_bSwitching = true;
    m_pTabs->setCurrentIndex(0);
    m_bSwitching = false;
    // Called directly, because the guarded change above activates nothing, and there is no change
    // at all when tab 0 was already current.
    Activate(0);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPropertySheet::Activate(int index) {
    m_nActive = index;
    CPropertyPage* page = m_aPages[static_cast<size_t>(index)];
    // Create runs once per page, so what the user entered is still in the controls on later
    // visits.
    if (!page->m_bCreated) {
        page->m_bCreated = true;
        page->Create();
    }
    page->OnSetActive();
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (index == m_nActive) return TRUE;
    m_pTabs->setCurrentIndex(index);
    // setCurrentIndex runs OnTabChanged before it returns, so m_nActive already tells whether the
    // shown page agreed to be left.
    return m_nActive == index;
}

void CPropertySheet::OnTabChanged(int index) {
    if (m_bSwitching || index < 0 || index == m_nActive) return;
    if (CPropertyPage* leaving = GetActivePage(); leaving && !leaving->OnKillActive()) {
        // The page keeps the user until its values are right.
        m_bSwitching = true;
        m_pTabs->setCurrentIndex(m_nActive);
        m_bSwitching = false;
        return;
    }
    Activate(index);
}

void CPropertySheet::PressOK() {
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return;
    done(QDialog::Accepted);
}

void CPropertySheet::PressCancel() {
    // Ends through done and not reject, because reject is overridden to come back here.
    done(QDialog::Rejected);
}

void CPropertySheet::reject() {
    PressCancel();
}
