// Number fields and names as they come from outside files: any bytes must parse without reading
// outside the field, and renamed names must stay inside their arrays and differ from before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_texts.h"
#include "cad/engine/database/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(size - 1, 200));
    // The field lives in its own block so that a read past it is caught.
    std::vector<char> field(data + 1, data + 1 + n);
    int32_t integer = 0;
    double real = 0;
    const int32_t intResult = StringToInt4(integer, field.data(), n);
    const int32_t realResult = StringToReal8(real, field.data(), n);
    if (intResult != CheckInt4Syntax(field.data(), n) || realResult != CheckReal8Syntax(field.data(), n))
        std::abort();
    if (intResult == 0) {
        char text[12];
        const int32_t written = Int4ToString(integer, text, 12, 1);
        int32_t back = 0;
        if (StringToInt4(back, text, written) != 0 || back != integer) std::abort();
    }
    if (realResult > n || intResult > n) std::abort();

    // Names: the bytes as UTF-16 characters in an array of capacity 9..72.
    const int32_t capacity = 9 + data[0] % 64;
    std::vector<char16_t> name(static_cast<size_t>(capacity), u'\0');
    const int32_t chars = std::min<int32_t>(n / 2, capacity);
    if (chars > 0) std::memcpy(name.data(), field.data(), static_cast<size_t>(chars) * 2);
    std::vector<char16_t> before(name);
    ChangeUCNome(name.data(), capacity);
    const int32_t length = LenUCString(name.data(), capacity);
    if (length == 0 || name[static_cast<size_t>(length) - 1] < u'0' ||
        name[static_cast<size_t>(length) - 1] > u'9')
        std::abort();
    const int32_t oldLength = LenUCString(before.data(), capacity);
    if (length == oldLength && std::memcmp(name.data(), before.data(), static_cast<size_t>(length) * 2) == 0)
        std::abort();

    // A name Box of short names cut from the input, made unique among themselves.
    Box names;
    CreateBox(names, kBoxDati);
    for (int32_t at = 0; at + 1 < n && names.count < 12; at += 3) {
        const int32_t len = std::min<int32_t>(field[static_cast<size_t>(at)] & 3, (n - at - 1) / 2);
        char16_t text[4] = {};
        for (int32_t i = 0; i < len; ++i)
            text[i] = static_cast<char16_t>(u'a' + (field[static_cast<size_t>(at + 1 + i)] & 1));
        int32_t head[2] = {0, 2 * len};
        BoxElementIns(names, names.count + 1, head, text);
    }
    UniqueUCNomiBox(names, 16, (data[0] & 1) ? 1 : -1);
    for (int32_t i = 1; i <= names.count; ++i) {
        int32_t bytes;
        std::memcpy(&bytes, BoxElementAt(names, i) + 4, 4);
        std::vector<char16_t> own(static_cast<size_t>(bytes / 2) + 1, u'\0');
        std::memcpy(own.data(), BoxElementData(names, i), static_cast<size_t>(bytes));
        if (CompareBoxUCNome(names, own.data(), i) != 0) std::abort();
    }
    TerminateBox(names);
    return 0;
}
