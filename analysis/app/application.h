// The application object of PXR: it starts the engine, keeps the program folder, the screen's
// DPI factor, the print languages and the session file, builds the run-time parts of the main
// menu (the language list) and tears everything down in order at the end.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "analysis/app/cad_link.h"
#include "analysis/app/session_file.h"
#include "platform/ui/menu.h"
#include "platform/ui/win_app.h"

namespace pxr::app {

class CDOCDoc;
class CDOCMainFrame;

inline constexpr UINT kFirstLanguageCommand = 21189; // one per print language, up to 21204
inline constexpr UINT kLastLanguageCommand = 21204;
inline constexpr UINT kLanguagePlaceholder = 21188;
inline constexpr int32_t kValuePrintLanguage = 21;
inline constexpr UINT kLoadUnitsCommand = 21160;
inline constexpr UINT kSaveUnitsCommand = 21161;

class CDOCApp : public CWinApp {
  public:
    CDOCApp();
    ~CDOCApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Adds the program's document template.
    virtual void RegisterDocTemplate() {}
    // Creates the session file and hands it to the engine; FALSE after the failure message.
    BOOL OpenSessionFile();
    // Opens a file in the one document: a changed project is offered for saving first.
    CDocument* OpenDocumentFile(const QString& path) override;

    const QString& ProgramFolder() const { return programFolder_; }
    int32_t DpiFactor() const { return dpiFactor_; }
    const QList<int32_t>& PrintLanguages() const { return printLanguages_; }
    const SessionFile& Session() const { return session_; }
    CDOCMainFrame* MainFrame() const;
    CDOCDoc* Document() const;

    // The link with the CAD program that shows the drawings.
    CCADLink m_cadLink;

  private:
    // The pop-up inside a pop-up of the menu bar whose first item is firstId (invalid: none).
    CMenu FindSecondLevelPopup(UINT firstId) const;
    void FillLanguageMenu();
    void OnFileOpenAsked();

    QString programFolder_;
    int32_t dpiFactor_ = 100;
    SessionFile session_;
    QList<int32_t> printLanguages_;
};

class CPXRApp : public CDOCApp {
  public:
    void RegisterDocTemplate() override;
};

// The folder of the program (ending with "/"), where its background picture lies.
QString ProgramFolder();

// The screen's DPI factor: logical dots per inch × 100 / 96, rounded.
int32_t DpiFactorOf(int dotsPerInch);

} // namespace pxr::app
