/*
 * Finds the temporary copies that an earlier run left behind and lets the user turn them into
 * documents, drop them or stop. Copies in the private folder are gathered and offered together at
 * start-up; a copy beside its document is traced by a small note file, written while the document
 * is in use and removed afterwards. Both searches pass over copies that cannot be opened and offer
 * only readable ones. The dialog for a single document returns a result code to its caller, and
 * itself removes the copy only after saving it elsewhere.
 */
#include "cad/app/autosave_dialogs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>

#include "cad/app/cad_doc.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/file_dialog.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/temp_folder.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/win_app.h"

namespace {

constexpr int32_t kTemplateTemp = 280;
constexpr int32_t kTemplateExist = 267;
constexpr int kStaticMessage = 1513;
constexpr int kStaticFolder = 1514;
constexpr int kFirstChoice = 1599;
constexpr int kLastChoice = 1602;
constexpr int kAdvanced = 1697;
constexpr int kDocName = 1691;
constexpr int kDocDate = 1692;
constexpr int kDocSize = 1693;
constexpr int kTempName = 1694;
constexpr int kTempDate = 1695;
constexpr int kTempSize = 1696;
// The choice is the button's position counted from 1599, as DDX_Radio reports it: button 1601
// gives 2.
constexpr int32_t kChoiceRecover = 0;
constexpr int32_t kChoiceDelete = 1;
constexpr int32_t kChoiceConvert = 2;
constexpr int32_t kChoiceStop = 3;
constexpr int32_t kStrSizeFormat = 2130;
constexpr int32_t kStrRecovered = 457;
constexpr int32_t kStrSaveAsTitle = 61441;
constexpr int32_t kStrAllFiles = 61442;

// The format takes at most two %s, and a single one leaves b unused. Both go in as UTF-8, which
// QString::asprintf expects for %s.
QString Filled(const QString& format, const QString& a, const QString& b = QString()) {
    const QByteArray first = a.toUtf8();
    const QByteArray second = b.toUtf8();
    return QString::asprintf(format.toUtf8().constData(), first.constData(), second.constData());
}

// Copies source over target; tells the user when that fails.
bool CopyCopy(const QString& source, const QString& target) {
    // Callers remove the source only on true, so a failed copy loses nothing.
    if (CopyFileReplacing(source, target)) return true;
    ShellMessageBox(
        ShellString(kStrCopyFailed).arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)),
        platform::MessageIcon::Exclamation);
    return false;
}

// The note of a document's copy kept beside it: a file in the private temporary folder named after
// the copy's path and holding it, so that the next start finds the copies an abnormal end left
// beside documents as it finds those in the folder itself.
constexpr char kCopyNotePrefix[] = "COPIA-";
constexpr char kCopyNoteSuffix[] = ".NOTA";

// A hash keeps the name short and free of slashes whatever the path: 6 characters of prefix, 20
// hexadecimal digits and 5 of suffix make 31. The same path gives the same name, which is how the
// note is found again. The folder text is joined directly, so it must end with a slash.
QString CopyNotePath(const QString& copy) {
    const QString folder = QString::fromStdString(CadTempFolder());
    if (folder.isEmpty() || copy.isEmpty()) return QString();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(copy), QCryptographicHash::Sha1).toHex();
    return folder + QLatin1String(kCopyNotePrefix) + QString::fromLatin1(hash.left(20)) +
           QLatin1String(kCopyNoteSuffix);
}

// Copies inside the private folder need no note, as RecoverOrphanTempFiles lists that folder
// itself. The .TMP test minds case.
bool BesideDocument(const QString& copy) {
    const QString folder = QString::fromStdString(CadTempFolder());
    return !copy.isEmpty() && !folder.isEmpty() && !copy.startsWith(folder) &&
           copy.endsWith(QStringLiteral(".TMP"));
}

} // namespace

void NoteCopyBesideDocument(const QString& copy) {
    if (!BesideDocument(copy)) return;
    const QString note = CopyNotePath(copy);
    if (note.isEmpty() || QFileInfo::exists(note)) return;
    QFile file(note);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(copy.toUtf8());
}

