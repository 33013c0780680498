#include "cad/views/number_bars.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>

CInputNumDlg::CInputNumDlg(QWidget* parent) : CWnd(parent) {
    SetDlgCtrlID(268);
    setMinimumHeight(24);
}

COutputNumDlg::COutputNumDlg(QWidget* parent) : CWnd(parent), m_pEdit(new QPlainTextEdit(this)) {
    SetDlgCtrlID(287);
    ::SetDlgCtrlID(m_pEdit, kOutputEditId);
    m_pEdit->setReadOnly(true);
    m_pEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pEdit);
    setMinimumHeight(80);
}
