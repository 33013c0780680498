// The application profile: the per-user settings store of a program, in sections of named
// values (integers, texts, byte blocks). It lives in an INI file of the user's configuration
// folder chosen by organisation and application name ("Pelkari", "Velbo Software"). Section and
// key names are matched without regard to letter case, as the programs expect of a profile.
// Writes collect in memory until SyncProfile, which writes the whole file to a temporary and
// renames it over the old one, so a crash never leaves a half-written profile.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

// Chooses the profile (organisation and application name) and reads it afresh. Until called,
// the application object's organisation and application names are used.
void SetProfileKey(const QString& organisation, const QString& application);
// The file that holds the profile.
QString ProfileFileName();

QString GetProfileString(const QString& section, const QString& key, const QString& fallback);
// The stored number, or the fallback when the key is missing or its text is not a number.
int32_t GetProfileInt(const QString& section, const QString& key, int32_t fallback);
// False when the key is missing.
bool GetProfileBinary(const QString& section, const QString& key, QByteArray& data);

bool WriteProfileString(const QString& section, const QString& key, const QString& text);
bool WriteProfileInt(const QString& section, const QString& key, int32_t value);
bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& data);

// Writes the pending changes to disk; false when the file could not be written.
bool SyncProfile();

} // namespace platform
