// Undo and redo stacks of the open document's modules, each stack kept in its own "~UC"
// temporary file in the program's private temporary folder rather than in memory.
//
// A stack file holds records one after the other from offset 0 to `top` (bytes past `top` are
// never read). A record is
//   int32 tag     the string id of the operation's display name (negative: the same id)
//   body          one engine undo record; its first word is its own length, its second its kind
//   int32 length  4 + body length (tag and body, without this word)
// so the stack is walked from `top` backwards: the record that ends at E starts at E - 4 - length.
//
// The application object holds one CCADUndo for the open document:
//   - a module frame gets its module's stacks with GetModuleUndo(code, kind) and calls
//     Push after each command, Undo and Redo for the two commands, and the stacks'
//     GetMenuText / CanStep for the menu;
//   - the document calls RemoveAll when it is emptied and walks a module's undo stack
//     (CCADUndoFile::Tags) before saving to tell which modules changed;
//   - the module dialogs call DropModule(code, kind) when a module is deleted, replaced by
//     another of the same code, or renumbered: the stacks are keyed by code and kind, and steps
//     recorded for the old module must never be replayed on whatever takes its code next.
// A stack file that turns out damaged (a frame that does not fit the file) is reported with a
// message naming the file, and the stack is emptied; nothing of it reaches the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/file.h"

struct RecordDocumento;
struct RecordModulo;

// String ids of the Undo and Redo menu patterns; the id after each is its text for an empty stack.
inline constexpr int32_t kUndoMenuPattern = 3000; // "&Annulla %1\tCtrl+Z", 3001 when empty
inline constexpr int32_t kRedoMenuPattern = 3002; // "&Ripristina %1\tCtrl+Y", 3003 when empty
inline constexpr int32_t kUndoFileDamaged = 2140; // the message for a damaged stack file, %1 its path

// One stack in one temporary file.
class CCADUndoFile {
  public:
    CCADUndoFile() = default;
    // Closes the file and deletes it from the disk.
    ~CCADUndoFile();
    CCADUndoFile(const CCADUndoFile&) = delete;
    CCADUndoFile& operator=(const CCADUndoFile&) = delete;

    // Makes a new file with a unique "~UC" name in folder (ending in "/"; the program's temporary
    // folder when empty) and opens it exclusively. On failure the stack has no file and stays
    // empty: pushes are skipped and its commands stay disabled.
    bool Create(const std::string& folder = {});
    bool HasFile() const { return m_hFile != platform::kInvalidFile; }
    const std::string& Path() const { return m_strPath; }
    int32_t Top() const { return m_nTop; }
    bool CanStep() const { return HasFile() && m_nTop > 0; }

    // Writes the tag at `top` and returns the file positioned for the body; kInvalidFile when the
    // stack has no file or the write fails. EndRecord closes the record the caller has written.
    platform::FileHandle BeginRecord(int32_t tag);
    bool EndRecord();

    // The top record's tag and body length, the file left at the start of the body; kInvalidFile
    // when the stack has no file, is empty, or its top frame is damaged (then the message naming
    // the file has been shown and the stack emptied).
    platform::FileHandle PopRecord(int32_t& tag, int32_t& bodyLength);
    // Removes the top record (the file is truncated there).
    bool DropRecord();
    // The top record's tag without changing the stack; returns its start offset, -1 when there is
    // none (an empty or damaged stack).
    int64_t PeekTag(int32_t& tag);
    // Every record's tag, newest first; stops at a damaged frame (reported as above).
    std::vector<int32_t> Tags();

    // Hands every record's body to change, oldest first, and writes the stack again when change
    // altered any (returning true for it); tags are kept. False, with nothing written, when the
    // stack is damaged (then reported and emptied as above).
    bool RewriteRecords(const std::function<bool(std::vector<uint8_t>& body)>& change);

    // Empties the stack (file truncated to 0).
    void Clear();

    // The menu text: pattern patternId with %1 replaced by the top record's operation name; the
    // text of patternId + 1 when the stack is empty or has no file.
    std::string GetMenuText(int32_t patternId);

  private:
    // Start of the record ending at end, with its tag; -1 (after reporting) when the frame does
    // not fit the file.
    int64_t RecordStart(int64_t end, int32_t& tag);
    void ReportDamaged();

    platform::FileHandle m_hFile = platform::kInvalidFile;
    std::string m_strPath;
    int32_t m_nTop = 0;
};

// The stacks of one module, keyed by module code and kind.
class CCADUndoMD {
  public:
    CCADUndoMD(int32_t code, int32_t kind, const std::string& folder);

    // Undoes a view step (kind 50003), which the engine does not know: gets the record, returns
    // its inverse. Without one a view step is moved across unchanged.
    using ViewStep = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& record)>;

    // Pushes an engine record (its first word is its length) with the command's tag onto the undo
    // stack and empties the redo stack; a record that changes nothing is skipped. False when
    // nothing was pushed.
    bool Push(int32_t tag, const void* record);
    // Takes the top record of undo (redo), applies it to module and pushes its inverse with the
    // same tag onto redo (undo); inverse, when given, receives it (empty when there is none).
    // False when nothing was applied. A record that would bring back an instance or module fill
    // making the module contain itself is refused and stays on its stack (Ricorsione() tells).
    bool Undo(RecordDocumento& document, RecordModulo& module, const ViewStep& view = {},
              std::vector<uint8_t>* inverse = nullptr);
    bool Redo(RecordDocumento& document, RecordModulo& module, const ViewStep& view = {},
              std::vector<uint8_t>* inverse = nullptr);

    // Deleting or retyping variables of the module: the objects that either stack can bring back
    // keep only the parameters that name a variable the module can still give them a value from,
    // none of the released codes (variables deleted, whose codes a new variable may take). Returns
    // the number of parameters dropped.
    int32_t DropUnusableParameters(const RecordModulo& module, const std::vector<int32_t>& released);

    // Whether the last Undo or Redo was refused because the module would contain itself.
    bool Ricorsione() const { return m_bRicorsione; }

    CCADUndoFile m_undo;
    CCADUndoFile m_redo;
    int32_t m_nCode;
    int32_t m_nKind;

  private:
    bool m_bRicorsione = false;
    bool Step(CCADUndoFile& from, CCADUndoFile& to, RecordDocumento& document, RecordModulo& module,
              const ViewStep& view, std::vector<uint8_t>* applied);
};

// The stacks of every module that has been edited, in the order of their creation.
class CCADUndo {
  public:
    // folder: where the stack files go (ending in "/"); the program's temporary folder when empty.
    explicit CCADUndo(std::string folder = {}) : m_strFolder(std::move(folder)) {}

    // The module's stacks, made (with both files) on first use.
    CCADUndoMD& GetModuleUndo(int32_t code, int32_t kind);
    // The module's stacks when it has any, else nullptr.
    CCADUndoMD* FindModuleUndo(int32_t code, int32_t kind);
    // Deletes the module's stacks and their files: call it when the module is deleted, replaced
    // or renumbered.
    void DropModule(int32_t code, int32_t kind);
    // Deletes every module's stacks and files (the document is emptied).
    void RemoveAll() { m_aModules.clear(); }
    const std::vector<std::unique_ptr<CCADUndoMD>>& Modules() const { return m_aModules; }

  private:
    std::string m_strFolder;
    std::vector<std::unique_ptr<CCADUndoMD>> m_aModules;
};
