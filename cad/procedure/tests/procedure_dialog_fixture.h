// A process module whose tree is shown in a scripted procedure window, with the control-flow
// editors installed, for the tests of code texts and block dialogs; and the steps a user takes in
// the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "cad/procedure/control_flow_dialogs.h"
#include "cad/engine/procedure/tree/code_text.h"
#include "cad/engine/procedure/tree/tests/tree_fixture.h"
#include "cad/shell/shell_message.h"
#include "uilib/profile_cache.h"

namespace proceduredialogtest {

class ProcedureWindow : public treetest::ProcedureTree {
  protected:
    void SetUp() override {
        ProcedureTree::SetUp();
        InstallControlFlowEditors();
        frame = std::make_unique<treetest::ScriptedFrame>(*module);
        Show();
    }
    void TearDown() override {
        SetProcedureLanguage(kLinguaggioC);
        SetProcedureShowComments(false);
        treetest::ShowIn(*root, nullptr);
        ProcedureTree::TearDown();
    }
    // Shows the whole tree in the window (after blocks were added).
    void Show() { treetest::ShowIn(*root, frame.get()); }

    std::unique_ptr<treetest::ScriptedFrame> frame;
};

// The window with the program's settings kept in a folder of the test's own and no list-view
// sections remembered from another test.
class ProcedureWindowWithSettings : public ProcedureWindow {
  protected:
    void SetUp() override {
        ProcedureWindow::SetUp();
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        LVProfileSections().RemoveAll();
    }

    QTemporaryDir dir;
};

inline std::string Text(int32_t stringId) {
    return ShellString(stringId).toStdString();
}

inline QLineEdit* Field(CDialog& dialog, int id) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
}

// Chooses the variable of that name in a dialog's variable list as a user would.
inline void ChooseVariable(CDialog& dialog, int id, const QString& name) {
    auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace proceduredialogtest
