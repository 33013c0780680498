/*
 * Connects the procedure tree's outside actions to Qt and the user's settings through one host
 * object, which outlives each call. A request is matched against permission lines kept as text,
 * and consent questions raised during a run are put off to a timer. Started programs stay in a map
 * from id to process until they are released. The callbacks in the shell supply what belongs to
 * the main window, and nearly each one is tested first because it may be empty.
 */
#include "cad/procedure/action_program_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <map>

#include "cad/engine/procedure/tree/action_host.h"
#include "cad/procedure/program_confirm.h"
#include "uilib/profile_cache.h"

namespace {

// The permissions the user gave, in the user's own settings: one line per permission, its kind,
// document, target and arguments percent-encoded and separated by blanks.
const QString kPermissionSection = QStringLiteral("ProcedureActions");
const QString kPermissionKey = QStringLiteral("Allowed");

// Percent-encoding turns blanks and line breaks inside a field into codes, so the blank can
// separate fields and the newline can separate permissions. Document "a b" becomes a%20b. An empty
// field leaves two blanks in a row or one at the end, and splitting still yields four fields.
QByteArray PermissionLine(const ActionRequest& request) {
    const auto field = [](const std::string& text) {
        return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding();
    };
    return QByteArray::number(static_cast<int32_t>(request.kind)) + ' ' + field(request.document) + ' ' +
           field(request.target) + ' ' + field(request.arguments);
}

QList<QByteArray> KeptPermissionLines() {
    const QByteArray text = LVGetProfileString(kPermissionSection, kPermissionKey, QString()).toLatin1();
    QList<QByteArray> lines = text.split('\n');
    // Splitting an empty setting yields one empty entry, which must not count as a permission.
    lines.removeAll(QByteArray());
    return lines;
}

void WritePermissionLines(const QList<QByteArray>& lines) {
    LVWriteProfileString(kPermissionSection, kPermissionKey, QString::fromLatin1(lines.join('\n')));
}

class QtActionHost : public ProcedureActionHost {
  public:
    ProcedureActionShell shell;

    std::string DocumentPath() override {
        return shell.documentPath ? shell.documentPath().toStdString() : std::string();
    }

    void Separators(char& list, char& decimal) override {
        const QString point = QLocale().decimalPoint();
        // Only a single ASCII character fits in a char. A longer or non-ASCII decimal sign falls
        // back to the point, and the list separator is then the comma.
        decimal = point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
        // Where the decimal separator is a comma, lists are separated by semicolons.
        list = decimal == ',' ? ';' : ',';
    }

    bool AskConsent(const ActionRequest& request) override {
        if (shell.askConsent) return shell.askConsent(request);
        return ConfirmProcedureAction(request, shell.dialogOwner ? shell.dialogOwner() : nullptr);
    }

    bool KeptPermission(const ActionRequest& request) override {
        // A permission holds only for an exact match of kind, document, target and arguments. One
        // changed argument makes the request a new one.
        return KeptPermissionLines().contains(PermissionLine(request));
    }

    void KeepPermission(const ActionRequest& request) override {
        QList<QByteArray> lines = KeptPermissionLines();
        const QByteArray line = PermissionLine(request);
        if (lines.contains(line)) return;
        lines.push_back(line);
        WritePermissionLines(lines);
    }

    void CopyKeptPermissions(const std::string& from, const std::string& to) override {
        QList<QByteArray> lines = KeptPermissionLines();
        // The count is taken before copies are appended, so the loop walks only the original
        // lines, and a changed size afterwards shows that something must be written. When both
        // paths are equal, each copy is already in the list and nothing is added.
        const qsizetype count = lines.size();
        for (qsizetype i = 0; i < count; ++i) {
            const QList<QByteArray> fields = lines[i].split(' ');
            if (fields.size() != 4 || QByteArray::fromPercentEncoding(fields[1]).toStdString() != from)
                continue;
            ActionRequest copy{static_cast<ActionKind>(fields[0].toInt()), to,
                               QByteArray::fromPercentEncoding(fields[2]).toStdString(),
                               QByteArray::fromPercentEncoding(fields[3]).toStdString()};
            const QByteArray line = PermissionLine(copy);
            if (!lines.contains(line)) lines.push_back(line);
        }
        if (lines.size() != count) WritePermissionLines(lines);
    }

