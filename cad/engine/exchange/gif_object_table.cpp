// The object blocks that the import reads, by keyword.
#include "cad/engine/exchange/gif_import.h"

const LettoreBloccoGIF* LettoriOggettiGIF(int32_t& count) {
    count = 0;
    return nullptr;
}
