/*
 * Prepares a file dialog request from the default folder, the proposed name and the template
 * filters, runs the dialog, and takes over the answer only when a file was chosen. The folder of
 * that file is then where the next prompt starts.
 */
#include "cad/app/doc_manager.h"

#include "cad/shell/file_dialog.h"
#include "cad/shell/shell_message.h"

namespace {

inline constexpr int32_t kAllFilesFilter = 61442; // "Tutti i file (*.*)"

// Appends the template's filter when it has a name and an extension; the first one appended
// also gives the default suffix (the extension without its dot).
void AppendFilterSuffix(FileDialogRequest& request, const CLVDocFilter& filter) {
    if (filter.m_strFilterName.isEmpty() || filter.m_strFilterExt.isEmpty()) return;
    if (request.filters.isEmpty()) {
        // An extension ".grc" gives the suffix "grc". The filter index counts from 1, so 1 selects
        // this first filter.
        request.defaultSuffix = filter.m_strFilterExt.mid(1);
        request.filterIndex = 1;
    }
    request.filters.append(FileFilterEntry(filter.m_strFilterName, filter.m_strFilterExt));
}

} // namespace

void CLVDocManager::SetDefaultFolder(const QString& path) {
    m_szDefaultFolder = path;
    if (m_szDefaultFolder.endsWith(QLatin1Char('/'))) m_szDefaultFolder.chop(1);
}

bool CLVDocManager::DoPromptFileName(QString& fileName, int32_t titleId, bool open,
                                     const CLVDocFilter* docTemplate) {
    FileDialogRequest request;
    request.open = open;
    request.title = ShellString(titleId);
    request.folder = m_szDefaultFolder;
    request.fileName = fileName;
    if (docTemplate) {
        AppendFilterSuffix(request, *docTemplate);
    } else {
        for (const CLVDocFilter& filter : m_aTemplates)
            AppendFilterSuffix(request, filter);
    }
    request.filters.append(FileFilterEntry(ShellString(kAllFilesFilter), QStringLiteral("*.*")));

    FileDialogAnswer answer;
    answer.filterIndex = request.filterIndex;
    // On cancel or an empty path, fileName and the default folder keep their values.
    if (!RunFileDialog(request, answer) || answer.path.isEmpty()) return false;
    fileName = answer.path;
    // Cuts at the last slash: "/a/b/c.grc" gives "/a/b", the form without a closing slash that
    // SetDefaultFolder also stores.
    m_szDefaultFolder = answer.path.left(answer.path.lastIndexOf(QLatin1Char('/')));
    return true;
}
