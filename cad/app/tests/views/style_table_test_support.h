// Helpers of the style dialog tests: a modal dialog acted on and always closed, a drawing module,
// its table of a kind as bytes (to see that "Annulla" leaves it untouched), one entry's record,
// and a dialog opened offscreen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <cstring>

#include "cad/app/tests/document_test_support.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/shell/cad_resources.h"
#include "cad/shell/dialog_templates.h"
#include "cad/shell/unit_records.h"
#include "cad/views/style_table_base.h"

namespace styletest {

// Runs act on the modal dialog of type D as soon as it shows, and closes whatever modal dialog
// is still open afterwards, so that a failing test never waits.
template <class D> void OnModal(std::function<void(D&)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<D*>(modal);
        if (!dialog && ++*tries < 1000) return;
        timer->stop();
        timer->deleteLater();
        if (dialog) act(*dialog);
        else ADD_FAILURE() << "the expected dialog did not show";
        if (QWidget* left = QApplication::activeModalWidget()) {
            if (auto* open = dynamic_cast<CDialog*>(left)) open->EndDialog(IDCANCEL);
            else left->close();
        }
    });
    timer->start(10);
}



// Every entry of the module's table of kind in order: code, counter, name and packed record.
inline QByteArray TableBytes(RecordModulo& module, int32_t kind) {
    QByteArray bytes;
    StiliModulo* table = PointerStiliModulo(module, kind);
    if (!table) return bytes;
    bytes.append(reinterpret_cast<const char*>(&table->testa), sizeof table->testa);
    for (int32_t position = 1; position <= table->voci.count; ++position) {
        const auto* entry = reinterpret_cast<const BoxElementHead*>(table->voci.elements) + (position - 1);
        bytes.append(reinterpret_cast<const char*>(&entry->code), 8);
        if (entry->dataSize > 0)
            bytes.append(reinterpret_cast<const char*>(table->voci.heap) + entry->dataPos - 1, entry->dataSize);
        // Name elements end after their size.
        const auto* name = reinterpret_cast<const DescrittoreNomeStile*>(table->nomi.elements) + (position - 1);
        if (position <= table->nomi.count && name->dataSize > 0)
            bytes.append(reinterpret_cast<const char*>(table->nomi.heap) + name->dataPos - 1, name->dataSize);
    }
    return bytes;
}

// The expanded record of the entry with code, zero-filled when absent.
template <class R> R StoredRecord(RecordModulo& module, int32_t kind, int32_t code) {
    StileEspanso record{};
    StiliModulo* table = PointerStiliModulo(module, kind);
    if (table && BoxElementFind(table->voci, code) != 0) {
        BoxElementHead entry{};
        entry.code = code;
        DescrittoreNomeStile name{};
        char16_t units[2 * kSlotNomeStile] = {};
        AccessStiEdit(module, *table, entry, record.byte, name, units, 0, kAccessoLeggi);
    }
    R out;
    std::memcpy(&out, record.byte, sizeof out);
    return out;
}

class StyleTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitUnitSettings();
        InstallCADResourceStrings();
        RegisterCadDialogTemplates();
    }
    // Shows the dialog offscreen as the Format menu opens it (mode 1 unless set before).
    void Open(CTableDlg& dialog) {
        if (!dialog.m_pModule) dialog.m_pModule = d.drawing;
        ASSERT_TRUE(dialog.Create());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    static QListWidget* List(CDialog& dialog, int id) { return qobject_cast<QListWidget*>(dialog.GetDlgItem(id)); }
    static QString Text(CDialog& dialog, int id) { return GetWindowText(dialog.GetDlgItem(id)); }
    static bool Enabled(CDialog& dialog, int id) {
        return dialog.GetDlgItem(id) && dialog.GetDlgItem(id)->isEnabled();
    }

    // Placements and folders the dialogs remember go to a profile of the test's own.
    docfiletest::Sandbox sandbox;
    accesstest::Documento d;
};

} // namespace styletest
