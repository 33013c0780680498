/*
 * Stores undo and redo steps as framed records in temporary files and replays them on a module.
 * CCADUndoFile handles one stack: BeginRecord, the caller's own writing and EndRecord add a
 * record, while PopRecord and DropRecord read and then remove the top one. CCADUndoMD pairs two
 * such stacks, and its Step takes a record from one, applies it and puts the inverse on the other.
 * CCADUndo finds or creates the pair for a module. What counts as stored is decided by m_nTop and
 * not by the file's length, so it moves only after a record is complete.
 */
#include "cad/shell/undo_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/undo.h"
#include "cad/shell/shell_message.h"
#include "cad/shell/temp_folder.h"

namespace {

bool WriteInt(platform::FileHandle file, int32_t value) {
    return platform::FileWriteAll(file, &value, 4);
}

// A short read counts as a failure too, so value is meaningful only when the result is true.
bool ReadIntAt(platform::FileHandle file, int64_t at, int32_t& value) {
    int64_t got = 0;
    return platform::FileSeek(file, at) && platform::FileReadAll(file, &value, 4, got) && got == 4;
}

// The record kinds a stack may hold: what the engine builds and the frames' view steps.
bool KnownKind(int32_t kind) {
    return kind == kUndoOggetti || kind == kUndoGruppo || kind == kUndoVista || kind == kUndoAlberoProc ||
           (kind > kUndoStili && kind <= kUndoStili + 6);
}

// Copied with memcpy because the block is raw bytes and need not be aligned for an int32_t.
int32_t WordOf(const void* block, int32_t at) {
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + at, 4);
    return value;
}

} // namespace

// --- one stack -----------------------------------------------------------------------------------

CCADUndoFile::~CCADUndoFile() {
    if (!HasFile()) return;
    platform::CloseFile(m_hFile);
    ::unlink(m_strPath.c_str());
}

bool CCADUndoFile::Create(const std::string& folder) {
    const std::string dir = folder.empty() ? CadTempFolder() : folder;
    if (dir.empty()) return false;
    std::string pattern = dir + "~UCXXXXXX";
    // mkostemp replaces the six X's in place and creates the file at once, so the name is already
    // taken when the file is closed and opened again through the platform layer.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    platform::OpenError error = platform::OpenError::None;
    m_hFile = platform::OpenFile(pattern, platform::OpenMode::ReadWrite, true, error);
    if (!HasFile()) {
        ::unlink(pattern.c_str());
        return false;
    }
    m_strPath = pattern;
    m_nTop = 0;
    return true;
}

// Seeks to m_nTop each time, because reads move the file position and an abandoned record may lie
// beyond the top; the new one overwrites it.
platform::FileHandle CCADUndoFile::BeginRecord(int32_t tag) {
    if (!HasFile()) return platform::kInvalidFile;
    if (!platform::FileSeek(m_hFile, m_nTop) || !WriteInt(m_hFile, tag)) return platform::kInvalidFile;
    return m_hFile;
}

bool CCADUndoFile::EndRecord() {
    int64_t at = 0;
    // The length is measured from the file position, so the caller must leave the file right at
    // the end of the body. On failure m_nTop keeps its value and the record does not exist for
    // later calls.
    if (!HasFile() || !platform::FileTell(m_hFile, at) || at - m_nTop > INT32_MAX - 4) return false;
    if (!WriteInt(m_hFile, static_cast<int32_t>(at - m_nTop))) return false;
    m_nTop = static_cast<int32_t>(at + 4);
    return true;
}

void CCADUndoFile::ReportDamaged() {
    QString text = ShellString(kUndoFileDamaged);
    text.replace(QStringLiteral("%1"), QString::fromStdString(m_strPath));
    ShellMessageBox(text, platform::MessageIcon::Exclamation);
    Clear();
}

// Reads the closing length word, steps back over the frame and checks it against the body's own
// header. With an 8-byte body the frame is 4 + 8 + 4 = 16 bytes: for end 16 the length word is 12
// and the start is 16 - 4 - 12 = 0. A failed check empties the stack, so callers must stop at -1.
int64_t CCADUndoFile::RecordStart(int64_t end, int32_t& tag) {
    int32_t length = 0;
    int64_t fileLength = 0;
    // The frame must lie within the stack and the file: a tag and at least the two header words
    // of a body, whose own length word says the same as the frame.
    if (end < 4 || !platform::FileLength(m_hFile, fileLength) || fileLength < end ||
        !ReadIntAt(m_hFile, end - 4, length) || length < 12 || length > end - 4) {
        ReportDamaged();
        return -1;
    }
    const int64_t start = end - 4 - length;
    int32_t head[3] = {};
    int64_t got = 0;
    // The three words are the tag, the body's length and its kind; the frame length also counts
    // the tag, hence length - 4.
    if (!platform::FileSeek(m_hFile, start) || !platform::FileReadAll(m_hFile, head, sizeof head, got) ||
        got != sizeof head || head[1] != length - 4 || !KnownKind(head[2])) {
        ReportDamaged();
        return -1;
    }
    tag = head[0];
    return start;
}

