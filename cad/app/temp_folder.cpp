/*
 * Names the program's temporary folder through the platform's per-user helper.
 */
#include "cad/app/temp_folder.h"

#include "platform/core/user_temp_folder.h"

std::string CadTempFolder() {
    return platform::UserTempFolder("torvelimax");
}
