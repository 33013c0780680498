/*
 * Keeps one settings store for the process, opened on first use and shared by the functions that
 * read and write values. Store builds it from the names in Key, or from the application object's
 * names while none have been chosen, and SetProfileKey drops it so that the next call opens
 * another. Reads and writes alike pass section and key through StoredPath, which finds the
 * spelling already stored before the value is touched. Nothing here locks the shared state, so the
 * calls belong on one thread.
 */
#include "platform/ui/profile.h"

#include <QCoreApplication>
#include <QSettings>
#include <charconv>
#include <memory>

namespace platform {
namespace {

struct ProfileKey {
    QString organisation;
    QString application;
    bool chosen = false;
};

ProfileKey& Key() {
    static ProfileKey key;
    return key;
}

std::unique_ptr<QSettings>& StoreSlot() {
    static std::unique_ptr<QSettings> store;
    return store;
}

QSettings& Store() {
    auto& store = StoreSlot();
    if (!store) {
        const ProfileKey& key = Key();
        // The names are read when the store is opened, so a name set on the application object
        // later has no effect until the slot is reset.
        const QString organisation = key.chosen ? key.organisation : QCoreApplication::organizationName();
        const QString application = key.chosen ? key.application : QCoreApplication::applicationName();
        store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation,
                                            application);
        store->setAtomicSyncRequired(true);
    }
    return *store;
}

// The stored spelling of a name among candidates, matched without regard to case; the name
// itself when none matches.
QString StoredSpelling(const QStringList& candidates, const QString& name) {
    // An exact match wins over one that differs in case, so with both "Width" and "width" stored
    // each stays reachable.
    if (candidates.contains(name)) return name;
    for (const QString& candidate : candidates)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    return name;
}

// The settings path of section/key, reusing the letter case already stored.
QString StoredPath(QSettings& store, const QString& section, const QString& key) {
    const QString group = StoredSpelling(store.childGroups(), section);
    store.beginGroup(group);
    const QString name = StoredSpelling(store.childKeys(), key);
    // The group must be closed again: the returned path starts from the root, and the caller's
    // value or setValue would otherwise look for it inside the group.
    store.endGroup();
    return group + QLatin1Char('/') + name;
}

} // namespace

void SetProfileKey(const QString& organisation, const QString& application) {
    auto& key = Key();
    key.organisation = organisation;
    key.application = application;
    key.chosen = true;
    // Destroying the old QSettings writes out its pending changes; references obtained from Store
    // before this point dangle afterwards.
    StoreSlot().reset();
}

QString ProfileFileName() {
    return Store().fileName();
}

QString GetProfileString(const QString& section, const QString& key, const QString& fallback) {
    QSettings& store = Store();
    const QVariant value = store.value(StoredPath(store, section, key));
    return value.isValid() ? value.toString() : fallback;
}

int32_t GetProfileInt(const QString& section, const QString& key, int32_t fallback) {
    QSettings& store = Store();
    const QVariant value = store.value(StoredPath(store, section, key));
    if (!value.isValid()) return fallback;
    const QByteArray text = value.toString().trimmed().toLatin1();
    const char* first = text.constData();
    const char* last = first + text.size();
    // from_chars does not accept a leading plus, so "+12" is read from its second character.
    if (first != last && *first == '+') ++first;
    int64_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // The whole text must be one number in range: "12px" stops early and "4294967296" is too
    // large, so both give the fallback, as does an empty text, while "4294967295" passes and
    // returns -1.
    if (error != std::errc() || end != last || number < INT32_MIN || number > UINT32_MAX) return fallback;
    // Values above INT32_MAX are bit sets written unsigned; they come back as the same 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(number));
}

bool GetProfileBinary(const QString& section, const QString& key, QByteArray& data) {
    QSettings& store = Store();
    const QVariant value = store.value(StoredPath(store, section, key));
    if (!value.isValid()) return false;
    data = value.toByteArray();
    return true;
}

bool WriteProfileString(const QString& section, const QString& key, const QString& text) {
    QSettings& store = Store();
    store.setValue(StoredPath(store, section, key), text);
    return true;
}

bool WriteProfileInt(const QString& section, const QString& key, int32_t value) {
    QSettings& store = Store();
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the length comes from its end pointer; the longest
    // text, "-2147483648", takes 11 of the 16 characters.
    store.setValue(StoredPath(store, section, key), QString::fromLatin1(text, result.ptr - text));
    return true;
}

bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& data) {
    QSettings& store = Store();
    store.setValue(StoredPath(store, section, key), data);
    return true;
}

bool SyncProfile() {
    QSettings& store = Store();
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace platform