void ForgetCopyBesideDocument(const QString& copy) {
    if (!BesideDocument(copy)) return;
    if (const QString note = CopyNotePath(copy); !note.isEmpty()) QFile::remove(note);
}

QString DocumentWithCopyLeftBehind() {
    const QString folder = QString::fromStdString(CadTempFolder());
    if (folder.isEmpty()) return QString();
    const QDir dir(folder);
    QString offered;
    QDateTime newest;
    const QStringList notes =
        dir.entryList({QLatin1String(kCopyNotePrefix) + QStringLiteral("*") + QLatin1String(kCopyNoteSuffix)},
                      QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : notes) {
        const QString note = dir.filePath(entry);
        QFile file(note);
        // A note that cannot be read gives an empty path, which the next test rejects, and the
        // note is removed.
        const QString copy = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        file.close();
        if (!BesideDocument(copy) || !QFileInfo::exists(copy)) {
            QFile::remove(note);
            continue;
        }
        // A copy that a running program holds is its own business.
        CLockedFile probe;
        if (!probe.Open(copy, platform::OpenMode::Read)) continue;
        probe.Close();
        // Taking off .TMP gives the document: Plan.grc.TMP belongs to Plan.grc.
        const QString document = copy.left(copy.size() - 4);
        const QFileInfo copyInfo(copy);
        // As opening the document by name: only a whole copy newer than the document is offered;
        // any other is nothing to recover, and its note goes.
        if (copyInfo.size() == 0 || !QFileInfo::exists(document) ||
            copyInfo.lastModified() <= QFileInfo(document).lastModified() || !IsReadableDocumentCopy(copy)) {
            QFile::remove(note);
            continue;
        }
        // One document is offered per start; the notes of older copies stay, so those can be
        // offered later.
        if (offered.isEmpty() || copyInfo.lastModified() > newest) {
            offered = document;
            newest = copyInfo.lastModified();
        }
    }
    return offered;
}

// Start-up dialog.

CAutoSaveTempDlg::CAutoSaveTempDlg(QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), kTemplateTemp), parent) {}

BOOL CAutoSaveTempDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (QWidget* folder = GetDlgItem(kStaticFolder))
        SetWindowText(folder, Filled(GetWindowText(folder), QDir::toNativeSeparators(m_strFolder)));
    m_nChoice = 0;
    UpdateData(FALSE);
    return TRUE;
}

void CAutoSaveTempDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kFirstChoice, m_nChoice);
}

// Choosing to delete removes the listed copies; choosing to convert asks for a target for each.
// Cancelling either dialog returns FALSE, on which CCADApp::InitInstance ends the start.
BOOL RecoverOrphanTempFiles() {
    const QString folder = QString::fromStdString(CadTempFolder());
    if (folder.isEmpty()) return TRUE;
    // Undo stacks, exchange files and logs of a run that ended abnormally hold nothing to offer.
    RemoveLeftoverScratchFiles();
    QStringList copies;
    QStringList names;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!entry.endsWith(QStringLiteral(".GRC.TMP"), Qt::CaseInsensitive)) continue;
        const QString path = dir.filePath(entry);
        // A copy that a running program holds is its own business.
        CLockedFile probe;
        if (!probe.Open(path, platform::OpenMode::Read)) continue;
        probe.Close();
        // An empty copy is removed at once, whereas one that fails the reading test below stays on
        // disk.
        if (QFileInfo(path).size() == 0) {
            QFile::remove(path);
            continue;
        }
        // A copy that is not a whole document is never offered in place of one.
        if (!IsReadableDocumentCopy(path)) continue;
        // Both lists grow together, so one index serves the copy and its proposed name:
        // Plan.GRC.TMP is proposed as Plan.GRC.
        copies.push_back(path);
        names.push_back(entry.left(entry.size() - 4));
    }
    if (copies.isEmpty()) return TRUE;

    CAutoSaveTempDlg dialog;
    dialog.m_strFolder = folder;
    if (dialog.DoModal() != IDOK) return FALSE;
    if (dialog.m_nChoice == 1) {
        for (const QString& copy : copies)
            QFile::remove(copy);
        return TRUE;
    }
    for (qsizetype i = 0; i < copies.size(); ++i) {
        CLVFileDialog save(false, QString(), QString(), QString(), names[i]);
        save.m_aFilterNames.append(QStringLiteral("CAD files (*.grc) "));
        save.m_aFilterExts.append(QStringLiteral("*.grc"));
        // Cancelling here leaves this copy and the ones after it for the next start; those already
        // saved are gone.
        if (save.DoModal() != kFileDialogOk) return FALSE;
        if (CopyCopy(copies[i], save.GetPathName())) QFile::remove(copies[i]);
    }
    return TRUE;
}

