// The document probe run as the user runs PXR: a process of its own with a file on its command
// line, its boxes and lists read from its standard output.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "testsupport/runtime_processes.h"

namespace pxrtest {

// The document probe (a PXR whose boxes are written to its output and answered) started with path
// on its command line; save tells it what to do after the start (see the probe).
class Probe {
  public:
    Probe(const QString& home, const QString& path, const QString& save = QString())
        : runtime_(home + "/runtime") {
        QDir(home).mkpath(QStringLiteral("runtime"));
        QDir(home).mkpath(QStringLiteral("config"));
        QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
        environment.insert("XDG_CONFIG_HOME", home + "/config");
        environment.remove("PXR_PROBE_SAVE");
        if (!save.isEmpty()) environment.insert("PXR_PROBE_SAVE", save);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral(PXR_DOCUMENT_PROBE), {path});
    }
    ~Probe() {
        process_.kill();
        process_.waitForFinished(30000);
        // The CAD program the probe started, which no client is left to close; a later probe of
        // the same home would otherwise find it.
        testsupport::EndProcessesOfRuntime(runtime_.toStdString());
    }

    // Reads the output until it holds text; false when the program ended or a minute passed first.
    bool WaitFor(const QString& text) {
        if (!process_.waitForStarted(30000)) return false;
        while (!output_.contains(text)) {
            if (!process_.waitForReadyRead(60000)) break;
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
        }
        return output_.contains(text);
    }
    // Waits for the end; true when the program ended by itself with exit code 0.
    bool EndsNormally() {
        process_.waitForFinished(60000);
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Lets a holding probe go on to its end.
    void Release() {
        process_.write("\n");
        process_.closeWriteChannel();
    }
    void Kill() {
        process_.kill();
        process_.waitForFinished(30000);
    }
    // The texts of the boxes the user saw, in order.
    QStringList Boxes() const {
        QStringList boxes;
        for (qsizetype at = output_.indexOf("box ["); at >= 0; at = output_.indexOf("box [", at + 1)) {
            const qsizetype end = output_.indexOf("]\n", at);
            boxes << output_.mid(at + 5, end - at - 5);
        }
        return boxes;
    }
    const QString& Output() const { return output_; }
    // The message lists the user saw, in order: "[title] line | line ...".
    QStringList Lists() const {
        QStringList lists;
        for (qsizetype at = output_.indexOf("list ["); at >= 0; at = output_.indexOf("list [", at + 1)) {
            const qsizetype end = output_.indexOf('\n', at);
            lists << output_.mid(at + 5, end - at - 5);
        }
        return lists;
    }

  private:
    QString runtime_;
    QProcess process_;
    QString output_;
};

} // namespace pxrtest
