// The copy plug-in's one operation: the exchange file is its own foreign format, so an import
// or an export is a byte-for-byte copy from the source path to the target path.
#pragma once

#include <cstdint>

// Copies source to target, replacing a target that exists. 0 when the copy succeeded, 1 when it
// failed for any reason (missing source, target not writable).
int32_t CopyExchangeFile(const char* source, const char* target);

// The static texts of the plug-in: display name, file-dialog filter (one description and one
// pattern, each ended by a zero byte, then a final zero byte) and default extension.
inline constexpr char kCopyPluginName[] = "GIF";
inline constexpr char kCopyPluginFilter[] = "PLX24 exchange files (*.gif) \0*.gif\0";
inline constexpr char kCopyPluginExtension[] = "gif";
