// The settings cache of both programs: every profile value is read from the profile the first
// time it is asked for, later reads and writes use the cached copy, and LVFlushProfile writes all
// changed values back in one pass at exit. Sections and keys match without regard to letter case
// and keep the spelling of their first use. Values are strings, integers, bit flags, floats,
// doubles (stored as six-decimal C-locale text) and byte blocks; serialisable objects travel as
// byte blocks.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/archive.h"
#include "platform/ui/window_messages.h"

// Kinds of a cached value.
enum LVProfileKind : int32_t {
    kLVProfileNotRead = -1,
    kLVProfileString = 0,
    kLVProfileInt = 1,
    kLVProfileFlags = 2,
    kLVProfileFloat = 3,
    kLVProfileDouble = 4,
    kLVProfileBinary = 5,
};

// One cached value. A get asks the profile only while the kind is still kLVProfileNotRead and
// then returns its own kind's field for good; a write sets the kind, the value and the changed
// flag and never touches the profile.
class CLVProfileEntry : public CObject {
  public:
    explicit CLVProfileEntry(const QString& key);

    QString GetString(const QString& section, const QString& fallback);
    int32_t GetInt(const QString& section, int32_t fallback);
    uint32_t GetFlags(const QString& section, uint32_t fallback);
    float GetFloat(const QString& section, float fallback);
    double GetDouble(const QString& section, double fallback);
    // Nonzero when there is a block; data stays owned by the entry.
    BOOL GetBinary(const QString& section, const uint8_t** data, uint32_t* length);

    BOOL WriteString(const QString& text);
    BOOL WriteInt(int32_t value);
    BOOL WriteFlags(uint32_t value);
    BOOL WriteFloat(float value);
    BOOL WriteDouble(double value);
    BOOL WriteBinary(const uint8_t* data, uint32_t length);
    // The same writes with the section named, as the global operations pass it; writes never
    // touch the profile, so the section is not needed.
    BOOL WriteString(const QString&, const QString& text) { return WriteString(text); }
    BOOL WriteInt(const QString&, int32_t value) { return WriteInt(value); }
    BOOL WriteFlags(const QString&, uint32_t value) { return WriteFlags(value); }
    BOOL WriteFloat(const QString&, float value) { return WriteFloat(value); }
    BOOL WriteDouble(const QString&, double value) { return WriteDouble(value); }
    BOOL WriteBinary(const QString&, const uint8_t* data, uint32_t length) {
        return WriteBinary(data, length);
    }

    // Writes the value to the profile by its kind when it has changed.
    void Flush(const QString& section) const;

    QString m_key;
    int32_t m_kind = kLVProfileNotRead;
    QString m_string;
    int32_t m_int = 0;
    uint32_t m_flags = 0;
    float m_float = 0;
    double m_double = 0;
    QByteArray m_binary;
    bool m_changed = false;
};

class CLVProfileEntryList {
  public:
    CLVProfileEntry* Find(const QString& key) const;
    CLVProfileEntry* Append(const QString& key);
    const std::vector<std::unique_ptr<CLVProfileEntry>>& Entries() const { return entries_; }

  private:
    std::vector<std::unique_ptr<CLVProfileEntry>> entries_;
};

class CLVProfileSection : public CObject {
  public:
    explicit CLVProfileSection(const QString& name) : m_name(name) {}
    QString m_name;
    CLVProfileEntryList m_entries;
};

// The process-wide list of cached sections, in order of first use.
class CLVProfileSectionList {
  public:
    CLVProfileSection* Find(const QString& name) const;
    CLVProfileSection* Append(const QString& name);
    const std::vector<std::unique_ptr<CLVProfileSection>>& Sections() const { return sections_; }
    // Forgets every cached value (a fresh start of the cache, as at the next run of the program).
    void RemoveAll() { sections_.clear(); }

  private:
    std::vector<std::unique_ptr<CLVProfileSection>> sections_;
};

// The one list of the process.
CLVProfileSectionList& LVProfileSections();

CLVProfileEntry* LVFindProfileEntry(const QString& section, const QString& key);

QString LVGetProfileString(const QString& section, const QString& key, const QString& fallback);
int32_t LVGetProfileInt(const QString& section, const QString& key, int32_t fallback);
uint32_t LVGetProfileFlags(const QString& section, const QString& key, uint32_t fallback);
float LVGetProfileFloat(const QString& section, const QString& key, float fallback);
double LVGetProfileDouble(const QString& section, const QString& key, double fallback);
BOOL LVGetProfileBinary(const QString& section, const QString& key, const uint8_t** data, uint32_t* length);

BOOL LVWriteProfileString(const QString& section, const QString& key, const QString& text);
BOOL LVWriteProfileInt(const QString& section, const QString& key, int32_t value);
BOOL LVWriteProfileFlags(const QString& section, const QString& key, uint32_t value);
BOOL LVWriteProfileFloat(const QString& section, const QString& key, float value);
BOOL LVWriteProfileDouble(const QString& section, const QString& key, double value);
BOOL LVWriteProfileBinary(const QString& section, const QString& key, const uint8_t* data, uint32_t length);

// Reads an object from its cached block. FALSE when there is no block, or when the block is too
// short or malformed for the object (the object may then hold part of the stored state).
BOOL LVLoadObject(const QString& section, const QString& key, CObject& object, CDocument* document);
BOOL LVSaveObject(const QString& section, const QString& key, CObject& object, CDocument* document);

// Writes every changed entry back to the profile, sections and entries in order of first use,
// and then the profile file itself; false when the file could not be written.
bool LVFlushProfile();

// The text a float or double is stored as: six decimals, no exponent, C locale.
QString LVFormatProfileDouble(double value);
// The C run-time reading of such a text: leading blanks skipped, the longest number prefix
// taken, 0 when there is none.
double LVParseProfileDouble(const QString& text);