    void ConsentsPending() override {
        if (offerScheduled_ || !QCoreApplication::instance()) return;
        offerScheduled_ = true;
        // A zero timer: the engine's message peek lets no timer run, so the question comes once
        // the run and the repaint that started it are over.
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            // Cleared before the question is asked, so that a consent falling due while the dialog
            // is open can schedule another round. Until then the flag merges repeated calls into
            // one timer.
            offerScheduled_ = false;
            if (OfferPendingConsents() && shell.redrawViews) shell.redrawViews();
        });
    }

    int32_t StartProgram(const std::string& program, const std::string& commandLine,
                         const std::string& folder) override {
        auto* process = new QProcess(QCoreApplication::instance());
        const QString path = QString::fromStdString(program);
        process->setProgram(path);
        // Quotes keep blanks together: the line x "a b" gives the two arguments x and a b.
        process->setArguments(QProcess::splitCommand(QString::fromStdString(commandLine)));
        // A document never saved has no folder: the program then starts in the folder the user
        // started this program in, as every program started from here would.
        if (!folder.empty()) process->setWorkingDirectory(QString::fromStdString(folder));
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // With the null device as input, a program that reads its standard input meets the end of
        // the file instead of waiting.
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            return 0;
        }
        // Counting up first makes the first id 1, which keeps 0 free to mean that the start
        // failed.
        const int32_t id = ++lastId_;
        processes_[id] = process;
        return id;
    }

    bool OpenWithDesktop(const std::string& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    }

    bool WaitProgram(int32_t id, int32_t milliseconds) override {
        const auto found = processes_.find(id);
        // An id that is unknown or already released counts as finished, so a caller does not wait
        // for it.
        if (found == processes_.end()) return true;
        QProcess* process = found->second;
        // The state is tested first because waitForFinished also answers false for a process that
        // is no longer running, which would look like a timeout.
        return process->state() == QProcess::NotRunning || process->waitForFinished(milliseconds);
    }

    void ReleaseProgram(int32_t id) override {
        const auto found = processes_.find(id);
        if (found == processes_.end()) return;
        QProcess* process = found->second;
        processes_.erase(found);
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return;
        }
        // Destroying a running QProcess would kill the program. The object therefore stays alive
        // without an id and deletes itself once the program ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }

    void GetPrinterBlocks(std::vector<uint8_t>& names, std::vector<uint8_t>& mode) override {
        // Without the callback both vectors keep what the caller put in them.
        if (!shell.printerBlocks) return;
        QByteArray n, m;
        shell.printerBlocks(n, m);
        names.assign(n.begin(), n.end());
        mode.assign(m.begin(), m.end());
    }

    bool SetPrinterBlocks(const std::vector<uint8_t>& names, const std::vector<uint8_t>& mode) override {
        const auto bytes = [](const std::vector<uint8_t>& block) {
            return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
        };
        return shell.setPrinterBlocks && shell.setPrinterBlocks(bytes(names), bytes(mode));
    }

    void SetProcedurePrinting(bool on) override {
        if (shell.setProcedurePrinting) shell.setProcedurePrinting(on);
    }

  private:
    bool offerScheduled_ = false;
    int32_t lastId_ = 0;
    std::map<int32_t, QProcess*> processes_;
};

} // namespace

void InstallProcedureActions(ProcedureActionShell shell) {
    // The static object keeps the registered pointer valid after this function returns. A later
    // call changes only the shell; the started processes and their ids remain.
    static QtActionHost host;
    host.shell = std::move(shell);
    SetProcedureActionHost(&host);
}
