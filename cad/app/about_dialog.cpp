/*
 * Shows dialog 100 after replacing the version placeholder in its text with the version constants
 * and turning the plain web address into a clickable link.
 */
#include "cad/app/about_dialog.h"

#include <QLabel>

#include "cad/shell/dialog_templates.h"

// The comma expression registers the templates before the base class receives the number 100.
CAboutDlg::CAboutDlg(QWidget* parent) : CDialog((RegisterCadDialogTemplates(), 100), parent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (QWidget* version = GetDlgItem(1754)) {
        QString text = GetWindowText(version);
        text.replace(QStringLiteral("%d.%d"), QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor));
        SetWindowText(version, text);
    }
    // The address opens in the user's browser.
    if (auto* link = qobject_cast<QLabel*>(GetDlgItem(1755))) {
        const QString address = link->text();
        link->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
    }
    return TRUE;
}
