/*
 * Answers the engine's requests with modal Qt windows and turns the result back into the engine's
 * form: a button id, a row number, a path or a mask's return code. InstallShellCallbacks registers
 * the hooks, which keep their own copies of the window functions, so whatever those functions
 * capture must outlive the hooks. The functions are called at each request, so a box follows the
 * window and document of that moment. Captions and texts are converted from ANSI, while dialog
 * paths cross as UTF-8.
 */
#include "analysis/app/shell_callbacks.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/record_form_dialog.h"
#include "analysis/app/select_list_dialog.h"
#include "analysis/services/engine_callbacks.h"
#include "platform/core/codepage.h"
#include "platform/ui/ansi_text.h"
#include "platform/ui/file_filters.h"
#include "platform/ui/win_app.h"

namespace pxr::app {
namespace {

// The icon and the button set share one type value: 0x33 gives Warning here and Yes, No, Cancel in
// ButtonsOf. An icon value not listed shows the box without an icon.
QMessageBox::Icon IconOf(uint32_t type) {
    switch (type & kMbIconMask) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Button sets by their message-box type, with the engine's button ids.
struct ButtonDef {
    const char* text;
    int32_t id;
    QMessageBox::ButtonRole role;
};

// Order matters: ShowEngineMessageBox takes the first entry as the default button and the last as
// the answer to Escape. A set not listed falls back to a lone OK, so the list is never empty.
std::vector<ButtonDef> ButtonsOf(uint32_t type) {
    switch (type & kMbButtonMask) {
    case 1:
        return {{"OK", kIdOk, QMessageBox::AcceptRole}, {"Annulla", kIdCancel, QMessageBox::RejectRole}};
    case 3:
        return {{"&Sì", kIdYes, QMessageBox::YesRole},
                {"&No", kIdNo, QMessageBox::NoRole},
                {"Annulla", kIdCancel, QMessageBox::RejectRole}};
    case 4:
        return {{"&Sì", kIdYes, QMessageBox::YesRole}, {"&No", kIdNo, QMessageBox::NoRole}};
    default:
        return {{"OK", kIdOk, QMessageBox::AcceptRole}};
    }
}

// A modal dialog wins over the main window, so that a box raised from inside a mask opens above
// that mask. The result may be null, which leaves the new window without a parent.
QWidget* ActiveOwner(const ShellWindows& windows) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return windows.mainWindow ? windows.mainWindow() : nullptr;
}

} // namespace

QString DialogStartFolder(const QString& documentPath) {
    if (!documentPath.isEmpty()) {
        const QFileInfo document(documentPath);
        if (document.absoluteDir().exists()) return document.absolutePath();
    }
    return DocumentsFolder();
}

int32_t ShowEngineMessageBox(QWidget* owner, const QString& text, const QString& caption, uint32_t type) {
    QMessageBox box(IconOf(type), caption, text, QMessageBox::NoButton, owner);
    const std::vector<ButtonDef> defs = ButtonsOf(type);
    std::vector<std::pair<QAbstractButton*, int32_t>> buttons;
    for (const ButtonDef& def : defs)
        buttons.emplace_back(box.addButton(QString::fromUtf8(def.text), def.role), def.id);
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    // In a Yes and No box Escape presses No. A lone OK needs no setting, since Qt lets Escape
    // press a box's only button.
    if (defs.size() > 1) box.setEscapeButton(buttons.back().first);
    box.exec();
    for (const auto& [button, id] : buttons)
        if (box.clickedButton() == button) return id;
    return defs.size() > 1 ? defs.back().id : kIdOk;
}

int32_t ShowSelectList(const pxr::shell::SelectListRequest& request) {
    QStringList items;
    for (const std::string& item : request.items)
        items << platform::AnsiToQString(item);
    return static_cast<int32_t>(
        RunSelectList(platform::AnsiToQString(request.title), items, request.selected));
}

void InstallShellCallbacks(ShellWindows windows) {
    pxr::shell::SetMessageBoxHook([windows](const pxr::shell::MessageBoxRequest& request) {
        return ShowEngineMessageBox(ActiveOwner(windows), platform::AnsiToQString(request.text),
                                    platform::AnsiToQString(request.caption), request.type);
    });
    pxr::shell::SetDocumentTitleHook([windows](DOCWindow) {
        return windows.documentTitle ? platform::QStringToAnsi(windows.documentTitle()) : std::string();
    });
    pxr::shell::SetSelectListHook(&ShowSelectList);
    pxr::shell::SetFileDialogHook([windows](const pxr::shell::FileDialogRequest& request, std::string& path) {
        QStringList filters;
        // The filter list alternates label and pattern. Testing i + 1 skips an unpaired last entry
        // and an empty list, so five entries give two filters.
        for (size_t i = 0; i + 1 < request.filter.size(); i += 2)
            filters << ToolkitNameFilter(platform::AnsiToQString(request.filter[i]),
                                         platform::AnsiToQString(request.filter[i + 1]));
        QWidget* owner = ActiveOwner(windows);
        const QString caption = platform::AnsiToQString(request.title);
        // A proposal without a folder (or none at all) starts beside the open project, never in
        // the folder the program happened to be started from.
        QString proposed = QString::fromStdString(request.proposed);
        // With /work/a.pxr open, "b.pxr" becomes /work/b.pxr, provided /work exists; an absolute
        // proposal is kept.
        if (proposed.isEmpty() || QFileInfo(proposed).isRelative())
            proposed = QDir(DialogStartFolder(windows.documentPath ? windows.documentPath() : QString()))
                           .filePath(proposed);
        QString chosen;
        // Kind 2 asks for a name to save under; any other kind opens an existing file. Saving
        // needs a dialog object because its options and AddChosenFilterSuffix must be applied
        // before exec.
        if (request.kind == 2) {
            QFileDialog dialog(owner, caption, proposed, filters.join(QStringLiteral(";;")));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
            AddChosenFilterSuffix(dialog);
            if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles().value(0);
        } else {
            chosen =
                QFileDialog::getOpenFileName(owner, caption, proposed, filters.join(QStringLiteral(";;")));
        }
        // A cancelled dialog leaves chosen empty, so path is overwritten with an empty string and
        // the hook returns false.
        path = chosen.toStdString();
        return !chosen.isEmpty();
    });
    // The masks open over the window that is active now (a mask over the main window, or the
    // main window itself).
    pxr::shell::SetRecordFormHook([windows](MaskDescriptor& descriptor, int32_t flags) {
        CDOCDlgInputDlg dialog(descriptor, flags, ActiveOwner(windows));
        return static_cast<int32_t>(dialog.DoModal());
    });
    pxr::shell::SetGridMaskHook([windows](MaskDescriptor& descriptor, int32_t flags) {
        CDOCMaskInputDlg dialog(descriptor, flags, ActiveOwner(windows));
        return static_cast<int32_t>(dialog.DoModal());
    });
    pxr::shell::InstallFatalErrorExit();
}

} // namespace pxr::app
