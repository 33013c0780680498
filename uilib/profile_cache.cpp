/*
 * Keeps profile values in memory between the program and the platform's profile store. Values sit
 * in sections of entries, and Lookup creates both on first use, even for a mere read. The first
 * getter called on an entry reads the store and fixes the entry's kind; later calls answer from
 * memory. Writers change only memory and set m_changed, so nothing reaches the store until
 * LVFlushProfile runs. Objects travel the same way, serialized into a binary entry.
 */
#include "uilib/profile_cache.h"

#include <charconv>
#include <cstring>

#include "platform/ui/profile.h"

namespace {

// Names differing only in case are the same section or key, so "Grid" and "GRID" share one entry.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString LVFormatProfileDouble(double value) {
    // Large enough for the widest fixed-point double (309 digits, six decimals, sign).
    char text[400];
    // to_chars ignores the locale, so the decimal sign is a point on every machine. Six decimals
    // are kept: 2.5 becomes "2.500000", and 0.0000001 becomes "0.000000".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return QString::fromLatin1(text, result.ptr - text);
}

// Reads the number at the start of the text and ignores what follows, so " +3.5mm" gives 3.5. Text
// without a number, or with one out of range, gives 0.
double LVParseProfileDouble(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars accepts neither leading white space nor a plus sign, so both are skipped by hand.
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0;
}

CLVProfileEntry::CLVProfileEntry(const QString& key) : m_key(key) {}

// The kind is set on the first read and guards against a second one, here and in the other
// getters. An entry therefore serves one type: once read as a string, a later GetInt returns m_int
// as it stands, without asking the store.
QString CLVProfileEntry::GetString(const QString& section, const QString& fallback) {
    if (m_kind == kLVProfileNotRead) {
        m_kind = kLVProfileString;
        m_string = platform::GetProfileString(section, m_key, fallback);
    }
    return m_string;
}

int32_t CLVProfileEntry::GetInt(const QString& section, int32_t fallback) {
    if (m_kind == kLVProfileNotRead) {
        m_kind = kLVProfileInt;
        m_int = platform::GetProfileInt(section, m_key, fallback);
    }
    return m_int;
}

uint32_t CLVProfileEntry::GetFlags(const QString& section, uint32_t fallback) {
    if (m_kind == kLVProfileNotRead) {
        m_kind = kLVProfileFlags;
        // Flags are stored as a signed integer and cast back, so 0xFFFFFFFF travels as -1 and
        // returns with every bit intact.
        m_flags =
            static_cast<uint32_t>(platform::GetProfileInt(section, m_key, static_cast<int32_t>(fallback)));
    }
    return m_flags;
}

float CLVProfileEntry::GetFloat(const QString& section, float fallback) {
    if (m_kind == kLVProfileNotRead) {
        m_kind = kLVProfileFloat;
        const QString text = platform::GetProfileString(section, m_key, QString());
        // The fallback stands in for empty text only; text that is not a number gives 0. A
        // fallback once used is kept: after a first call with 1.5 on an empty value, a call with
        // 2.0 still returns 1.5. It is not marked as changed, so a flush does not store it.
        m_float = text.isEmpty() ? fallback : static_cast<float>(LVParseProfileDouble(text));
    }
    return m_float;
}

double CLVProfileEntry::GetDouble(const QString& section, double fallback) {
    if (m_kind == kLVProfileNotRead) {
        m_kind = kLVProfileDouble;
        const QString text = platform::GetProfileString(section, m_key, QString());
        m_double = text.isEmpty() ? fallback : LVParseProfileDouble(text);
    }
    return m_double;
}

// The caller gets a pointer into m_binary, not a copy, so it must not be used after the entry's
// next WriteBinary. An empty or unreadable block gives FALSE, a null pointer and length 0. Either
// output may be null if it is not wanted.
BOOL CLVProfileEntry::GetBinary(const QString& section, const uint8_t** data, uint32_t* length) {
    if (m_kind == kLVProfileNotRead) {
        m_kind = kLVProfileBinary;
        QByteArray block;
        if (platform::GetProfileBinary(section, m_key, block)) m_binary = block;
    }
    if (data) *data = m_binary.isEmpty() ? nullptr : reinterpret_cast<const uint8_t*>(m_binary.constData());
    if (length) *length = static_cast<uint32_t>(m_binary.size());
    return m_binary.isEmpty() ? FALSE : TRUE;
}