// Despite its name it leaves the record on the stack; the caller removes it with DropRecord once
// the step may go ahead.
platform::FileHandle CCADUndoFile::PopRecord(int32_t& tag, int32_t& bodyLength) {
    if (!CanStep()) return platform::kInvalidFile;
    const int64_t start = RecordStart(m_nTop, tag);
    if (start < 0 || !platform::FileSeek(m_hFile, start + 4)) return platform::kInvalidFile;
    bodyLength = static_cast<int32_t>(m_nTop - (start + 4) - 4);
    return m_hFile;
}

bool CCADUndoFile::DropRecord() {
    int32_t tag = 0;
    if (!CanStep()) return false;
    const int64_t start = RecordStart(m_nTop, tag);
    if (start < 0 || !platform::FileSeek(m_hFile, start) || !platform::FileTruncateHere(m_hFile))
        return false;
    m_nTop = static_cast<int32_t>(start);
    return true;
}

int64_t CCADUndoFile::PeekTag(int32_t& tag) {
    if (!CanStep()) return -1;
    return RecordStart(m_nTop, tag);
}

std::vector<int32_t> CCADUndoFile::Tags() {
    std::vector<int32_t> tags;
    if (!HasFile()) return tags;
    // The start of one record is the end of the one below it, so a sound stack brings end to
    // exactly 0.
    for (int64_t end = m_nTop; end > 0;) {
        int32_t tag = 0;
        end = RecordStart(end, tag);
        if (end < 0) break;
        tags.push_back(tag);
    }
    return tags;
}

bool CCADUndoFile::RewriteRecords(const std::function<bool(std::vector<uint8_t>& body)>& change) {
    if (!CanStep()) return false;
    struct Record {
        int32_t tag;
        std::vector<uint8_t> body;
    };
    // Collected from the top down, newest first, so both loops below run in reverse to go from
    // oldest to newest. The bodies are all in memory before Clear cuts the file.
    std::vector<Record> records;
    for (int64_t end = m_nTop; end > 0;) {
        int32_t tag = 0;
        const int64_t start = RecordStart(end, tag);
        if (start < 0) return false;
        Record record{tag, std::vector<uint8_t>(static_cast<size_t>(end - start - 8))};
        int64_t got = 0;
        if (!platform::FileSeek(m_hFile, start + 4) ||
            !platform::FileReadAll(m_hFile, record.body.data(), static_cast<int64_t>(record.body.size()),
                                   got) ||
            got != static_cast<int64_t>(record.body.size()))
            return false;
        records.push_back(std::move(record));
        end = start;
    }
    bool changed = false;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (change(it->body)) changed = true;
    if (!changed) return false;
    Clear();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const platform::FileHandle file = BeginRecord(it->tag);
        if (file == platform::kInvalidFile ||
            !platform::FileWriteAll(file, it->body.data(), static_cast<int64_t>(it->body.size())) ||
            !EndRecord())
            return false;
    }
    return true;
}

void CCADUndoFile::Clear() {
    // The top is reset even when there is no file or the truncation fails, so the stack is empty
    // in every case.
    m_nTop = 0;
    if (HasFile() && platform::FileSeek(m_hFile, 0)) platform::FileTruncateHere(m_hFile);
}

std::string CCADUndoFile::GetMenuText(int32_t patternId) {
    int32_t tag = 0;
    if (PeekTag(tag) < 0) return ShellString(patternId + 1).toStdString();
    QString text = ShellString(patternId);
    text.replace(QStringLiteral("%1"), ShellString(std::abs(tag)));
    return text.toStdString();
}

// --- the stacks of one module --------------------------------------------------------------------

CCADUndoMD::CCADUndoMD(int32_t code, int32_t kind, const std::string& folder) : m_nCode(code), m_nKind(kind) {
    m_undo.Create(folder);
    m_redo.Create(folder);
}