// Dialog of a document's own copy.

CAutoSaveExistDlg::CAutoSaveExistDlg(QWidget* parent)
    : CDialog((RegisterCadDialogTemplates(), kTemplateExist), parent) {}

// The number is given in the largest unit of which it holds at least one: 3145728 bytes are 3072
// KB, and from 1024 KB up the unit is MB, so 3.00 MB. String 2130 must take a double, a string and
// an unsigned number in that order.
QString CAutoSaveExistDlg::SizeText(uint64_t bytes) {
    const uint32_t low = static_cast<uint32_t>(bytes);
    const double kilobytes = low / 1024.0; // with its fraction: 5366 bytes are 5.24 KB
    double shown = kilobytes;
    const char* unit = "KB";
    if (kilobytes >= 1048576.0) {
        shown = kilobytes / 1048576.0;
        unit = "GB";
    } else if (kilobytes >= 1024.0) {
        shown = kilobytes / 1024.0;
        unit = "MB";
    }
    return QString::asprintf(ShellString(kStrSizeFormat).toUtf8().constData(), shown, unit, low);
}

void CAutoSaveExistDlg::DescribeFile(const QString& path, QString& name, QString& date, QString& size) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // The name is set before the file is looked for, so a missing file still shows it.
    name = slash > 0 ? path.mid(slash + 1) : path;
    const QFileInfo info(path);
    if (!info.exists()) return;
    const QDateTime written = info.lastModified().toUTC();
    const QLocale locale = QLocale::system();
    date = locale.toString(written.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           written.time().toString(QStringLiteral("HH:mm:ss"));
    size = SizeText(static_cast<uint64_t>(info.size()));
}

BOOL CAutoSaveExistDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (QWidget* message = GetDlgItem(kStaticMessage))
        SetWindowText(message, Filled(GetWindowText(message), QDir::toNativeSeparators(m_strDocPath)));
    // Has to run before the button's text is filled below, which uses the document name, and
    // before UpdateData shows the fields.
    DescribeFile(m_strDocPath, m_strDocName, m_strDocDate, m_strDocSize);
    DescribeFile(m_strTempPath, m_strTempName, m_strTempDate, m_strTempSize);
    if (QWidget* recover = GetDlgItem(kFirstChoice))
        SetWindowText(recover,
                      Filled(GetWindowText(recover), m_strDocName, m_strDocName + QStringLiteral(".SAV")));
    m_nChoice = kChoiceRecover;
    // Filling the edit fields raises EN_CHANGE; the flag keeps OnCommand from filling them again
    // in answer.
    m_bShowing = true;
    UpdateData(FALSE);
    m_bShowing = false;
    UpdateControls();
    return TRUE;
}

void CAutoSaveExistDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kFirstChoice, m_nChoice);
    DDX_Text(pDX, kDocName, m_strDocName);
    DDX_Text(pDX, kDocDate, m_strDocDate);
    DDX_Text(pDX, kDocSize, m_strDocSize);
    DDX_Text(pDX, kTempName, m_strTempName);
    DDX_Text(pDX, kTempDate, m_strTempDate);
    DDX_Text(pDX, kTempSize, m_strTempSize);
    DDX_Check(pDX, kAdvanced, m_bAdvanced);
}

