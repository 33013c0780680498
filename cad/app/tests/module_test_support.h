// Helpers of the module tests: a module's bytes as a document stores them, acting on the next
// modal dialog, and a recorder of the fatal-error path.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "cad/app/module_frame.h"
#include "cad/engine/database/module_file.h"
#include "cad/engine/database/module_record.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/views/cad_messages.h"
#include "platform/core/fatal.h"
#include "platform/core/file.h"

namespace moduletest {

inline std::vector<uint8_t> WrittenBy(RecordModulo& m, const std::string& path) {
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(path, platform::OpenMode::Create, false, error);
    WriteModulo(file, m);
    int64_t length = 0;
    platform::FileLength(file, length);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    int64_t got = 0;
    platform::FileSeek(file, 0);
    platform::FileReadAll(file, bytes.data(), length, got);
    platform::CloseFile(file);
    return bytes;
}

// The module as the engine stores it in a document, read back and stored again: the stored
// object descriptors carry their heap positions, which depend on the order of past edits rather
// than on the module's content, and a module read back has them in drawing order.
inline std::vector<uint8_t> Stored(RecordModulo& m) {
    const std::string path =
        std::filesystem::temp_directory_path() / ("cad_module_bytes" + std::to_string(::getpid()));
    WrittenBy(m, path);
    RecordModulo copy{};
    CreateModulo(copy, m.tipo);
    copy.codice = m.codice;
    platform::OpenError error = platform::OpenError::None;
    const platform::FileHandle file = platform::OpenFile(path, platform::OpenMode::Read, false, error);
    int32_t result = -1;
    ReadModulo(file, copy, result);
    platform::CloseFile(file);
    EXPECT_EQ(result, 0);
    std::vector<uint8_t> bytes = WrittenBy(copy, path);
    TerminateModulo(copy);
    std::filesystem::remove(path);
    return bytes;
}

// Drawing commands as a view's job ends them: the engine changes the module, and the window
// learns of the change with the engine's record.
inline constexpr UINT kCmdLine = 32831; // "&Linea", undo text 3006 "Linea"

inline void ReportEdit(CCADFrame& frame) {
    const auto record = accesstest::TakeUndo(*frame.m_pModule);
    frame.SendMessage(WM_CAD_NOTIFY, 3, reinterpret_cast<LPARAM>(record.data()));
}

inline void AddLine(CCADFrame& frame, RecordDocumento& document, double x) {
    frame.AddRecentCommand(kCmdLine, kCmdLine, kCmdLine);
    accesstest::Oggetto line(kTipoRetta);
    accesstest::SetFrame(line.o, x, 0, 0);
    accesstest::SetStyle(line.o, kIndiceLinea, 1);
    AccessMDOgg(document, *frame.m_pModule, line.o, 0, kAccessoInserisci, kInserisciInFondo, 0);
    ReportEdit(frame);
}

inline void RemoveFirst(CCADFrame& frame, RecordDocumento& document) {
    accesstest::Oggetto unused(kTipoPunto);
    AccessMDOgg(document, *frame.m_pModule, unused.o, 1, kAccessoElimina, 0, 0);
    ReportEdit(frame);
}

// The menu item of a window's command as its menu shows it.
inline CCmdUI MenuItem(CCADFrame& frame, UINT id) {
    CCmdUI ui(id);
    frame.OnCmdMsg(id, &ui);
    return ui;
}

// Runs act on the next modal dialog of type D once it shows. Without such a dialog the test fails
// and whatever modal window shows instead is closed, so the test never hangs.
template <class D> void OnModal(std::function<void(D&)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<D*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog did not show";
            if (modal) modal->close();
            return;
        }
        act(*dialog);
    });
}

// Records the fatal-error reports made while alive (none must reach it from damaged files).
class FatalRecorder {
  public:
    FatalRecorder() { previous_ = platform::SetFatalErrorHandler(&Record); }
    ~FatalRecorder() {
        platform::SetFatalErrorHandler(previous_);
        Routines().clear();
    }
    FatalRecorder(const FatalRecorder&) = delete;
    FatalRecorder& operator=(const FatalRecorder&) = delete;
    static std::vector<std::string>& Routines() {
        static std::vector<std::string> routines;
        return routines;
    }

  private:
    static void Record(std::string_view routine) { Routines().emplace_back(routine); }
    platform::FatalErrorHandler previous_ = nullptr;
};

} // namespace moduletest
