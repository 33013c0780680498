// The program's file dialog that remembers, per dialog name (its key), the folder of the last
// file chosen and the filter last used, in the profile section "DefaultDirectory" (keys "<key>"
// and "<key>_Filter").
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Results of DoModal.
inline constexpr int32_t kFileDialogOk = 1;
inline constexpr int32_t kFileDialogCancel = 2;

// What a file dialog is asked to show, and what the user chose.
struct FileDialogRequest {
    bool open = true;        // open an existing file, else save
    QString title;           // the window title; empty: the toolkit's own
    QString folder;          // the folder it starts in
    QString fileName;        // the initial file name
    QStringList filters;     // "description (pattern)" entries
    int32_t filterIndex = 1; // 1-based, the filter shown first
    QString defaultSuffix;   // added to a typed name without an extension
};
struct FileDialogAnswer {
    QString path;
    int32_t filterIndex = 1; // 1-based
};

class CLVFileDialog {
  public:
    // The dialog starts in the folder remembered under key, else in defaultFolder.
    CLVFileDialog(bool open, const QString& key, const QString& defaultFolder, const QString& defaultExt,
                  const QString& fileName);

    // Shows the dialog; on OK remembers the chosen file's folder and the filter in the profile.
    int32_t DoModal();
    // The chosen file after OK.
    QString GetPathName() const { return m_strPathName; }
    // The 1-based filter chosen with it.
    int32_t GetFilterIndex() const { return m_nFilterIndex; }
    // Remembers the chosen path as the key's folder when it names an existing folder, else the
    // folder of the chosen file (for callers whose choice may be a folder).
    void SaveDefaultDirectory() const;

    QString m_strKey;
    QString m_strInitialDir;
    QString m_strTitle; // the window title; empty: the toolkit's own
    // Filter pairs appended by the caller: a description and a pattern or extension ("*.grc").
    QStringList m_aFilterNames;
    QStringList m_aFilterExts;

  private:
    bool m_bOpen;
    QString m_strDefaultExt;
    QString m_strFileName;
    QString m_strPathName;
    int32_t m_nFilterIndex = 1;
};

// Runs the window of a file dialog: true with the answer filled on OK, false on cancel.
// Installing nullptr restores the default (the toolkit's file dialog); returns the runner
// installed before. Tests install a runner that answers without a window.
using FileDialogRunner = bool (*)(const FileDialogRequest& request, FileDialogAnswer& answer);
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);
// The toolkit's filter entry of a description and an extension or pattern list (".grc", "*.grc",
// "*.wmf;*.emf"): "description (*.grc)", the description's own bracketed list replaced.
QString FileFilterEntry(const QString& description, const QString& ext);
// Runs the installed runner.
bool RunFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer);
