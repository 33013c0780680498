// Helpers of the document-file tests: a private folder that stands in for the runtime folder and
// the profile, files in it, engine documents with named modules, hand-made changes to a written
// document file, and an observer of message boxes.
#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cad/app/document_file.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/file_header.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/shell/unit_records.h"
#include "platform/core/file.h"
#include "platform/core/message_box.h"
#include "platform/ui/profile.h"
#include "uilib/profile_cache.h"

namespace docfiletest {

// A fresh folder used as $XDG_RUNTIME_DIR, as the profile's folder and as the user's home (so
// that the documents folder the program makes lies in it) while alive.
class Sandbox {
  public:
    Sandbox() {
        for (auto& [name, saved] : saved_)
            if (const char* old = std::getenv(name)) saved = old;
        char pattern[] = "/tmp/cad_app_docfileXXXXXX";
        if (::mkdtemp(pattern)) path_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        ::setenv("HOME", path_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(path_ + "/config"));
        platform::SetProfileKey("Pelkari", "Torvelimax");
        LVProfileSections().RemoveAll();
    }
    ~Sandbox() {
        LVProfileSections().RemoveAll();
        for (const auto& [name, saved] : saved_) {
            if (saved)
                ::setenv(name, saved->c_str(), 1);
            else
                ::unsetenv(name);
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::pair<const char*, std::optional<std::string>> saved_[3] = {
        {"XDG_RUNTIME_DIR", {}}, {"HOME", {}}, {"XDG_CONFIG_HOME", {}}};
};

// An open file (read-write) at a path, closed when it goes.
class File {
  public:
    explicit File(const std::string& path, platform::OpenMode mode = platform::OpenMode::Create)
        : path_(path) {
        platform::OpenError error = platform::OpenError::None;
        handle_ = platform::OpenFile(path, mode, false, error);
    }
    ~File() { platform::CloseFile(handle_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    platform::FileHandle handle() const { return handle_; }
    const std::string& path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_); }

    std::vector<uint8_t> Bytes() const {
        int64_t length = 0, got = 0;
        platform::FileLength(handle_, length);
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        platform::FileSeek(handle_, 0);
        if (length > 0) platform::FileReadAll(handle_, bytes.data(), length, got);
        return bytes;
    }
    void Set(const std::vector<uint8_t>& bytes) {
        platform::FileSeek(handle_, 0);
        platform::FileTruncateHere(handle_);
        platform::FileWriteAll(handle_, bytes.data(), static_cast<int64_t>(bytes.size()));
        platform::FileSeek(handle_, 0);
    }

  private:
    std::string path_;
    platform::FileHandle handle_ = platform::kInvalidFile;
};

// An engine document record, created and terminated.
struct Document {
    Document() { CreateDocumento(record); }
    ~Document() { TerminateDocumento(record); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void Add(int32_t kind, const char16_t* name) {
        RecordModulo* m = nullptr;
        InsertNewModulo(record, m, kind, name);
    }
    int32_t Count(int32_t kind) {
        Box* table = nullptr;
        GetPointerBoxModuli(record, kind, table);
        return table ? table->count : -1;
    }
    std::u16string Name(int32_t kind, int32_t pos) {
        Box* table = nullptr;
        GetPointerBoxModuli(record, kind, table);
        return reinterpret_cast<const ElementModulo*>(BoxElement(*table, pos, 16))->modulo->nome;
    }
    RecordDocumento record;
};

inline int32_t GetI32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline void SetI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
inline void PutI32(std::vector<uint8_t>& b, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}

// The application block of a written document file.
inline std::vector<uint8_t> ApplicationBlockOf(const std::vector<uint8_t>& file) {
    const int32_t pos = GetI32(file, 36);
    const int32_t len = GetI32(file, 40);
    return {file.begin() + pos - 1, file.begin() + pos - 1 + len};
}

// A written document file with its application block replaced by block; the header is made
// consistent again (block length, body position, file length, check code), so that only the
// block itself is in question.
inline std::vector<uint8_t> WithApplicationBlock(const std::vector<uint8_t>& file,
                                                 const std::vector<uint8_t>& block) {
    const int32_t bodyPos = GetI32(file, 44);
    const int32_t bodyLen = GetI32(file, 48);
    std::vector<uint8_t> out(file.begin(), file.begin() + kSizeCodiciFile1);
    out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), file.begin() + bodyPos - 1, file.begin() + bodyPos - 1 + bodyLen);
    SetI32(out, 36, 225);
    SetI32(out, 40, static_cast<int32_t>(block.size()));
    SetI32(out, 44, static_cast<int32_t>(225 + block.size()));
    SetI32(out, 52, static_cast<int32_t>(out.size()));
    // The header's check code is computed with its own slot at 0.
    SetI32(out, 60, 0);
    std::memset(out.data() + 64, 0, 160);
    std::memcpy(out.data() + 64, out.data(), offsetof(CodiciFile2, tick));
    SetI32(out, 60, NumberCRC(out.data(), kSizeCodiciFile1));
    return out;
}

// While alive, records the text of every message box and answers OK.
class MessageObserver {
  public:
    MessageObserver() {
        texts_.clear();
        previous_ = platform::SetMessageBoxHandler(&Record);
    }
    ~MessageObserver() { platform::SetMessageBoxHandler(previous_); }
    MessageObserver(const MessageObserver&) = delete;
    MessageObserver& operator=(const MessageObserver&) = delete;
    const std::vector<std::string>& texts() const { return texts_; }

  private:
    static int32_t Record(const platform::MessageBoxRequest& request) {
        texts_.emplace_back(request.text);
        return platform::kMessageOk;
    }
    static inline std::vector<std::string> texts_;
    platform::MessageBoxHandler previous_ = nullptr;
};

// Writes a whole document file of kind at path from document's engine body and the current
// units, as the program writes one. A test process that has not set its units yet writes the
// ones a program starts with: a zeroed record is damage that the reader resets with its notice.
inline bool WriteDocumentAt(const std::string& path, Document& document, int32_t kind = 10001) {
    if (ApplicationUnits().m_unitLinear.m_nKind == 0) InitUnitSettings();
    File file(path);
    try {
        WriteDocumentFile(file.handle(), nullptr, document.record, kind);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace docfiletest
