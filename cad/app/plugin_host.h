// The exchange plug-in host: finds the plug-in libraries beside the program at start-up (only
// "Torvelimax_*.so", at most 20), binds their PLX24_ entries by name, keeps what each plug-in says
// about itself, and calls its import and export entries with one protocol: the main window is
// handed over first, no exception leaves the call (it becomes result 4), and a progress bar the
// plug-in left open is closed afterwards.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

// Result codes of an import or export, shared with the plug-ins.
inline constexpr int32_t kPluginOk = 0;
inline constexpr int32_t kPluginSourceNotOpened = 1;
inline constexpr int32_t kPluginTargetNotOpened = 2;
inline constexpr int32_t kPluginSyntaxError = 3;
inline constexpr int32_t kPluginCrashed = 4;
inline constexpr int32_t kPluginBadExchangeVersion = 5;

inline constexpr int32_t kMaxPlugins = 20;
inline constexpr uint32_t kCmdPluginImportFirst = 34150;
inline constexpr uint32_t kCmdPluginExportFirst = 34170;
// The exchange-file kind an export writes when the plug-in asks for none.
inline constexpr int32_t kDefaultExchangeKind = 115200;

// The entries of a plug-in, as the plug-ins define them.
using PLX24_QueryStringsProc = void (*)(const char** name, const char** filter, const char** extension);
using PLX24_ConvertProc = int (*)(const char* source, const char* target);
using PLX24_QueryFlagsProc = void (*)(int32_t* a, int32_t* b, int32_t* c);
using PLX24_SetMsgWindowProc = void* (*)(void* window);
using PLX24_SetImportParameterProc = int32_t (*)(double scale, int32_t flags);

class CExchangeInterface {
  public:
    CExchangeInterface() = default;
    CExchangeInterface(const CExchangeInterface&) = delete;
    CExchangeInterface& operator=(const CExchangeInterface&) = delete;
    // Frees the library.
    ~CExchangeInterface();

    // Converts the foreign file into the exchange file (Import) or the exchange file into the
    // foreign file (Export); the result code of the plug-in, or 4 when it threw.
    int32_t Import(const QString& foreignPath, const QString& exchangePath);
    int32_t Export(const QString& exchangePath, const QString& foreignPath);
    // Hands the import's scale and option flags over, when the plug-in takes them.
    void SetImportParameter(double scale, int32_t flags);

    // The filter as a file dialog of the window layer takes it: "description (pattern)".
    QString DialogFilter() const;
    // Whether the plug-in's import converts a drawing of a foreign format (it asks for the unit
    // of the file's values): the result is always a drawing module, and the exchange file it
    // writes is a temporary one whose rows the user never sees.
    bool ConvertsForeignDrawing() const { return m_nA != 0; }
    // The exchange-file kind the plug-in wants on export (0 stands for the default kind).
    int32_t ExportKind() const { return m_nC != 0 ? m_nC : kDefaultExchangeKind; }

    QString m_strName;
    QByteArray m_filter; // description, NUL, pattern, NUL, NUL
    QString m_strExtension;
    int32_t m_nA = 0;
    int32_t m_nB = 0;
    int32_t m_nC = 0;
    void* m_hLibrary = nullptr;
    PLX24_ConvertProc m_pExport = nullptr;
    PLX24_ConvertProc m_pImport = nullptr;
    PLX24_SetMsgWindowProc m_pSetMsgWindow = nullptr;
    PLX24_SetImportParameterProc m_pSetImportParameter = nullptr;

  private:
    int32_t Call(PLX24_ConvertProc entry, const QString& source, const QString& target);
};

// Loads the library at path and binds it; nullptr when it does not load, lacks a required entry
// or describes itself unusably (the reason goes to the program's log).
std::unique_ptr<CExchangeInterface> LoadExchangePlugin(const QString& path);

class CExchangeInterfaceArray {
  public:
    // Loads the plug-ins of the program's folder; once, at start-up.
    void LoadPlugins();
    // Loads "Torvelimax_*.so" of folder in name order until 20 plug-ins are loaded.
    void LoadPlugins(const QString& folder);

    int32_t GetSize() const { return static_cast<int32_t>(m_aPlugins.size()); }
    CExchangeInterface* GetAt(int32_t index) const;
    void RemoveAll() { m_aPlugins.clear(); }

  private:
    std::vector<std::unique_ptr<CExchangeInterface>> m_aPlugins;
};

// The window that receives the plug-ins' progress and owns their message boxes: the main window
// once the program has one. Tests set their own.
void SetPluginMessageWindow(QWidget* window);
QWidget* PluginMessageWindow();

// While it lives, the boxes with an OK button alone that plug-ins show (their notices, their
// refusals) wait instead of showing: an import's notice shows only once the program has merged
// the file, and a file the program then refuses is told in one box, its refusal. Release shows
// the held boxes in order; what is not released is dropped.
class HeldPluginBoxes {
  public:
    HeldPluginBoxes();
    ~HeldPluginBoxes();
    HeldPluginBoxes(const HeldPluginBoxes&) = delete;
    HeldPluginBoxes& operator=(const HeldPluginBoxes&) = delete;
    void Release();
};
