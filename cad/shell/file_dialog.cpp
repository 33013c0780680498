/*
 * Shows a file dialog and keeps its last folder and filter in the profile under the dialog's key.
 * CLVFileDialog turns its members into a request, passes it to the runner held in gRunner and
 * stores the answer, so replacing the runner changes the window for RunFileDialog too. Title and
 * filter pairs must be set before DoModal, which reads them before the window opens.
 */
#include "cad/shell/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "platform/ui/file_filters.h"
#include "platform/ui/win_app.h"
#include "uilib/profile_cache.h"

namespace {

const QString kFileDialogSection = QStringLiteral("DefaultDirectory");
const QString kFilterSuffix = QStringLiteral("_Filter");

bool RunToolkitDialog(const FileDialogRequest& request, FileDialogAnswer& answer) {
    QFileDialog dialog(QApplication::activeWindow());
    SpeakProgramLanguage(dialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
    if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // The index is 1-based while the list counts from 0; value() returns an empty text for an
        // index outside it instead of failing.
        dialog.selectNameFilter(request.filters.value(request.filterIndex - 1));
    }
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.open && !request.filters.isEmpty()) AddChosenFilterSuffix(dialog, request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    answer.path = dialog.selectedFiles().first();
    // A filter not found in the list gives -1 + 1 = 0, which max raises to the first filter.
    answer.filterIndex =
        std::max<int32_t>(1, static_cast<int32_t>(request.filters.indexOf(dialog.selectedNameFilter())) + 1);
    return true;
}

// Shared by the whole program and never null, as SetFileDialogRunner puts the default in place of
// nullptr; it is therefore called unchecked.
FileDialogRunner gRunner = &RunToolkitDialog;

// The suffix the toolkit adds to a typed name: the extension without asterisks and dot.
QString SuffixOf(QString ext) {
    while (ext.startsWith(QLatin1Char('*')) || ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

// The path up to and including its last "/".
QString FolderOf(const QString& path) {
    // Without a "/" lastIndexOf gives -1, so left(0) returns an empty folder.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

CLVFileDialog::CLVFileDialog(bool open, const QString& key, const QString& defaultFolder,
                             const QString& defaultExt, const QString& fileName)
    : m_strKey(key), m_strInitialDir(LVGetProfileString(kFileDialogSection, key, defaultFolder)),
      m_bOpen(open), m_strDefaultExt(defaultExt), m_strFileName(fileName) {}

int32_t CLVFileDialog::DoModal() {
    FileDialogRequest request;
    request.open = m_bOpen;
    request.title = m_strTitle;
    request.folder = m_strInitialDir;
    request.fileName = m_strFileName;
    request.defaultSuffix = SuffixOf(m_strDefaultExt);
    // A description without its extension, or the reverse, is ignored.
    const int32_t pairs = static_cast<int32_t>(std::min(m_aFilterNames.size(), m_aFilterExts.size()));
    if (pairs > 0) {
        for (int32_t i = 0; i < pairs; ++i)
            request.filters.append(FileFilterEntry(m_aFilterNames[i], m_aFilterExts[i]));
        // The remembered number may come from a longer filter list: 5 with 3 pairs becomes 3. The
        // pairs > 0 test keeps clamp's bounds in order.
        request.filterIndex =
            std::clamp(LVGetProfileInt(kFileDialogSection, m_strKey + kFilterSuffix, 1), 1, pairs);
        request.defaultSuffix = SuffixOf(m_aFilterExts[request.filterIndex - 1]);
    }

    FileDialogAnswer answer;
    answer.filterIndex = request.filterIndex;
    // Cancel leaves the profile, path and filter index as they were.
    if (!gRunner(request, answer) || answer.path.isEmpty()) return kFileDialogCancel;
    m_strPathName = answer.path;
    m_nFilterIndex = answer.filterIndex;
    LVWriteProfileString(kFileDialogSection, m_strKey, FolderOf(answer.path));
    LVWriteProfileInt(kFileDialogSection, m_strKey + kFilterSuffix, answer.filterIndex);
    return kFileDialogOk;
}

QString FileFilterEntry(const QString& description, const QString& ext) {
    return ToolkitNameFilter(description, ext);
}

void CLVFileDialog::SaveDefaultDirectory() const {
    if (m_strPathName.isEmpty()) return;
    QString folder = FolderOf(m_strPathName);
    // For the folder "/a/b", FolderOf gives "/a/"; the disk check turns that into "/a/b/".
    if (QFileInfo(m_strPathName).isDir())
        folder = m_strPathName.endsWith(QLatin1Char('/')) ? m_strPathName : m_strPathName + QLatin1Char('/');
    LVWriteProfileString(kFileDialogSection, m_strKey, folder);
}

bool RunFileDialog(const FileDialogRequest& request, FileDialogAnswer& answer) {
    return gRunner(request, answer);
}

FileDialogRunner SetFileDialogRunner(FileDialogRunner runner) {
    FileDialogRunner previous = gRunner;
    gRunner = runner ? runner : &RunToolkitDialog;
    return previous;
}
