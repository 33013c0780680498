/*
 * Shows a modal single-choice list and reduces its outcome to a row number: RunSelectList keeps
 * the dialog on the stack and asks Selected for the row only after an accepted close.
 */
#include "analysis/app/select_list_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pxr::app {

CSelectListDlg::CSelectListDlg(const QString& caption, const QStringList& items, int selected, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Elementi della lista"), this));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->addItems(items);
    // An index outside the list, such as 3 for three items, preselects nothing, so OK can still
    // give -1.
    if (selected >= 0 && selected < list_->count()) list_->setCurrentRow(selected);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first click of the pair has already selected the row.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int CSelectListDlg::Selected() const {
    // Asks for the selected items because the current row can exist without being selected.
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    return chosen.isEmpty() ? -1 : list_->row(chosen.front());
}

int RunSelectList(const QString& caption, const QStringList& items, int selected) {
    CSelectListDlg dialog(caption, items, selected, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? dialog.Selected() : -1;
}

} // namespace pxr::app
