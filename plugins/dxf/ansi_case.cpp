// Windows-1252 case mapping for names (layer look-ups, table entry names).
#include "plugins/dxf/ansi_case.h"

#include <climits>
#include <string>

unsigned char AnsiUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // à..þ map to À..Þ; ÷ (0xF7) has no upper case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    case 0xFF:
        return 0x9F; // ÿ
    default:
        return c;
    }
}

CCADString AnsiUpperText(const char* text) {
    std::string upper(text != nullptr ? text : "");
    for (char& c : upper)
        c = static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
    return CCADString(upper.c_str());
}

int32_t AnsiCompareNoCase(const char* a, const char* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        unsigned char x = AnsiUpper(static_cast<unsigned char>(a[i]));
        unsigned char y = AnsiUpper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}
