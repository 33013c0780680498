// The folder browser: a dialog that picks a folder, opened on an initial folder and showing the
// path of the folder under the cursor as its status text. OnInitialized and OnSelChanged are the
// points where a caller's subclass can act on the two moments.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

class CLVBrowseForFolder {
  public:
    explicit CLVBrowseForFolder(const QString& title = {}, const QString& initialFolder = {})
        : m_strTitle(title), m_strInitialFolder(initialFolder) {}
    virtual ~CLVBrowseForFolder() = default;

    // Runs the browser; the chosen folder, or empty when the user cancels.
    QString Browse(QWidget* owner = nullptr);

    // The browser is shown: it selects the initial folder (when there is one) and shows it.
    virtual void OnInitialized();
    // The folder under the cursor changed to path (empty when it names no folder).
    virtual void OnSelChanged(const QString& path);

    QString m_strTitle;
    QString m_strInitialFolder;
    QString m_strStatusText; // what the browser shows as its status text
    QFileDialog* m_hWnd = nullptr; // the running browser, none outside Browse
};
