// A process module with a shown procedure tree whose input and output blocks are edited in their
// real dialogs, driven with QTest events as a user would: the editors and window services are
// installed, and helpers choose combo rows, read what the dialogs show and count variable uses.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <string>

#include "cad/procedure/io_block_editors.h"
#include "cad/engine/procedure/tree/block_editors.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "testsupport/dialog_test_support.h"
#include "testsupport/modal_test_support.h"

namespace iotest {

class IODialogs : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        frame = std::make_unique<treetest::ScriptedFrame>(*module);
        root->frame = frame.get();
        before = GetOutputBlockServices();
        InstallIOBlockEditors();
    }
    void TearDown() override {
        SetOutputBlockServices(before);
        for (int32_t kind = kNodoOutput; kind <= kNodoDrawControl; ++kind)
            SetBlockEditor(kind, nullptr);
        root->frame = nullptr;
        ProcedureTree::TearDown();
    }

    template <typename T> T* Block(int32_t kind) {
        T* block = Make<T>(*root, kind);
        block->frame = frame.get();
        return block;
    }
    // The variable's uses; the counter of an unused variable is -1.
    int32_t Uses(int32_t code) {
        VoceVariabile* entry = nullptr;
        uint8_t* value = nullptr;
        PointerValoreVariabile(*module, entry, value, code, 1);
        return std::max(entry->contatore, 0);
    }

    static QComboBox* Combo(CDialog& dialog, int id) { return qobject_cast<QComboBox*>(dialog.GetDlgItem(id)); }
    static QLineEdit* Edit(CDialog& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)); }
    static QString Label(CDialog& dialog, int id) {
        auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(id));
        return label ? label->text() : QString();
    }
    static bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->isEnabled(); }
    static bool Visible(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->isVisible(); }
    // Chooses a row of a drop-down list with the keyboard, as a user would.
    static void ChooseRow(CDialog& dialog, int id, const QString& text) {
        QComboBox* combo = Combo(dialog, id);
        ASSERT_NE(combo, nullptr) << id;
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    static QStringList Rows(QListWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    static void Click(CDialog& dialog, int id) { dialogtest::ClickControl(dialog, id); }

    std::unique_ptr<treetest::ScriptedFrame> frame;
    OutputBlockServices before;
};

} // namespace iotest
