/*
 * Routes the engine's calls for dialogs, titles and fatal errors to callbacks that the program or
 * a test installs. Each kind of callback sits in its own function-level static, which the setters
 * swap and the DOC functions read at every call, so a change takes effect from the next call. The
 * DOC functions also translate between the engine's raw pointers, byte strides and 1-based numbers
 * and the request structures the callbacks take. Fatal errors go through the platform's handler
 * instead, and reach the exit routine here only after InstallFatalErrorExit has run.
 */
#include "analysis/services/engine_callbacks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "analysis/services/shell_text.h"
#include "platform/core/fatal.h"

namespace pxr::shell {
namespace {

// The static is built on first use, so a hook can be installed even during the static
// initialization of another source file. The reference lets setter and caller share one object.
MessageBoxHook& MessageBoxSlot() {
    static MessageBoxHook hook;
    return hook;
}
DocumentTitleHook& DocumentTitleSlot() {
    static DocumentTitleHook hook;
    return hook;
}
SelectListHook& SelectListSlot() {
    static SelectListHook hook;
    return hook;
}
ShowErrorFileHook& ShowErrorFileSlot() {
    static ShowErrorFileHook hook;
    return hook;
}
FileDialogHook& FileDialogSlot() {
    static FileDialogHook hook;
    return hook;
}
MaskDialogHook& RecordFormSlot() {
    static MaskDialogHook hook;
    return hook;
}
MaskDialogHook& GridMaskSlot() {
    static MaskDialogHook hook;
    return hook;
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(MessageBoxSlot(), std::move(hook));
}
DocumentTitleHook SetDocumentTitleHook(DocumentTitleHook hook) {
    return std::exchange(DocumentTitleSlot(), std::move(hook));
}
SelectListHook SetSelectListHook(SelectListHook hook) {
    return std::exchange(SelectListSlot(), std::move(hook));
}
ShowErrorFileHook SetShowErrorFileHook(ShowErrorFileHook hook) {
    return std::exchange(ShowErrorFileSlot(), std::move(hook));
}
FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(FileDialogSlot(), std::move(hook));
}
MaskDialogHook SetRecordFormHook(MaskDialogHook hook) {
    return std::exchange(RecordFormSlot(), std::move(hook));
}
MaskDialogHook SetGridMaskHook(MaskDialogHook hook) {
    return std::exchange(GridMaskSlot(), std::move(hook));
}

namespace {

FatalExitCleanup& FatalExitCleanupSlot() {
    static FatalExitCleanup cleanup;
    return cleanup;
}

// Set before the box opens and never cleared, because ShowAndExit does not return. A second
// report, from the box or from the cleanup, goes straight to the exit.
bool g_endingOnFatalError = false;

[[noreturn]] void ShowAndExit(std::string_view routine) {
    if (!g_endingOnFatalError) {
        g_endingOnFatalError = true;
        // A string_view need not end in a NUL, and DOCMessageBox takes a C string, hence the copy.
        const std::string name(routine);
        DOCMessageBox(0, name.c_str(), "PXR", kMbOk | kMbIconExclamation);
        // Taken out of its slot first, so that a cleanup that fails into a second report cannot
        // run itself again.
        const FatalExitCleanup cleanup = std::exchange(FatalExitCleanupSlot(), FatalExitCleanup{});
        if (cleanup) cleanup();
    }
    // _Exit is not bound to write out buffered stdio data, so open output streams are flushed
    // first.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

FatalExitCleanup SetFatalExitCleanup(FatalExitCleanup cleanup) {
    return std::exchange(FatalExitCleanupSlot(), std::move(cleanup));
}

void InstallFatalErrorExit() {
    platform::SetFatalErrorHandler(&ShowAndExit);
}

// An old path is cleared before the hook runs, and a hook that answers true but leaves the path
// empty counts as a cancel.
bool RunFileDialog(const FileDialogRequest& request, std::string& path) {
    path.clear();
    const FileDialogHook& hook = FileDialogSlot();
    if (!hook) return false;
    return hook(request, path) && !path.empty();
}

} // namespace pxr::shell

void DOCFatalError(const char* name, int32_t length) {
    int32_t n = 0;
    if (name) {
        // The length is tested before the byte is read, so a name without a NUL is not read past
        // its end. "INIT" with length 8 gives 4; a null name or a negative length gives an empty
        // text.
        while (n < length && name[n] != '\0')
            ++n;
    }
    platform::ReportFatalError(std::string_view(name ? name : "", static_cast<size_t>(n)));
}

int32_t DOCMessageBox(DOCWindow owner, const char* text, const char* caption, uint32_t type) {
    const pxr::shell::MessageBoxHook& hook = pxr::shell::MessageBoxSlot();
    if (hook) return hook({owner, text ? text : "", caption ? caption : "", type});
    // No window system: the text goes to the error stream, and a question is answered No so
    // that nothing is overwritten or discarded without a person's consent.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    // Only the button bits decide: 0x24 (question icon, yes/no) masks to 0x04 and gives No, while
    // 0x30 masks to 0 and gives OK.
    return (type & kMbButtonMask) == kMbYesNo ? kIdNo : kIdOk;
}

void DOCGetDocumentTitle(DOCWindow mainWindow, char* buffer) {
    if (!buffer) return;
    buffer[0] = '\0';
    const pxr::shell::DocumentTitleHook& hook = pxr::shell::DocumentTitleSlot();
    if (!hook) return;
    const std::string title = hook(mainWindow);
    // One byte is kept for the NUL: a title of 300 bytes is cut to 259.
    const size_t n = std::min<size_t>(title.size(), kDocumentTitleBuffer - 1);
    std::memcpy(buffer, title.data(), n);
    buffer[n] = '\0';
}

void DOCSelectList(const char16_t* items, int32_t& count, int32_t& stride, int32_t& titleId,
                   int32_t& selection) {
    pxr::shell::SelectListRequest request;
    // The engine's 0, nothing selected, becomes -1 here.
    request.selected = selection - 1;
    request.title = DOCLoadString(titleId);
    // The stride is in bytes and a UTF-16 unit takes two, so a stride of 42 gives 21 units per
    // item.
    const int32_t units = stride / 2;
    if (items && units > 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(items);
        for (int32_t i = 0; i < count; ++i) {
            // Items may lie at any byte stride, so each one is copied out rather than cast.
            std::u16string item(static_cast<size_t>(units), u'\0');
            std::memcpy(item.data(), bytes + static_cast<size_t>(i) * static_cast<size_t>(stride),
                        static_cast<size_t>(units) * 2);
            request.items.push_back(DOCWideToAnsi(item.data(), units));
        }
    }
    const pxr::shell::SelectListHook& hook = pxr::shell::SelectListSlot();
    const int32_t chosen = hook ? hook(request) : -1;
    // An index outside the list counts as no choice: with four items, 3 returns 4, while 4 and -1
    // both return 0.
    selection = chosen >= 0 && chosen < static_cast<int32_t>(request.items.size()) ? chosen + 1 : 0;
}

void DOCShowErrorFile(int32_t& file, int32_t& titleId) {
    const pxr::shell::ShowErrorFileHook& hook = pxr::shell::ShowErrorFileSlot();
    if (hook) hook(file, titleId);
}

// The hook works on the caller's own descriptor but gets a copy of flags, so flags come back
// unchanged.
void DOCDlgInput(MaskDescriptor& descriptor, int32_t& flags, int32_t& button) {
    const pxr::shell::MaskDialogHook& hook = pxr::shell::RecordFormSlot();
    button = hook ? hook(descriptor, flags) : kIdCancel;
}

// Uses a slot separate from DOCDlgInput's, so installing one hook leaves the other mask cancelled.
void DOCMaskInput(MaskDescriptor& descriptor, int32_t& flags, int32_t& button) {
    const pxr::shell::MaskDialogHook& hook = pxr::shell::GridMaskSlot();
    button = hook ? hook(descriptor, flags) : kIdCancel;
}
