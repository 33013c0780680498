// Helpers of the style-table dialog tests: a document with a drawing module, a window that
// stands for the module frame and keeps the undo records it is handed, the entries of the
// module's tables, and running a modal dialog with a test's actions, never leaving it open.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "cad/app/tests/document_test_support.h"
#include "cad/app/tests/module_test_support.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_messages.h"
#include "cad/views/spin_button.h"
#include "cad/views/style_table_base.h"
#include "testsupport/dialog_test_support.h"

namespace styletest {

// One entry of a style table as the engine reads it.
struct Entry {
    int32_t code = 0;
    int32_t uses = 0;
    std::u16string name;
    StileEspanso record{};
};

inline std::vector<Entry> Entries(RecordModulo& module, int32_t kind) {
    StiliModulo* table = PointerStiliModulo(module, kind);
    std::vector<Entry> entries;
    for (int32_t position = 1; position <= table->voci.count; ++position) {
        StyleEntryBlock block{};
        block.entry.code = ElementTSCodGfromCodS(*table, position);
        AccessStiEdit(module, *table, block.entry, block.record.byte, block.nameEntry, block.name, 0,
                      kAccessoLeggi);
        Entry e;
        e.code = block.entry.code;
        e.uses = block.entry.fourth;
        e.name.assign(block.name, static_cast<size_t>(block.nameEntry.dataSize / 2));
        e.record = block.record;
        entries.push_back(e);
    }
    return entries;
}

// Codes, names and records of a table, to compare two states of it.
inline std::vector<std::string> Snapshot(RecordModulo& module, int32_t kind) {
    std::vector<std::string> rows;
    for (const Entry& e : Entries(module, kind)) {
        std::string row = std::to_string(e.code) + ":" + std::to_string(e.uses) + ":";
        row.append(reinterpret_cast<const char*>(e.name.data()), e.name.size() * 2);
        row.append(reinterpret_cast<const char*>(e.record.byte),
                   static_cast<size_t>(DimensioneStileEspanso(kind)));
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::u16string> Names(RecordModulo& module, int32_t kind) {
    std::vector<std::u16string> names;
    for (const Entry& e : Entries(module, kind))
        names.push_back(e.name);
    return names;
}

// The module frame as the table dialogs meet it: it takes the undo records of WM_CAD_NOTIFY 3.
class UndoSink : public CWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CAD_NOTIFY && wParam == 3 && lParam) {
            int32_t length = 0;
            std::memcpy(&length, reinterpret_cast<const void*>(lParam), 4);
            const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
            records.emplace_back(bytes, bytes + length);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::vector<uint8_t>> records;
};

// Runs the dialog modally; act runs once it shows. Whatever act leaves open (its own assertion
// failed, or the dialog refused to close) is closed afterwards, so the test never hangs.
inline int RunDialog(QDialog& dialog, const std::function<void()>& act) {
    QPointer<QDialog> guarded(&dialog);
    bool acted = false;
    int waits = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!guarded || !guarded->isVisible()) return;
        // Focus moves (kill-focus checks) need the dialog to be the active window.
        if (!acted && !guarded->isActiveWindow() && ++waits < 200) {
            guarded->activateWindow();
            return;
        }
        if (!acted) {
            // Focus changes reach the dialog only once it is the active window.
            if (QApplication::activeWindow() != guarded) return;
            acted = true;
            act();
        }
        // Only the dialog itself is closed here: a nested modal window is the act's to answer.
        if (guarded && guarded->isVisible() && QApplication::activeModalWidget() == guarded) {
            poll.stop();
            guarded->done(-1);
        }
    });
    poll.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "a modal window stayed open";
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(-1);
            else
                modal->close();
            if (modal == guarded) break;
        }
    });
    watchdog.start(15000);
    auto* cdialog = dynamic_cast<CDialog*>(&dialog);
    return cdialog ? cdialog->DoModal() : dialog.exec();
}

inline QListWidget* ListOf(CTableDlg& dialog) {
    return dialog.StyleList() ? dialog.StyleList()->List() : nullptr;
}

// Selects a list item as a click does.
inline void ClickItem(CTableDlg& dialog, int row) {
    QListWidget* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    const QRect rect = list->visualItemRect(list->item(row));
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    (void)rect;
}

inline void Click(CDialog& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    ASSERT_TRUE(control->isEnabled()) << id;
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

inline QString Text(CDialog& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    return control ? GetWindowText(control) : QString();
}

inline bool Enabled(CDialog& dialog, int id) {
    QWidget* control = dialog.GetDlgItem(id);
    return control && control->isEnabled();
}

// Leaves an edit as the user would, so that its kill-focus check runs.
inline void LeaveEdit(CDialog& dialog) {
    dialog.NextDlgCtrl();
    QApplication::processEvents();
}

inline void Spin(CDialog& dialog, int id, bool up) {
    ASSERT_TRUE(PressSpinArrow(dialog.GetDlgItem(id), up)) << id;
}

} // namespace styletest
