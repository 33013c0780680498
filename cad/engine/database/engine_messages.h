// The engine's message boxes: a string resource chosen by message code, with title, buttons and
// icon chosen by the code's range (or by kind), owned by the program's main window.
#pragma once

#include <cstdint>

// Shows the message of code and returns the pressed button. result receives the range's preset;
// for the OK-and-Cancel range 0 when OK was pressed and 1 otherwise. Code 0 shows nothing.
int32_t MessageCode(int32_t code, int32_t& result);
// The message of code followed by the used part of name. kind 1 warning, 2 error, 3 notice.
int32_t MessageCodeNome(int32_t code, int32_t kind, const char16_t* name, int32_t capacity);
// The message of code, the line number on its own line and, when extra is not 0, the message
// extra. kind 1 warning, 2 error.
int32_t MessageCodeLine(int32_t code, int32_t kind, int32_t line, int32_t extra);
