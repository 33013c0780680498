// A document with a drawing module and a variables module for the tests of the variable
// dialogs, the messages the dialogs show, and the keys a user types into their grids.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/document_record.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/tests/variable_entry.h"
#include "cad/engine/database/variable_values.h"
#include "cad/engine/database/variables.h"
#include "cad/engine/procedure/expression/tests/expression_module.h"
#include "cad/engine/procedure/expression/var_value.h"
#include "cad/procedure/var_dialog_support.h"
#include "cad/shell/dialog_templates.h"
#include "platform/core/message_box.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_wnd.h"
#include "uilib/profile_cache.h"

namespace vartest {

using database_test::VariableEntry;

// Gives each test a fresh document with one drawing module and one variables module, and replaces
// the message box by a handler that records the texts. Tests add variables to a module, open a
// dialog on it, type through the grid helpers and read the stored values back. The recorded texts
// live in one list shared by the whole program, which SetUp clears before it installs the handler.
// TearDown releases the document and puts the former handler back.
inline std::vector<std::string>& Shown() {
    static std::vector<std::string> texts;
    return texts;
}

// Answering OK at once lets the dialog code run on without a window that would wait for a user.
inline int32_t RecordMessage(const platform::MessageBoxRequest& request) {
    Shown().emplace_back(request.text);
    return platform::kMessageOk;
}

// The bytes of integer and real values, as the expression tests build them.
using Values = expression_test::ExpressionModule;
inline std::vector<uint8_t> Ints(const std::vector<int32_t>& values) {
    return Values::Ints(values);
}
inline std::vector<uint8_t> Reals(const std::vector<double>& values) {
    return Values::Reals(values);
}

class VarDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterCadDialogTemplates();
        // The profile sections outlive a single test, so they are emptied here; a setting
        // remembered by one test must not change the next.
        LVProfileSections().RemoveAll();
        Shown().clear();
        previous = platform::SetMessageBoxHandler(RecordMessage);
        // The order matters: the record needs its memory before it is set up, and the modules need
        // a document to go into.
        Allocate(document, static_cast<int32_t>(sizeof(RecordDocumento)));
        CreateDocumento(*document);
        InsertNewModulo(*document, drawing, kModuloDisegno, u"Pianta");
        InsertNewModulo(*document, globals, kModuloVariabili, u"Globali");
    }
    void TearDown() override {
        // The document's contents are released first, because this still needs the record that
        // Deallocate frees.
        TerminateDocumento(*document);
        Deallocate(document);
        platform::SetMessageBoxHandler(previous);
    }

    int32_t Add(RecordModulo& module, VoceVariabile entry, const std::u16string& name,
                std::vector<uint8_t> value = {}) {
        // The value is fitted to the entry's length: missing bytes become zero, surplus ones are
        // cut. A call without a value thus stores zeros.
        value.resize(static_cast<size_t>(entry.lunghezza), 0);
        // The name's length is in bytes, two for each UTF-16 unit and no terminating zero: "luce"
        // gives 8.
        ElementoNomeVariabile element{0, static_cast<int32_t>(name.size() * 2)};
        AccessEditVar(*document, module, entry, value.data(), element, name.data(), kAccessoAggiungi);
        RicostruisciValoriCorrenti(module);
        // The entry is a copy, so callers see the code only through this result, not in the entry
        // they passed.
        return entry.codice;
    }
    // A variable of the module linked to a global one.
    int32_t AddLinked(RecordModulo& module, VoceVariabile entry, const std::u16string& name,
                      int32_t moduleCode, int32_t variableCode) {
        // The link must be in the entry before Add, which stores it.
        entry.moduloGlobale = moduleCode;
        entry.codiceGlobale = variableCode;
        return Add(module, entry, name);
    }

    // The result points to the caller's own variable or is null, so it lives only as long as that
    // variable.
    static CCADVarValue* Load(const RecordModulo& module, int32_t key, CCADVarValue& variable) {
        return LoadStoredVariable(module, key, variable) ? &variable : nullptr;
    }
    // The indexes are the array's declared index values, not offsets from 0. INT32_MIN stands for
    // both a variable that does not load and an element that does not exist, so tests should not
    // store that number.
    static int32_t IntOf(const RecordModulo& module, int32_t key, int32_t i1 = 0, int32_t i2 = 0) {
        CCADVarValue v;
        if (!LoadStoredVariable(module, key, v)) return INT32_MIN;
        const uint8_t* element = v.ElementAt(i1, i2);
        int32_t x = INT32_MIN;
        if (element) std::memcpy(&x, element, 4);
        return x;
    }
    static std::string NameOf(const RecordModulo& module, int32_t key) {
        CCADVarValue v;
        return LoadStoredVariable(module, key, v) ? v.GetName() : std::string();
    }
    static int32_t Counter(const RecordModulo& module, int32_t code) {
        CCADVarValue v;
        // The engine counts down from 1 to -1: both mean no use.
        return LoadStoredVariable(module, code, v) ? std::max(0, v.entry.contatore) : INT32_MIN;
    }
    static std::vector<std::string> Names(const RecordModulo& module) {
        std::vector<std::string> names;
        // A negative key names a variable by its position, counted from 1: with three variables
        // the keys are -1, -2 and -3. The names thus come in module order.
        for (int32_t k = 1; k <= module.variabili.count; ++k)
            names.push_back(NameOf(module, -k));
        return names;
    }

    // Opens the editor on a cell of the grid and types text into it (not yet committed).
    static void TypeIntoCell(CLVGridWnd& grid, int32_t row, int32_t column, const QString& text) {
        grid.SetCurrentCell(row, column);
        ASSERT_TRUE(grid.StartEdit());
        // The editor opens with the cell's value, so it is cleared first; the text is then sent
        // key by key, and the editor's length limit applies as it does for a user.
        grid.m_editor->clear();
        QTest::keyClicks(grid.m_editor, text);
    }
    // Enter in the grid's editor.
    static void PressEnter(CLVGridWnd& grid) {
        ASSERT_TRUE(grid.m_editing);
        QTest::keyClick(grid.m_editor, Qt::Key_Return);
    }
    static QString CellText(CWnd* owner, int32_t row, int32_t column) {
        LVCellInfo cell;
        cell.row = row;
        cell.column = column;
        // The dialog that owns the grid supplies the cell texts, so the question goes to it.
        // SendMessage returns after the answer has been written into the local cell.
        owner->SendMessage(WM_LVGRID_NOTIFY, kLVCellText, reinterpret_cast<LPARAM>(&cell));
        return cell.text;
    }

    RecordDocumento* document = nullptr;
    RecordModulo* drawing = nullptr;
    RecordModulo* globals = nullptr;
    platform::MessageBoxHandler previous = nullptr;
};

} // namespace vartest
