#include "cad/app/plugin_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <QtDebug>
#include <cstring>
#include <string>
#include <vector>
#include <dlfcn.h>

#include "cad/views/cad_messages.h"
#include "platform/core/window_link.h"
#include "platform/ui/resource_strings.h"
#include "platform/ui/wnd.h"

namespace {

QPointer<QWidget> g_messageWindow;

intptr_t SendThroughLink(platform::WindowLink& link, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto* window = static_cast<QWidget*>(link.window);
    return window != nullptr && window == g_messageWindow.data()
               ? SendMessage(window, message, wParam, lParam)
               : 0;
}

// A box a plug-in showed while boxes are held (HeldPluginBoxes).
struct HeldBox {
    std::string text, title;
    platform::MessageIcon icon;
};
bool g_holdBoxes = false;
std::vector<HeldBox> g_heldBoxes;

int32_t BoxThroughLink(platform::WindowLink& link, const platform::MessageBoxRequest& request) {
    if (g_holdBoxes && request.buttons == platform::MessageButtons::Ok) {
        g_heldBoxes.push_back({std::string(request.text), std::string(request.title), request.icon});
        return platform::kMessageOk;
    }
    platform::MessageBoxRequest owned = request;
    owned.owner = link.window == g_messageWindow.data() ? link.window : nullptr;
    return platform::ShowMessageBox(owned);
}

// The handle the plug-ins are given: the address of this link to the message window. It lives as
// long as the program, so a plug-in that keeps the handle never holds a dangling address.
platform::WindowLink g_messageLink{platform::kWindowLinkMagic, &SendThroughLink, &BoxThroughLink, nullptr};

// A name, filter or extension text of a plug-in, or the host's string when the "address" is a
// string id (at most 65535).
QString PluginText(const char* text) {
    const auto value = reinterpret_cast<uintptr_t>(text);
    if (value <= 0xFFFF) return platform::LoadResourceString(static_cast<int32_t>(value));
    return QString::fromLocal8Bit(text);
}

// The length of a filter up to and including its final zero byte, or -1 when it is not exactly
// one description and one pattern.
qsizetype SinglePairFilterLength(const char* filter) {
    const size_t description = std::strlen(filter);
    const char* pattern = filter + description + 1;
    const size_t patternLength = std::strlen(pattern);
    if (description == 0 || patternLength == 0) return -1;
    if (pattern[patternLength + 1] != '\0') return -1; // a second pair follows
    return static_cast<qsizetype>(description + 1 + patternLength + 2);
}

} // namespace

HeldPluginBoxes::HeldPluginBoxes() {
    g_heldBoxes.clear();
    g_holdBoxes = true;
}

HeldPluginBoxes::~HeldPluginBoxes() {
    g_holdBoxes = false;
    g_heldBoxes.clear();
}

void HeldPluginBoxes::Release() {
    g_holdBoxes = false;
    const std::vector<HeldBox> boxes = std::move(g_heldBoxes);
    g_heldBoxes.clear();
    for (const HeldBox& box : boxes)
        platform::ShowMessageBox({box.text, box.title, platform::MessageButtons::Ok, box.icon,
                                  g_messageWindow.data()});
}

void SetPluginMessageWindow(QWidget* window) {
    g_messageWindow = window;
    g_messageLink.window = window;
}

QWidget* PluginMessageWindow() {
    return g_messageWindow.data();
}

CExchangeInterface::~CExchangeInterface() {
    if (m_hLibrary != nullptr) dlclose(m_hLibrary);
}

int32_t CExchangeInterface::Import(const QString& foreignPath, const QString& exchangePath) {
    return Call(m_pImport, foreignPath, exchangePath);
}

int32_t CExchangeInterface::Export(const QString& exchangePath, const QString& foreignPath) {
    return Call(m_pExport, exchangePath, foreignPath);
}

int32_t CExchangeInterface::Call(PLX24_ConvertProc entry, const QString& source, const QString& target) {
    QWidget* window = PluginMessageWindow();
    // Paths are handed over as the file system spells them, never through the ANSI code page.
    const QByteArray sourcePath = QFile::encodeName(source);
    const QByteArray targetPath = QFile::encodeName(target);
    int32_t result = kPluginCrashed;
    try {
        if (m_pSetMsgWindow != nullptr) m_pSetMsgWindow(window != nullptr ? &g_messageLink : nullptr);
        result = entry(sourcePath.constData(), targetPath.constData());
    } catch (...) {
        result = kPluginCrashed;
    }
    if (window != nullptr) SendMessage(window, WM_CAD_PROGRESS, 2, 0);
    return result;
}