void CAutoSaveExistDlg::UpdateControls() {
    // Buttons 1601 and 1602, keeping the copy under another name and stopping, need the advanced
    // box.
    for (int id : {kFirstChoice + 2, kLastChoice})
        if (QWidget* radio = GetDlgItem(id)) radio->setEnabled(m_bAdvanced != 0);
    // Only the fields of the file that will be kept lose their read-only state: the document's for
    // delete, the copy's for recover, neither for the other two choices.
    for (int id : {kDocName, kDocDate, kDocSize})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setReadOnly(m_nChoice != kChoiceDelete);
    for (int id : {kTempName, kTempDate, kTempSize})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setReadOnly(m_nChoice != kChoiceRecover);
}

BOOL CAutoSaveExistDlg::OnCommand(int id, UINT notifyCode) {
    if (id >= kFirstChoice && id <= kLastChoice && notifyCode == BN_CLICKED) {
        UpdateData(TRUE);
        UpdateControls();
        return TRUE;
    }
    if (id == kAdvanced && notifyCode == BN_CLICKED) {
        UpdateData(TRUE);
        // Clearing the advanced box disables these two choices, so a selection on one of them
        // returns to recover.
        if (!m_bAdvanced && (m_nChoice == kChoiceConvert || m_nChoice == kChoiceStop)) {
            m_nChoice = kChoiceRecover;
            UpdateData(FALSE);
        }
        UpdateControls();
        return TRUE;
    }
    if (id >= kDocName && id <= kTempSize && notifyCode == EN_CHANGE) {
        // The texts describe files: whatever is typed, the stored values come back.
        if (!m_bShowing) {
            m_bShowing = true;
            UpdateData(FALSE);
            m_bShowing = false;
        }
        return TRUE;
    }
    return CDialog::OnCommand(id, notifyCode);
}

// Recover ends with its own code and stop with IDCANCEL. IDOK has two meanings: after delete the
// copy is still on disk, since nothing is removed here for it, while after a save under another
// name it is already gone.
void CAutoSaveExistDlg::OnOK() {
    // Only the choice is read: the six texts are the dialog's own.
    CDataExchange exchange(this, TRUE);
    DDX_Radio(&exchange, kFirstChoice, m_nChoice);
    switch (m_nChoice) {
    case kChoiceRecover:
        EndDialog(kRecoverTempCopy);
        return;
    case kChoiceDelete:
        EndDialog(IDOK);
        return;
    case kChoiceStop:
        EndDialog(IDCANCEL);
        return;
    case kChoiceConvert: {
        const QString filterName = m_pTemplate ? m_pTemplate->GetDocString(3) : QString();
        const QString ext = m_pTemplate ? m_pTemplate->GetDocString(4) : QString();
        FileDialogRequest request;
        request.open = false;
        request.title = ShellString(kStrSaveAsTitle);
        if (!filterName.isEmpty() && !ext.isEmpty()) request.filters.append(FileFilterEntry(filterName, ext));
        request.filters.append(FileFilterEntry(ShellString(kStrAllFiles), QStringLiteral("*.*")));
        request.defaultSuffix = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
        QString proposed = m_strDocPath;
        // Plan.grc loses its extension first, so that text 457 lands between the name and .grc
        // rather than after it.
        if (!ext.isEmpty() && proposed.endsWith(ext, Qt::CaseInsensitive)) proposed.chop(ext.size());
        request.fileName = proposed + ShellString(kStrRecovered) + ext;
        request.folder = QFileInfo(m_strDocPath).absolutePath();
        FileDialogAnswer answer;
        // After a cancelled prompt or a failed copy the dialog stays open, and another choice can
        // be made.
        if (!RunFileDialog(request, answer) || answer.path.isEmpty()) return;
        if (!CopyCopy(m_strTempPath, answer.path)) return;
        QFile::remove(m_strTempPath);
        EndDialog(IDOK);
        return;
    }
    default:
        return;
    }
}
