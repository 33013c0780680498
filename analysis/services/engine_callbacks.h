// The functions of the PXR shell that the analysis engine calls: the fatal-error exit, message
// boxes, the document title, list choices, the error-listing window and the file dialogs.
// Each one goes through a hook, so that the program installs its dialogs and tests observe and
// answer them without a display. With no hook installed, nothing is shown and the answer is the
// cautious one (OK for a plain box, No for a question, nothing chosen).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The engine's value of a window: an opaque 32-bit id that the shell hands over (value code 1)
// and maps back to its own window. 0 means none.
using DOCWindow = int32_t;

// Message-box types and answers as the engine passes and receives them.
inline constexpr uint32_t kMbOk = 0x00000000;
inline constexpr uint32_t kMbYesNo = 0x00000004;
inline constexpr uint32_t kMbIconHand = 0x00000010;
inline constexpr uint32_t kMbIconQuestion = 0x00000020;
inline constexpr uint32_t kMbIconExclamation = 0x00000030;
inline constexpr uint32_t kMbIconMask = 0x000000F0;
inline constexpr uint32_t kMbButtonMask = 0x0000000F;
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

// Ends the program after showing the first length characters of name (stopping at a NUL).
// Reports through platform::ReportFatalError; under a recording handler (tests) it returns and the
// calling routine returns without completing its work.
void DOCFatalError(const char* name, int32_t length);

// Shows a message box (ANSI texts, Windows-1252) and returns the id of the button pressed.
int32_t DOCMessageBox(DOCWindow owner, const char* text, const char* caption, uint32_t type);

// Copies the title of the active document (ANSI, NUL-terminated) into buffer, which holds
// kDocumentTitleBuffer bytes; a longer title is cut.
inline constexpr int32_t kDocumentTitleBuffer = 260;
void DOCGetDocumentTitle(DOCWindow mainWindow, char* buffer);

// Lets the user choose one of count NUL-terminated UTF-16 items placed stride bytes apart, under the
// text of titleId. selection is 1-based in and out; 0 out when the user cancels or chooses nothing.
void DOCSelectList(const char16_t* items, int32_t& count, int32_t& stride, int32_t& titleId,
                   int32_t& selection);

// Shows the text of an open engine file (an engine file handle: the descriptor + 1) under a title.
void DOCShowErrorFile(int32_t& file, int32_t& titleId);

struct MaskDescriptor;
// Shows a mask modally: DOCDlgInput as the record form, DOCMaskInput as the grid editor. flags
// chooses the buttons (0x01 clear: the wizard row, 0x04 back, 0x08 next, 0x10 finish enabled);
// button receives the one that closed the dialog (1 OK, 2 cancel, 3 back, 4 next, 5 finish, 6 and
// 7 update). Without a dialog installed the mask is cancelled (button 2).
void DOCDlgInput(MaskDescriptor& descriptor, int32_t& flags, int32_t& button);
void DOCMaskInput(MaskDescriptor& descriptor, int32_t& flags, int32_t& button);

namespace pxr::shell {

struct MessageBoxRequest {
    DOCWindow owner = 0;
    std::string text;    // ANSI
    std::string caption; // ANSI
    uint32_t type = 0;
};
using MessageBoxHook = std::function<int32_t(const MessageBoxRequest&)>;

using DocumentTitleHook = std::function<std::string(DOCWindow mainWindow)>;

struct SelectListRequest {
    std::vector<std::string> items; // ANSI, trailing blanks removed
    std::string title;              // ANSI text of the title id
    int32_t selected = -1;          // 0-based, -1 none
};
// Returns the 0-based index chosen on OK, -1 on cancel or when nothing is chosen.
using SelectListHook = std::function<int32_t(const SelectListRequest&)>;

using ShowErrorFileHook = std::function<void(int32_t file, int32_t titleId)>;

// Shows a mask and returns the button that closed it.
using MaskDialogHook = std::function<int32_t(MaskDescriptor& descriptor, int32_t flags)>;

struct FileDialogRequest {
    DOCWindow owner = 0;
    int32_t kind = 1;                // 1 open, 2 save
    std::string title;               // ANSI
    std::vector<std::string> filter; // name, pattern, name, pattern ... (ANSI)
    bool overwritePrompt = false;
    std::string proposed;            // the name proposed to the user (UTF-8), or empty
    int32_t pathSize = 260;
};
// Returns true and the chosen path (UTF-8) when the user chose a file.
using FileDialogHook = std::function<bool(const FileDialogRequest&, std::string& path)>;

// Each setter installs a hook (an empty one restores the default) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
DocumentTitleHook SetDocumentTitleHook(DocumentTitleHook hook);
SelectListHook SetSelectListHook(SelectListHook hook);
ShowErrorFileHook SetShowErrorFileHook(ShowErrorFileHook hook);
FileDialogHook SetFileDialogHook(FileDialogHook hook);
MaskDialogHook SetRecordFormHook(MaskDialogHook hook);
MaskDialogHook SetGridMaskHook(MaskDialogHook hook);

// Makes fatal-error reports end the program as PXR does: the routine's name in a message box
// captioned "PXR" (OK, exclamation icon), then the fatal-exit cleanup, then exit code 1 at once.
// No exit handler or destructor runs (the engine's state is not to be trusted, and the window
// objects are still on the stack); changed settings are not written. A report that arrives while
// the box is open (a repaint re-entering the engine) skips the box and ends at once.
void InstallFatalErrorExit();

// What must still happen when the program ends on a fatal error (its temporary session file
// closed and deleted, a linked program let go). Installs a cleanup and returns the previous one;
// an empty one removes it. It runs once, after the box, before the program ends.
using FatalExitCleanup = std::function<void()>;
FatalExitCleanup SetFatalExitCleanup(FatalExitCleanup cleanup);

// Runs the file dialog hook; false when none is installed or the user cancelled.
bool RunFileDialog(const FileDialogRequest& request, std::string& path);

} // namespace pxr::shell
