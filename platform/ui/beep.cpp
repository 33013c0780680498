/*
 * Counts each warning beep, then rings the application's bell through Qt.
 */
#include "platform/ui/beep.h"

#include <QApplication>

namespace {
int64_t g_beeps = 0;
}

void MessageBeep(UINT) {
    ++g_beeps;
    QApplication::beep();
}

int64_t platform::MessageBeepCount() {
    return g_beeps;
}
