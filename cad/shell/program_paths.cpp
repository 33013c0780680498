/*
 * Works out where the program's data and exchange files live, and offers small helpers for file
 * names and locale text. SetupApplicationPaths hands the executable's folder to SetupProgramPaths,
 * which consults a machine-wide setting and a small text file and falls back to the program folder
 * when either gives nothing. The results land in the single ProgramFolders object behind
 * ApplicationFolders; its strings start out empty, so the set-up has to run before paths are built
 * from them.
 */
#include "cad/shell/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStringDecoder>
#include <QtDebug>
#include <algorithm>

#include "platform/core/windows_path.h"
#include "platform/ui/win_app.h"

namespace {

const QChar kSlash = QLatin1Char('/');

QString WithSlash(QString path) {
    if (!path.endsWith(kSlash)) path += kSlash;
    return path;
}

// A path from outside (a setting, a file) in this system's form: backslashes mapped, a relative
// path taken from base, closing "/".
QString MappedFolder(const QString& path, const QString& base) {
    // base must already end with "/", because the relative path is joined to it directly.
    // cleanPath drops a closing "/", so WithSlash comes last: "..\data" with base "/opt/t/" gives
    // "/opt/data/".
    const QString mapped = QString::fromStdString(platform::FromWindowsPath(path.toStdString()));
    return WithSlash(QDir::cleanPath(QDir::isAbsolutePath(mapped) ? mapped : base + mapped));
}

QString MachineSetting(const QString& applicationKey, const QString& name) {
    const QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QString::fromLatin1(kMakerKey),
                            applicationKey);
    // A missing setting reads as an empty string, which the caller treats like one that was left
    // blank.
    return machine.value(name).toString();
}

// The folder "GifData" names, or an empty string (with the reason logged) when it names none.
QString GifDataFolder(const QString& programFolder) {
    QFile file(programFolder + QString::fromLatin1(kGifDataFile));
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("%s cannot be read; the program folder is the exchange folder", qPrintable(file.fileName()));
        return {};
    }
    // One byte above the limit is read so that an overlong name shows: 1023 bytes and a newline
    // shrink to 1023 and pass, while 1024 bytes without a line end stay over the limit.
    QByteArray bytes = file.read(kMaxGifDataBytes + 1);
    const char* problem = nullptr;
    // An editor's line end is no part of the folder name.
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (bytes.size() > kMaxGifDataBytes)
        problem = "is too long";
    else if (bytes.isEmpty())
        problem = "is empty";
    else if (utf8.hasError())
        problem = "is not UTF-8 text";
    else if (std::any_of(text.begin(), text.end(),
                         [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        problem = "holds control characters";
    if (problem) {
        qWarning("%s %s; the program folder is the exchange folder", qPrintable(file.fileName()), problem);
        return {};
    }
    return MappedFolder(text, programFolder);
}

} // namespace

ProgramFolders& ApplicationFolders() {
    // Built on the first call, so code that runs during static initialisation can use it too.
    static ProgramFolders folders;
    return folders;
}

void StripPathSuffix(QString& path, const QString& folderName) {
    QString bare = path;
    if (bare.endsWith(kSlash)) bare.chop(1);
    if (folderName.isEmpty() || !bare.endsWith(folderName, Qt::CaseInsensitive)) return;
    // For "/opt/t/Release" and "RELEASE" rest is 14 - 7 = 7 and the character before it is "/", so
    // "/opt/t/" remains. For "/opt/t/MyRelease" that character is "y" and path stays as it was.
    const qsizetype rest = bare.size() - folderName.size();
    if (rest > 0 && bare[rest - 1] != kSlash) return; // the tail of a longer folder name
    path = bare.left(rest);
}

void SetupProgramPaths(const QString& programFolder, const QString& applicationKey, QString& exchangeDir,
                       QString& dataDir, QString& dataDirNoSlash) {
    const QString program = WithSlash(QDir::cleanPath(programFolder));

    const QString fortranPath = MachineSetting(applicationKey, QStringLiteral("FortranPath"));
    QString data = fortranPath.isEmpty() ? program : MappedFolder(fortranPath, program);
    // Each pass works on the result of the one before, so the order counts:
    // "/opt/t/Release/Debug/" loses both folders, "/opt/t/Debug/Release/" only the last.
    for (const char* build : {"DEBUG", "RELEASE", "SYSTEM"})
        StripPathSuffix(data, QString::fromLatin1(build));
    dataDir = WithSlash(data);
    // The root "/" keeps its slash, as chopping it would leave an empty path.
    dataDirNoSlash = dataDir.size() > 1 ? dataDir.chopped(1) : dataDir;

    // The fallback is the unstripped program folder, so a program in a "Release" folder exchanges
    // files there while its data folder lies one level up.
    const QString exchange = GifDataFolder(program);
    exchangeDir = exchange.isEmpty() ? program : exchange;
}

QString SetupApplicationPaths() {
    ProgramFolders& folders = ApplicationFolders();
    QString workDir;
    SetupProgramPaths(QCoreApplication::applicationDirPath(), QStringLiteral("Torvelimax"),
                      folders.m_strExchangeDir, folders.m_strDataDir, workDir);
    return workDir;
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    // Only the part after the last "/" is treated as a pattern; wildcards in the folders before it
    // are taken literally.
    const qsizetype slash = path.lastIndexOf(kSlash);
    const QString name = path.mid(slash + 1);
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) return QFileInfo::exists(path);
    const QDir folder(slash < 0 ? QStringLiteral(".") : path.left(slash + 1));
    if (!folder.exists()) return false;
    // "*.*" names every entry, also those without a dot; an existing folder always has its own.
    if (name == QStringLiteral("*.*") || name == QStringLiteral("*")) return true;
    // Letter case is ignored, as in every name the programs look for.
    return !folder.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

QString GetMyDocumentsFolder() {
    return WithSlash(DocumentsFolder());
}

QString GetLocaleInfoString(int type) {
    const QLocale locale = QLocale::system();
    switch (type) {
    case LOCALE_SDECIMAL:
        return locale.decimalPoint();
    case LOCALE_STHOUSAND:
        return locale.groupSeparator();
    case LOCALE_SLIST:
        // Where the decimal separator is a comma, lists are separated by semicolons.
        return locale.decimalPoint() == QStringLiteral(",") ? QStringLiteral(";") : QStringLiteral(",");
    default:
        return {};
    }
}