void CExchangeInterface::SetImportParameter(double scale, int32_t flags) {
    if (m_pSetImportParameter == nullptr) return;
    try {
        m_pSetImportParameter(scale, flags);
    } catch (...) {
    }
}

QString CExchangeInterface::DialogFilter() const {
    const char* description = m_filter.constData();
    const QString text = QString::fromLocal8Bit(description).trimmed();
    const QString pattern = QString::fromLocal8Bit(description + std::strlen(description) + 1);
    // The dialog takes its patterns from the parentheses of the text; most descriptions already
    // name their pattern so.
    const QString named = QStringLiteral("(%1)").arg(pattern);
    return text.endsWith(named) ? text : QStringLiteral("%1 %2").arg(text, named);
}

std::unique_ptr<CExchangeInterface> LoadExchangePlugin(const QString& path) {
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        qWarning().noquote() << "Plug-in" << path << "skipped:" << dlerror();
        return nullptr;
    }
    auto plugin = std::make_unique<CExchangeInterface>();
    plugin->m_hLibrary = library; // freed with the plug-in from here on
    const auto queryStrings = reinterpret_cast<PLX24_QueryStringsProc>(dlsym(library, "PLX24_QueryStrings"));
    plugin->m_pExport = reinterpret_cast<PLX24_ConvertProc>(dlsym(library, "PLX24_Export"));
    plugin->m_pImport = reinterpret_cast<PLX24_ConvertProc>(dlsym(library, "PLX24_Import"));
    const auto queryFlags = reinterpret_cast<PLX24_QueryFlagsProc>(dlsym(library, "PLX24_QueryFlags"));
    if (queryStrings == nullptr || plugin->m_pExport == nullptr || plugin->m_pImport == nullptr) {
        qWarning().noquote() << "Plug-in" << path
                             << "skipped: it lacks PLX24_QueryStrings, PLX24_Export or PLX24_Import";
        return nullptr;
    }
    const char* name = nullptr;
    const char* filter = nullptr;
    const char* extension = nullptr;
    try {
        queryStrings(&name, &filter, &extension);
        if (queryFlags != nullptr) queryFlags(&plugin->m_nA, &plugin->m_nB, &plugin->m_nC);
    } catch (...) {
        qWarning().noquote() << "Plug-in" << path << "skipped: it failed to describe itself";
        return nullptr;
    }
    const qsizetype filterLength = filter != nullptr ? SinglePairFilterLength(filter) : -1;
    if (name == nullptr || extension == nullptr || filterLength < 0) {
        qWarning().noquote() << "Plug-in" << path
                             << "skipped: its name, extension or one-pair file filter is missing";
        return nullptr;
    }
    plugin->m_strName = PluginText(name);
    plugin->m_filter = QByteArray(filter, filterLength);
    plugin->m_strExtension = PluginText(extension);
    plugin->m_pSetMsgWindow = reinterpret_cast<PLX24_SetMsgWindowProc>(dlsym(library, "PLX24_SetMsgWindow"));
    plugin->m_pSetImportParameter =
        reinterpret_cast<PLX24_SetImportParameterProc>(dlsym(library, "PLX24_SetImportParameter"));
    return plugin;
}

void CExchangeInterfaceArray::LoadPlugins() {
    LoadPlugins(QCoreApplication::applicationDirPath());
}

void CExchangeInterfaceArray::LoadPlugins(const QString& folder) {
    // Only the plug-ins' own names: the program's other shared libraries are never taken.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("Torvelimax_*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        if (GetSize() >= kMaxPlugins) break;
        std::unique_ptr<CExchangeInterface> plugin = LoadExchangePlugin(QDir(folder).filePath(name));
        if (plugin) m_aPlugins.push_back(std::move(plugin));
    }
}

CExchangeInterface* CExchangeInterfaceArray::GetAt(int32_t index) const {
    return index >= 0 && index < GetSize() ? m_aPlugins[static_cast<size_t>(index)].get() : nullptr;
}
