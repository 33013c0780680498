// The forms of the menus, typed into and then left: Esc does nothing on them (in a table's cell
// being typed it drops only that cell's text), so that what was typed stays from a stray key; the
// window's close button, after Esc or at once, is "Annulla": the form closes and nothing typed
// into it is taken, neither a field left for the next one nor the one being typed, nor a table's
// cell given with Return.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/app/grid_mask_dialog.h"
#include "analysis/app/record_form_dialog.h"
#include "analysis/engine/calc/tests/section_fixture.h"
#include "analysis/engine/masks/mask_pages.h"
#include "analysis/engine/store/box_packet_store.h"
#include "analysis/engine/store/component_records.h"
#include "analysis/engine/store/project_record.h"
#include "analysis/services/engine_callbacks.h"
#include "app_fixture.h"
#include "testsupport/modal_test_support.h"
#include "uilib/grid_edit.h"
#include "uilib/grid_protocol.h"
#include "uilib/grid_wnd.h"

namespace form_close_test {

namespace {

enum class Leave { Esc, Close };

struct FormCase {
    const char* name;
    const char* item;                           // the menu item that opens the form
    bool table;                                 // the form is the command's first table
    std::function<void()> project;              // what the form needs to open
    std::function<void(CDialog&)> type;         // the user's typing, left unfinished
    std::function<std::vector<uint8_t>()> kept; // what the form would change in the project
};

// The record pages before a table, answered as a user who goes straight on through them.
int32_t GoOn(MaskDescriptor&, int32_t flags) {
    if (flags & kDialogNext) return kMaskButtonNext;
    if (flags & kDialogFinish) return kMaskButtonFinish;
    return kMaskButtonOk;
}

void PrintTo(const FormCase& entry, std::ostream* out) {
    *out << entry.name;
}

std::vector<uint8_t> Bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Keys to the widget that has the focus as each comes; '\t' is Tab, '\r' Return.
void TypeKeys(const char* keys) {
    for (const char* key = keys; *key; ++key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget takes the keys";
        if (*key == '\t')
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (*key == '\r')
            QTest::keyClick(focus, Qt::Key_Return);
        else
            QTest::keyClick(focus, *key);
    }
}

// A record form typed into from the moment it is active: a field left with Tab, the next one
// typed into.
std::function<void(CDialog&)> Fields(const char* keys) {
    return [keys](CDialog&) { TypeKeys(keys); };
}

// A table: a row added with "+" where there is none, its first cell typed and given with Return,
// the next cell typed into.
void TableCells(CDialog& form) {
    auto* shown = dynamic_cast<CDOCMaskInputDlg*>(&form);
    ASSERT_NE(shown, nullptr) << form.windowTitle().toStdString() << " is no table";
    CDOCMaskInputDlg& table = *shown;
    CLVGridWnd* grid = table.Grid();
    ASSERT_NE(grid, nullptr);
    if (table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0) < 1)
        QTest::mouseClick(grid->AppendButton(), Qt::LeftButton);
    ASSERT_GE(table.WindowProc(WM_LVGRID_NOTIFY, kLVRowCount, 0), 1);
    QRect cell;
    grid->GetCellRect(cell, 0, 0);
    QTest::mouseClick(grid->Client(), Qt::LeftButton, {}, cell.center());
    TypeKeys("50\r60");
    ASSERT_TRUE(grid->m_editing);
}

std::vector<uint8_t> Packet(int32_t code) {
    int32_t size = 0, rows = 0, b = 0;
    const uint8_t* data = GetBoxPacket(size, rows, code, b);
    std::vector<uint8_t> kept = Bytes(&rows, sizeof rows);
    if (data && size > 0) {
        const std::vector<uint8_t> bytes = Bytes(data, static_cast<size_t>(size));
        kept.insert(kept.end(), bytes.begin(), bytes.end());
    }
    return kept;
}

void SectionWithBoundary() {
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.04, 0.03));
    calctest::PutBoundary({101, 102, 103, 102});
    DOC().meshSize[0] = 0.002;
    DOC().meshSize[1] = 0.003;
}

