// The document manager's file prompts (open, save as): they start in the manager's default
// folder and move it to the folder of each file chosen, and offer the filters of the document
// templates followed by "all files".
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The file filter of a document template: its name ("Documenti Torvelimax") and extension (".grc").
struct CLVDocFilter {
    QString m_strFilterName;
    QString m_strFilterExt;
};

class CLVDocManager {
  public:
    // The folder prompts start in; a closing "/" is dropped.
    void SetDefaultFolder(const QString& path);
    const QString& DefaultFolder() const { return m_szDefaultFolder; }

    // Asks for a file: titled by string titleId, starting in the default folder with fileName
    // proposed. With a template only its filter is offered, else the filter of every template in
    // m_aTemplates (a template without a name or an extension offers none); "Tutti i file (*.*)"
    // comes last. The first template filter gives the extension added to a typed name. On OK
    // fileName is the chosen file and its folder becomes the default folder; true exactly then.
    bool DoPromptFileName(QString& fileName, int32_t titleId, bool open, const CLVDocFilter* docTemplate);

    // The filters of the manager's document templates, in order.
    std::vector<CLVDocFilter> m_aTemplates;

  private:
    QString m_szDefaultFolder;
};
