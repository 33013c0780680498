/*
 * Turns an ActionRequest into a two-button message box and reports whether the user pressed the
 * allow button. The constructor builds title, text and buttons from the request; Ask then runs the
 * box and compares the clicked button with the stored allow_ pointer, so Esc counts as a refusal.
 * ConfirmProcedureAction does both steps in one call. The wording is loaded during construction,
 * so the string resources must be in place before a dialog is created.
 */
#include "cad/procedure/program_confirm.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>

#include "cad/engine/procedure/tree/action_host.h"
#include "platform/ui/resource_strings.h"

namespace {

constexpr int32_t kStrTitoloProgramma = 14640;
constexpr int32_t kStrAvvio = 14641;
constexpr int32_t kStrApertura = 14642;
constexpr int32_t kStrScrittura = 14643;
constexpr int32_t kStrNonSalvato = 14644;
constexpr int32_t kStrNessuno = 14645;
constexpr int32_t kStrConsenti = 14646;
constexpr int32_t kStrNonConsentire = 14647;
constexpr int32_t kStrTitoloApertura = 14648;
constexpr int32_t kStrTitoloScrittura = 14649;

QString Path(const std::string& utf8) {
    return QDir::toNativeSeparators(QString::fromStdString(utf8));
}

// The title names what is asked: starting a program, opening a file or writing one.
QString QuestionTitle(const ActionRequest& request) {
    switch (request.kind) {
    case ActionKind::kOpenFile:
        return platform::LoadResourceString(kStrTitoloApertura);
    case ActionKind::kWriteFile:
        return platform::LoadResourceString(kStrTitoloScrittura);
    case ActionKind::kStartProgram:
        break;
    }
    return platform::LoadResourceString(kStrTitoloProgramma);
}

QString QuestionText(const ActionRequest& request) {
    // An empty document path is replaced by a resource string, so that the question has no gap
    // where the name belongs.
    const QString document =
        request.document.empty() ? platform::LoadResourceString(kStrNonSalvato) : Path(request.document);
    switch (request.kind) {
    case ActionKind::kStartProgram: {
        const QString arguments = request.arguments.empty() ? platform::LoadResourceString(kStrNessuno)
                                                            : QString::fromStdString(request.arguments);
        // The lowest marker receives the document, the next the target and the third the
        // arguments, so the resource text must number them in that order.
        return platform::LoadResourceString(kStrAvvio).arg(document, Path(request.target), arguments);
    }
    case ActionKind::kOpenFile:
        return platform::LoadResourceString(kStrApertura).arg(document, Path(request.target));
    case ActionKind::kWriteFile:
        return platform::LoadResourceString(kStrScrittura).arg(document, Path(request.target));
    }
    return {};
}

} // namespace

CProgramConfirmDlg::CProgramConfirmDlg(const ActionRequest& request, QWidget* parent) : QMessageBox(parent) {
    setIcon(QMessageBox::Warning);
    setWindowTitle(QuestionTitle(request));
    // Names and arguments are shown as they are, never as markup; the text is filled in one pass, so
    // that a "%2" inside a name stays as it is.
    setTextFormat(Qt::PlainText);
    setText(QuestionText(request));
    allow_ = addButton(platform::LoadResourceString(kStrConsenti), QMessageBox::AcceptRole);
    QPushButton* refuse = addButton(platform::LoadResourceString(kStrNonConsentire), QMessageBox::RejectRole);
    refuse_ = refuse;
    // The button has to be in the box before it can become the default or escape button.
    // setDefaultButton takes a QPushButton, hence the local pointer beside refuse_.
    setDefaultButton(refuse);
    setEscapeButton(refuse);
}

bool CProgramConfirmDlg::Ask() {
    exec();
    // For buttons added by text the return value of exec() does not say which one was pressed, so
    // the button itself is compared.
    return clickedButton() == allow_;
}

bool ConfirmProcedureAction(const ActionRequest& request, QWidget* parent) {
    CProgramConfirmDlg dialog(request, parent);
    return dialog.Ask();
}