bool CCADUndoMD::Push(int32_t tag, const void* record) {
    if (!record || TestUndoVuoto(record)) return false;
    const platform::FileHandle file = m_undo.BeginRecord(tag);
    if (file == platform::kInvalidFile) return false;
    const bool written = platform::FileWriteAll(file, record, WordOf(record, 0)) && m_undo.EndRecord();
    // Once a record has been started the redo steps go, even if writing it failed: they were
    // recorded for the module as it was before this command.
    m_redo.Clear();
    return written;
}

bool CCADUndoMD::Undo(RecordDocumento& document, RecordModulo& module, const ViewStep& view,
                      std::vector<uint8_t>* inverse) {
    return Step(m_undo, m_redo, document, module, view, inverse);
}

bool CCADUndoMD::Redo(RecordDocumento& document, RecordModulo& module, const ViewStep& view,
                      std::vector<uint8_t>* inverse) {
    return Step(m_redo, m_undo, document, module, view, inverse);
}

// Undo and Redo are the same walk with the stacks exchanged. The order matters: the record is read
// and tested while still on its stack, then dropped, and only then applied, so a failure before
// the drop changes neither the module nor the stack.
bool CCADUndoMD::Step(CCADUndoFile& from, CCADUndoFile& to, RecordDocumento& document, RecordModulo& module,
                      const ViewStep& view, std::vector<uint8_t>* applied) {
    m_bRicorsione = false;
    int32_t tag = 0;
    int32_t length = 0;
    const platform::FileHandle file = from.PopRecord(tag, length);
    if (file == platform::kInvalidFile) return false;
    std::vector<uint8_t> record(static_cast<size_t>(length));
    int64_t got = 0;
    if (!platform::FileReadAll(file, record.data(), length, got) || got != length) return false;
    // A step that would make the module contain itself stays where it is, applied to nothing.
    if (WordOf(record.data(), 4) != kUndoVista && UndoTestRicorsione(document, module, record) == 1) {
        m_bRicorsione = true;
        return false;
    }
    if (!from.DropRecord()) return false;

    std::vector<uint8_t> inverse;
    if (WordOf(record.data(), 4) == kUndoVista) {
        inverse = view ? view(record) : record;
    } else {
        void* result = nullptr;
        Allocate(result, 100);
        UndoRedo(document, module, record.data(), result);
        const int32_t used = result ? WordOf(result, 0) : 0;
        // A result shorter than the two header words holds no inverse; the vector then stays empty
        // and nothing goes onto the other stack.
        if (used >= 8)
            inverse.assign(static_cast<const uint8_t*>(result), static_cast<const uint8_t*>(result) + used);
        Deallocate(result);
    }
    if (applied) *applied = inverse;
    if (inverse.size() < 8) return true;
    const platform::FileHandle out = to.BeginRecord(tag);
    if (out != platform::kInvalidFile &&
        platform::FileWriteAll(out, inverse.data(), static_cast<int64_t>(inverse.size())))
        to.EndRecord();
    // The result tells that the step was applied, whether or not an inverse was stored.
    return true;
}

int32_t CCADUndoMD::DropUnusableParameters(const RecordModulo& module, const std::vector<int32_t>& released) {
    int32_t dropped = 0;
    // Shared by both stacks, so dropped adds up over them; returning true only for altered bodies
    // spares an unaffected stack from being rewritten.
    const auto change = [&](std::vector<uint8_t>& body) {
        const int32_t n = UndoSvincolaParametri(module, body, released);
        dropped += n;
        return n > 0;
    };
    m_undo.RewriteRecords(change);
    m_redo.RewriteRecords(change);
    return dropped;
}

// --- every module's stacks -----------------------------------------------------------------------

CCADUndoMD* CCADUndo::FindModuleUndo(int32_t code, int32_t kind) {
    for (const auto& md : m_aModules)
        if (md->m_nCode == code && md->m_nKind == kind) return md.get();
    return nullptr;
}

CCADUndoMD& CCADUndo::GetModuleUndo(int32_t code, int32_t kind) {
    if (CCADUndoMD* md = FindModuleUndo(code, kind)) return *md;
    // Each pair is allocated separately, so references handed out earlier stay valid when the
    // vector grows; they end with DropModule or RemoveAll.
    m_aModules.push_back(std::make_unique<CCADUndoMD>(code, kind, m_strFolder));
    return *m_aModules.back();
}

void CCADUndo::DropModule(int32_t code, int32_t kind) {
    std::erase_if(m_aModules, [&](const auto& md) { return md->m_nCode == code && md->m_nKind == kind; });
}