// Setting the kind as well means that a value written before any read is returned by GetString
// without the store being asked.
BOOL CLVProfileEntry::WriteString(const QString& text) {
    m_kind = kLVProfileString;
    m_string = text;
    m_changed = true;
    return TRUE;
}

BOOL CLVProfileEntry::WriteInt(int32_t value) {
    m_kind = kLVProfileInt;
    m_int = value;
    m_changed = true;
    return TRUE;
}

BOOL CLVProfileEntry::WriteFlags(uint32_t value) {
    m_kind = kLVProfileFlags;
    m_flags = value;
    m_changed = true;
    return TRUE;
}

BOOL CLVProfileEntry::WriteFloat(float value) {
    m_kind = kLVProfileFloat;
    m_float = value;
    m_changed = true;
    return TRUE;
}

BOOL CLVProfileEntry::WriteDouble(double value) {
    m_kind = kLVProfileDouble;
    m_double = value;
    m_changed = true;
    return TRUE;
}

BOOL CLVProfileEntry::WriteBinary(const uint8_t* data, uint32_t length) {
    m_kind = kLVProfileBinary;
    // The bytes are copied, so the caller may free its buffer afterwards. Null data or zero length
    // stores an empty block, which GetBinary then reports as FALSE.
    m_binary = data && length
                   ? QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length))
                   : QByteArray();
    m_changed = true;
    return TRUE;
}

// Entries that were only read are skipped. m_changed stays set afterwards, so a later flush writes
// the entry again, which also covers a sync that failed.
void CLVProfileEntry::Flush(const QString& section) const {
    if (!m_changed) return;
    switch (m_kind) {
    case kLVProfileString:
        platform::WriteProfileString(section, m_key, m_string);
        break;
    case kLVProfileInt:
        platform::WriteProfileInt(section, m_key, m_int);
        break;
    case kLVProfileFlags:
        platform::WriteProfileInt(section, m_key, static_cast<int32_t>(m_flags));
        break;
    case kLVProfileFloat:
        // Floats and doubles are stored as text, the form in which GetFloat and GetDouble read
        // them back.
        platform::WriteProfileString(section, m_key, LVFormatProfileDouble(static_cast<double>(m_float)));
        break;
    case kLVProfileDouble:
        platform::WriteProfileString(section, m_key, LVFormatProfileDouble(m_double));
        break;
    case kLVProfileBinary:
        platform::WriteProfileBinary(section, m_key, m_binary);
        break;
    default:
        break;
    }
}

CLVProfileEntry* CLVProfileEntryList::Find(const QString& key) const {
    for (const auto& entry : entries_)
        if (SameName(entry->m_key, key)) return entry.get();
    return nullptr;
}

// Does not look for an existing key, so callers try Find first. Each entry is allocated on its
// own, so pointers to it stay valid while the list grows.
CLVProfileEntry* CLVProfileEntryList::Append(const QString& key) {
    entries_.push_back(std::make_unique<CLVProfileEntry>(key));
    return entries_.back().get();
}

CLVProfileSection* CLVProfileSectionList::Find(const QString& name) const {
    for (const auto& section : sections_)
        if (SameName(section->m_name, name)) return section.get();
    return nullptr;
}

CLVProfileSection* CLVProfileSectionList::Append(const QString& name) {
    sections_.push_back(std::make_unique<CLVProfileSection>(name));
    return sections_.back().get();
}

// Built on the first call, so it can be used during the start-up of other static objects.
CLVProfileSectionList& LVProfileSections() {
    static CLVProfileSectionList sections;
    return sections;
}

namespace {

// The entry and the section name it is read and written under (the spelling of first use).
struct Found {
    CLVProfileEntry* entry;
    // Refers to the name inside the section object, not to the caller's string, so it outlives the
    // call.
    const QString& section;
};

Found Lookup(const QString& sectionName, const QString& key) {
    CLVProfileSectionList& sections = LVProfileSections();
    CLVProfileSection* section = sections.Find(sectionName);
    if (!section) section = sections.Append(sectionName);
    CLVProfileEntry* entry = section->m_entries.Find(key);
    if (!entry) entry = section->m_entries.Append(key);
    return {entry, section->m_name};
}

} // namespace

