// Value lists of key rows and member rows: n fields split at commas, an empty field read as 0.
#include <cmath>
#include <string_view>

#include "cad/engine/database/number_text.h"
#include "cad/engine/exchange/gif_rows.h"

int32_t ImportaGIF_ListaReali(std::string_view value, double* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        std::string_view field = value;
        if (i < n - 1) {
            // Fields up to the last end at the next comma; without one they stay empty.
            const size_t comma = value.find(',');
            if (comma == std::string_view::npos) {
                field = {};
            } else {
                field = value.substr(0, comma);
                value.remove_prefix(comma + 1);
            }
        }
        values[i] = 0.0;
        if (field.find_first_not_of(' ') == std::string_view::npos) continue;
        if (StringToReal8(values[i], field.data(), static_cast<int32_t>(field.size())) != 0 ||
            !std::isfinite(values[i]))
            return 1;
    }
    return 0;
}

int32_t ImportaGIF_RighePunti(ContestoGIF& context, double* values, int32_t n, int32_t rows) {
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t length = TakeRowGIF(context);
        if (length == 0) return 1;
        const std::string_view row(context.Riga(), static_cast<size_t>(length));
        if (n > 1 && row.find(',') == std::string_view::npos) return 1;
        if (ImportaGIF_ListaReali(row, values + static_cast<ptrdiff_t>(r) * n, n) != 0) return 1;
    }
    return 0;
}
