// The program's folders: the exchange folder (where the exchange files, "GIFShow" and "GifApp"
// live) and the data folder (which holds "Help/"). Start-up finds them once from the program's
// own folder, the machine-wide setting "FortranPath" and the file "GifData" of the program
// folder. Every folder here is a plain path string ending with "/"; none is ever handed to a
// shell.
#pragma once

#include <QString>

// The folders of the running program. They belong to the application object; they live here so
// that code running before it, and the application object itself, share one copy.
struct ProgramFolders {
    QString m_strExchangeDir; // ends with "/"
    QString m_strDataDir;     // ends with "/"
};
ProgramFolders& ApplicationFolders();

// The maker's key under which the programs keep their settings.
inline constexpr char kMakerKey[] = "Pelkari";
inline constexpr char kGifDataFile[] = "GifData";
// At most this many bytes of "GifData" name the exchange folder; a longer file is refused.
inline constexpr int kMaxGifDataBytes = 1023;

// When path, without a closing "/", ends with the folder name (letter case ignored), that folder
// is removed and the closing "/" of the rest stays: "/opt/t/Release/" with "RELEASE" gives
// "/opt/t/". Only a whole folder name matches, never the tail of a longer one.
void StripPathSuffix(QString& path, const QString& folderName);

// Finds the folders of a program installed in programFolder:
// - dataDir: the machine-wide setting "FortranPath" of maker "Pelkari" and application
//   applicationKey, else the program folder; a trailing "Debug", "Release" or "System" folder is
//   removed. dataDirNoSlash is the same without its closing "/".
// - exchangeDir: the folder named by the file "GifData" in the program folder, else the program
//   folder. A "GifData" that is empty, longer than kMaxGifDataBytes, not UTF-8 text or holding
//   control characters names no folder (the program folder is used and a warning logged).
// Windows-style paths (backslashes) are mapped; relative ones are taken from the program folder.
void SetupProgramPaths(const QString& programFolder, const QString& applicationKey, QString& exchangeDir,
                       QString& dataDir, QString& dataDirNoSlash);

// The start-up step: SetupProgramPaths for the running executable's folder and the application
// name "Torvelimax", filling ApplicationFolders(). Returns the program's working folder (the data
// folder without its closing "/"). The process's current directory is left alone: the program
// reaches its own files through these absolute folders.
QString SetupApplicationPaths();

// True when something matches path: a file or folder, or with "*" and "?" in its last part any
// entry of its folder ("folder/*.*" matches in every existing folder, as the programs expect of
// it). Patterns are matched by the program itself, never by a shell.
bool FileExists(const QString& path);

// The user's documents folder (the desktop's, XDG_DOCUMENTS_DIR), made when missing; the home
// folder when it cannot be made. With a closing "/".
QString GetMyDocumentsFolder();

// A value of the user's locale as text: 12 (list separator), 14 (decimal separator), 15
// (thousands separator); empty for any other.
inline constexpr int LOCALE_SLIST = 0x0C;
inline constexpr int LOCALE_SDECIMAL = 0x0E;
inline constexpr int LOCALE_STHOUSAND = 0x0F;
QString GetLocaleInfoString(int type);
