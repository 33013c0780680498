// The two places that offer back the temporary copies an abnormal end of the program left
// behind: at start-up, RecoverOrphanTempFiles finds the copies in the private temporary folder
// that no running program holds (dialog 280, CAutoSaveTempDlg: convert them into documents or
// delete them); when a document is opened whose own copy is newer, the document shows
// CAutoSaveExistDlg (dialog 267: take the copy, drop it, keep it under another name, or stop).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/ui/dialog.h"

class CDocTemplate;

// CAutoSaveExistDlg's result when the copy is to take the document file's place.
inline constexpr int kRecoverTempCopy = 1599;
inline constexpr int32_t kStrCopyFailed = 61700; // %1 the copy, %2 the chosen file

class CAutoSaveTempDlg : public CDialog {
  public:
    explicit CAutoSaveTempDlg(QWidget* parent = nullptr);

    int32_t m_nChoice = -1; // 0 convert the copies into documents, 1 delete them
    QString m_strFolder;    // the folder of the copies, shown in static 1514

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CAutoSaveExistDlg : public CDialog {
  public:
    explicit CAutoSaveExistDlg(QWidget* parent = nullptr);

    // Name, date of the last change (UTC) and size of a file; date and size stay as they were
    // when the file is missing.
    static void DescribeFile(const QString& path, QString& name, QString& date, QString& size);
    // The size text: "%.2f %s (%u byte)" in KB, MB or GB.
    static QString SizeText(uint64_t bytes);
    void UpdateControls();

    // 0 recover, 1 delete and go on, 2 keep the copy under another name, 3 stop; -1 before start.
    int32_t m_nChoice = -1;
    QString m_strDocName, m_strTempName;
    QString m_strDocDate, m_strTempDate;
    QString m_strDocSize, m_strTempSize;
    int32_t m_bAdvanced = 0;
    QString m_strDocPath;  // the document being opened; set by the caller
    QString m_strTempPath; // its temporary copy; set by the caller
    CDocTemplate* m_pTemplate = nullptr;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(int id, UINT notifyCode) override;
    void OnOK() override;

  private:
    bool m_bShowing = false;
};

// Offers the temporary copies left in the private temporary folder; FALSE when the user
// cancelled and the program is not to start.
BOOL RecoverOrphanTempFiles();

// A document's temporary copy kept beside the document (path + ".TMP") is noted in the private
// temporary folder while the document is open, and the note goes when the document closes: a
// note that outlives its program marks a copy an abnormal end left behind.
void NoteCopyBesideDocument(const QString& copy);
void ForgetCopyBesideDocument(const QString& copy);
// The document whose copy an abnormal end left beside it, a whole copy newer than the document
// that no running program holds (the newest of them); empty when there is none. Notes of copies
// with nothing to recover are dropped.
QString DocumentWithCopyLeftBehind();
