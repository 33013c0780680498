/*
 * Checks that the keyboard hook keeps engine value 71 in step with the Ctrl key. One test sends
 * real key events to a window, the other calls the hook procedure directly; both set the value
 * first, since it outlives a test.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "cad/engine/database/engine_values.h"
#include "cad/shell/keyboard_hook.h"

namespace keyboard_hook_test {

namespace {

int32_t CtrlHeld() {
    int32_t held = -1;
    LoadValuePRO(&held, 71);
    return held;
}

void SetCtrlHeld(int32_t held) {
    StoreValuePRO(&held, 71);
}

TEST(KeyboardHook, TheCtrlKeyOfAnyWindowReachesTheEngineAndTheWindowStillGetsIt) {
    InstallKeyboardHook();
    ASSERT_NE(g_hKeyboardHook, nullptr);
    SetCtrlHeld(0);
    QLineEdit edit;
    edit.show();

    QTest::keyPress(&edit, Qt::Key_Control);
    EXPECT_EQ(CtrlHeld(), 1);
    // Ctrl+A adds no character, so the text below is just the typed "xy".
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier); // the edit still works with Ctrl
    QTest::keyClicks(&edit, QStringLiteral("xy"));
    QTest::keyRelease(&edit, Qt::Key_Control);
    EXPECT_EQ(CtrlHeld(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("xy"));

    QTest::keyClick(&edit, Qt::Key_Shift);
    EXPECT_EQ(CtrlHeld(), 0);
}

TEST(KeyboardHook, OnlyControlKeyEventsOfTheActionCodeChangeTheValue) {
    struct Case {
        int code;
        WPARAM key;
        LPARAM data;
        int32_t before, after;
    };
    // Bit 31 of the key data marks a key going up: 0xC0000001 has it and turns 1 into 0.
    // 0x40000001 has bit 30, set for a key that was already down, and still gives 1.
    const Case cases[] = {
        {HC_ACTION, VK_CONTROL, 1, 0, 1},                                // goes down
        {HC_ACTION, VK_CONTROL, 0x40000001, 0, 1},                       // held, repeated
        {HC_ACTION, VK_CONTROL, static_cast<LPARAM>(0xC0000001u), 1, 0}, // goes up
        {HC_ACTION, 0x10, 1, 0, 0},                                      // Shift
        {3, VK_CONTROL, 1, 0, 0},                                        // not a key action
        {HC_ACTION, VK_CONTROL, 0x4001, 0, 0},                           // repeat count with bit 14
    };
    for (const Case& c : cases) {
        SetCtrlHeld(c.before);
        // Zero lets the key go on to its window; a nonzero result from a keyboard hook would
        // swallow it.
        EXPECT_EQ(KeyboardHookProc(c.code, c.key, c.data), 0);
        EXPECT_EQ(CtrlHeld(), c.after) << c.code << " " << c.key << " " << c.data;
    }
}

} // namespace

} // namespace keyboard_hook_test
