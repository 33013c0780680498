/*
 * Builds a modal box on the stack for one text and blocks until the user closes it, so the caller
 * goes on only afterwards.
 */
#include "analysis/app/command_text_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pxr::app {

void ShowCommandText(QWidget* owner, const QString& title, const QString& text) {
    // A modal dialog already open becomes the owner, so that this box stacks above it and not
    // above the blocked window beneath.
    if (QWidget* modal = QApplication::activeModalWidget()) owner = modal;
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    // The layout and widgets made here belong to the dialog and are deleted with it at return.
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(&dialog);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Reports are laid out in columns.
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Taken literally: "<" or "&" in a report shows as typed, never as markup.
    view->setPlainText(text);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(720, 520);
    // The result is ignored, since OK, Esc and the close button all just end the reading.
    dialog.exec();
}

} // namespace pxr::app
