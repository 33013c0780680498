/*
 * Runs a modal Qt folder dialog and returns the path picked, while m_hWnd points at the dialog so
 * that the two handlers can reach it.
 */
#include "cad/shell/folder_browser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "platform/ui/win_app.h"

void CLVBrowseForFolder::OnInitialized() {
    if (m_strInitialFolder.isEmpty() || !m_hWnd) return;
    m_hWnd->setDirectory(m_strInitialFolder);
    m_strStatusText = m_strInitialFolder;
}

void CLVBrowseForFolder::OnSelChanged(const QString& path) {
    m_strStatusText = path;
}

QString CLVBrowseForFolder::Browse(QWidget* owner) {
    QFileDialog dialog(owner, m_strTitle);
    SpeakProgramLanguage(dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    m_hWnd = &dialog;
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this](const QString& path) {
        // A highlighted file is passed on as an empty path, which clears the status text.
        OnSelChanged(QFileInfo(path).isDir() ? path : QString());
    });
    // The zero delay puts the call into the event loop that exec starts, when m_hWnd is already
    // set.
    QTimer::singleShot(0, &dialog, [this] { OnInitialized(); });
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_hWnd = nullptr;
    return chosen ? dialog.selectedFiles().first() : QString();
}