void BarGroupWithOneBar() {
    calctest::PutSection(1, 1, calctest::Rectangle(0, 0, 0.3, 0.5));
    std::vector<uint8_t> record(sizeof(SezArmRecord), 0);
    auto* bars = reinterpret_cast<SezArmRecord*>(record.data());
    bars->element.arrangementType = 2001;
    bars->element.barCount = 1;
    const double bar[3] = {0.15, 0.45, 3.14e-4};
    std::memcpy(bars->element.bars, bar, sizeof bar);
    PutBoxPacket(record.data(), static_cast<int32_t>(record.size()), 0, 2001, 1);
}

void VerificationProject() {
    int32_t* kind = reinterpret_cast<int32_t*>(NewBoxPacket(5404, 0, 1001, 1));
    if (kind) *kind = 1;
    DOC().domainType = 3;
}

class FormClose : public pxrtest::PxrAppTest,
                  public ::testing::WithParamInterface<std::tuple<FormCase, Leave>> {};

TEST_P(FormClose, EscLeavesItOpenAndTheCloseButtonClosesItAsAnnullaTakingNothingTyped) {
    const auto& [entry, leave] = GetParam();
    Start();
    entry.project();
    const std::vector<uint8_t> before = entry.kept();
    QString title;
    bool closed = false;
    QAction* item = nullptr;
    for (QAction* menu : frame->menuBar()->actions())
        if (!item && menu->menu()) item = pxrtest::MenuItem(menu->menu(), QString::fromUtf8(entry.item));
    ASSERT_NE(item, nullptr) << entry.item;
    ASSERT_TRUE(item->isEnabled()) << entry.item;
    // Before a table, the record pages are gone on through; the program's own forms come back.
    struct Forms {
        pxr::shell::MaskDialogHook kept;
        ~Forms() { pxr::shell::SetRecordFormHook(kept); }
    } forms{pxr::shell::SetRecordFormHook({})};
    pxr::shell::SetRecordFormHook(entry.table ? pxr::shell::MaskDialogHook(&GoOn) : forms.kept);
    const bool seen = modaltest::WhileModal<CDialog>(
        [item] { item->trigger(); },
        [&](CDialog& form) {
            QPointer<CDialog> open = &form;
            title = form.windowTitle();
            entry.type(form);
            if (leave == Leave::Esc) {
                auto* table = dynamic_cast<CDOCMaskInputDlg*>(&form);
                if (table && table->Grid()->m_editing) {
                    // The first Esc drops the cell being typed.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    EXPECT_FALSE(table->Grid()->m_editing);
                }
                // Then Esc, on the grid or on a field, leaves the form as it is.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                EXPECT_TRUE(open && open->isVisible()) << "Esc closed " << title.toStdString();
                if (!open) return;
            }
            form.close();
            closed = !open || !open->isVisible();
            if (open && open->isVisible()) open->EndDialog(IDCANCEL);
        });
    ASSERT_TRUE(seen) << "no form opened";
    EXPECT_TRUE(closed) << title.toStdString() << " stayed open";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(entry.kept(), before) << title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormClose,
    ::testing::Combine(
        ::testing::Values(FormCase{"DimensioniElementoDiMesh", "Definizione Mesh", false,
                                   &SectionWithBoundary, Fields("0.005\t0.007"),
                                   [] { return Bytes(DOC().meshSize, sizeof DOC().meshSize); }},
                          FormCase{"NomeDocumento", "Nome documento", false, [] {}, Fields("Trave"),
                                   [] { return Bytes(DOC().documentName, sizeof DOC().documentName); }},
                          FormCase{"ParametriTermiciFrontiera", "Parametri termici frontiera", false,
                                   &SectionWithBoundary, Fields("\t21\t22"),
                                   [] { return Bytes(DOC().boundaryThermal, sizeof DOC().boundaryThermal); }},
                          FormCase{"SollecitazioniDiVerifica", "Sollecitazioni di verifica", true,
                                   &VerificationProject, &TableCells, [] { return Packet(4011); }},
                          FormCase{"ArmatureGruppo1", "Armature 1", true, &BarGroupWithOneBar, &TableCells,
                                   [] { return Packet(2001); }},
                          // The first page of a wizard: its fields typed into.
                          FormCase{"GrandezzeMateriali", "Grandezze materiali", false, &BarGroupWithOneBar,
                                   Fields("\t7\t8"), [] { return Packet(2001); }}),
        ::testing::Values(Leave::Esc, Leave::Close)),
    [](const ::testing::TestParamInfo<std::tuple<FormCase, Leave>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Leave::Esc ? "_Esc" : "_Close");
    });

} // namespace

} // namespace form_close_test