// Does not return null, since Lookup adds what it does not find; the LVWrite functions rely on
// this and use the result untested.
CLVProfileEntry* LVFindProfileEntry(const QString& section, const QString& key) {
    return Lookup(section, key).entry;
}

QString LVGetProfileString(const QString& section, const QString& key, const QString& fallback) {
    const Found found = Lookup(section, key);
    return found.entry->GetString(found.section, fallback);
}

int32_t LVGetProfileInt(const QString& section, const QString& key, int32_t fallback) {
    const Found found = Lookup(section, key);
    return found.entry->GetInt(found.section, fallback);
}

uint32_t LVGetProfileFlags(const QString& section, const QString& key, uint32_t fallback) {
    const Found found = Lookup(section, key);
    return found.entry->GetFlags(found.section, fallback);
}

float LVGetProfileFloat(const QString& section, const QString& key, float fallback) {
    const Found found = Lookup(section, key);
    return found.entry->GetFloat(found.section, fallback);
}

double LVGetProfileDouble(const QString& section, const QString& key, double fallback) {
    const Found found = Lookup(section, key);
    return found.entry->GetDouble(found.section, fallback);
}

BOOL LVGetProfileBinary(const QString& section, const QString& key, const uint8_t** data, uint32_t* length) {
    const Found found = Lookup(section, key);
    return found.entry->GetBinary(found.section, data, length);
}

BOOL LVWriteProfileString(const QString& section, const QString& key, const QString& text) {
    return LVFindProfileEntry(section, key)->WriteString(text);
}

BOOL LVWriteProfileInt(const QString& section, const QString& key, int32_t value) {
    return LVFindProfileEntry(section, key)->WriteInt(value);
}

BOOL LVWriteProfileFlags(const QString& section, const QString& key, uint32_t value) {
    return LVFindProfileEntry(section, key)->WriteFlags(value);
}

BOOL LVWriteProfileFloat(const QString& section, const QString& key, float value) {
    return LVFindProfileEntry(section, key)->WriteFloat(value);
}

BOOL LVWriteProfileDouble(const QString& section, const QString& key, double value) {
    return LVFindProfileEntry(section, key)->WriteDouble(value);
}

BOOL LVWriteProfileBinary(const QString& section, const QString& key, const uint8_t* data, uint32_t length) {
    return LVFindProfileEntry(section, key)->WriteBinary(data, length);
}

// Returns FALSE if there is no block or it does not fit. Serialize works on the object itself, so
// members read before a failure may keep their new values. Exceptions other than CArchiveException
// pass through to the caller.
BOOL LVLoadObject(const QString& section, const QString& key, CObject& object, CDocument* document) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!LVGetProfileBinary(section, key, &data, &length)) return FALSE;
    CMemFile file(data, length);
    CArchive archive(&file, CArchive::load, 4096);
    archive.m_pDocument = document;
    try {
        object.Serialize(archive);
    } catch (const CArchiveException&) {
        // A stored block that ends early or does not fit the object is not the program's fault
        // (an old or damaged profile): the caller keeps going with its defaults.
        return FALSE;
    }
    archive.Close();
    return TRUE;
}

BOOL LVSaveObject(const QString& section, const QString& key, CObject& object, CDocument* document) {
    CMemFile file(1024);
    {
        // The archive buffers its output, so it is closed and destroyed in this inner block before
        // the file gives up its bytes; otherwise the end of the data could be missing.
        CArchive archive(&file, CArchive::store, 4096);
        archive.m_pDocument = document;
        object.Serialize(archive);
        archive.Close();
    }
    const QByteArray bytes = file.Detach();
    // WriteBinary copies the block, so the local bytes may go when this returns.
    return LVWriteProfileBinary(section, key, reinterpret_cast<const uint8_t*>(bytes.constData()),
                                static_cast<uint32_t>(bytes.size()));
}

bool LVFlushProfile() {
    for (const auto& section : LVProfileSections().Sections())
        for (const auto& entry : section->m_entries.Entries())
            entry->Flush(section->m_name);
    // The result tells only whether the sync succeeded; the single writes before it report
    // nothing.
    return platform::SyncProfile();
}
