#include "cad/app/import_scale_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "cad/shell/dialog_templates.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/unit_exchange.h"
#include "cad/shell/unit_text.h"
#include "platform/ui/resource_strings.h"
#include "uilib/profile_cache.h"

namespace {

constexpr int32_t kTemplate = 290;
constexpr int kTextIntro = 1515;
constexpr int kTextMetres = 1516;
constexpr int kLabelUnit = 1513;
constexpr int kLabelScale = 1514;
constexpr int kComboUnit = 1679;
constexpr int kEditScale = 1680;
constexpr int kFirstOption = 1681;
constexpr int kOptionCount = 4;
constexpr int32_t kStringUserUnit = 3224;
constexpr int32_t kMsgMaggioreDi = 250;
constexpr int32_t kMsgNumeroNonValido = 244;
const QString kSection = QStringLiteral("DXFImport");

// The units of the combo box after "Utente", and the size of one of them in metres.
constexpr const char* kUnitNames[] = {"km", "hm", "dam", "m", "dm", "cm", "mm", "in", "ft"};
constexpr double kUnitScales[] = {1000, 100, 10, 1, 0.1, 0.01, 0.001, 0.0254, 0.3048};
constexpr int32_t kLastUnit = 9;
// Where the list starts when the user has chosen nothing yet: "m", one file unit is one metre,
// as drawings are most often measured and as the program's own DXF export writes them. ("Utente"
// stands first in the list, so index 3 would be "dam".)
constexpr int32_t kDefaultUnit = 4;

} // namespace

CDXFImportScaleDlg::CDXFImportScaleDlg(const QString& name, int32_t a, int32_t b, QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), kTemplate), parent), m_strName(name), m_nA(a), m_nB(b) {}

BOOL CDXFImportScaleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The scale is the size of one file unit in metres: "1 unità DXF = [scale] m".
    for (int id : {kTextIntro, kLabelScale})
        if (QWidget* text = GetDlgItem(id))
            SetWindowText(text, platform::FillStringArguments(GetWindowText(text), {m_strName, m_strName}));
    m_nUnit = LVGetProfileInt(kSection, QStringLiteral("DXFUnit"), kDefaultUnit);
    m_dScale = LVGetProfileDouble(kSection, QStringLiteral("DXFScale"), 1.0);
    m_nFlags = LVGetProfileInt(kSection, QStringLiteral("DXFFlags"), 0);
    if (m_nUnit > kLastUnit) m_nUnit = kLastUnit;
    if (m_nUnit < 0) m_nUnit = 0;
    if (m_nUnit >= 1) m_dScale = kUnitScales[m_nUnit - 1];
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kComboUnit))) {
        combo->addItem(ShellString(kStringUserUnit));
        for (const char* unit : kUnitNames)
            combo->addItem(QString::fromLatin1(unit));
        combo->setCurrentIndex(m_nUnit);
    }
    if (QWidget* edit = GetDlgItem(kEditScale)) SetWindowText(edit, QString::number(m_dScale, 'g', 15));
    for (int id : {kLabelUnit, kComboUnit, kLabelScale, kTextMetres})
        if (QWidget* control = GetDlgItem(id)) control->setEnabled(m_nA != 0);
    for (int bit = 0; bit < kOptionCount; ++bit) {
        auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kFirstOption + bit));
        if (!check) continue;
        check->setChecked((m_nFlags >> bit) & 1);
        check->setEnabled((m_nB >> bit) & 1);
    }
    UpdateScaleEdit();
    return TRUE;
}

void CDXFImportScaleDlg::UpdateScaleEdit() {
    if (QWidget* edit = GetDlgItem(kEditScale)) edit->setEnabled(m_nA != 0 && m_nUnit == 0);
}

BOOL CDXFImportScaleDlg::OnCommand(int id, UINT notifyCode) {
    if (id != kComboUnit || notifyCode != CBN_SELCHANGE) return CDialog::OnCommand(id, notifyCode);
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kComboUnit));
    m_nUnit = combo ? combo->currentIndex() : 0;
    if (m_nUnit >= 1 && m_nUnit <= kLastUnit)
        if (QWidget* edit = GetDlgItem(kEditScale))
            SetWindowText(edit, QString::number(kUnitScales[m_nUnit - 1], 'g', 15));
    UpdateScaleEdit();
    return TRUE;
}

void CDXFImportScaleDlg::OnOK() {
    QWidget* edit = GetDlgItem(kEditScale);
    double scale = 0;
    if (!edit) return;
    // A text that is no number is told as such (a decimal comma named), a number not above 0 by
    // the range it misses.
    if (!ParseNumber(GetWindowText(edit), scale)) {
        ShowNumberRefusal(kMsgNumeroNonValido, GetWindowText(edit));
        SelectRefusedValue(edit);
        return;
    }
    if (!(scale > 0)) {
        ShellMessageBox(ShellString(kMsgMaggioreDi).replace(QStringLiteral("%1"), QStringLiteral("0")),
                        platform::MessageIcon::Exclamation);
        SelectRefusedValue(edit);
        return;
    }
    int32_t flags = 0;
    for (int bit = 0; bit < kOptionCount; ++bit)
        if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kFirstOption + bit));
            check && check->isChecked())
            flags |= 1 << bit;
    m_dScale = scale;
    m_nFlags = flags & m_nB;
    LVWriteProfileInt(kSection, QStringLiteral("DXFUnit"), m_nUnit);
    LVWriteProfileDouble(kSection, QStringLiteral("DXFScale"), m_dScale);
    LVWriteProfileInt(kSection, QStringLiteral("DXFFlags"), m_nFlags);
    EndDialog(IDOK);
}
