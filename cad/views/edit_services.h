// What the application gives a running insertion or modification command when the engine asks
// for it through the input kind of its record: a typed text, a dialog of the command, a chosen
// module, a picture file. The services are steps of CEditJob (jobs.h); this file also reads
// picture files into the block the engine stores with a picture object.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "cad/engine/render/picture_painter.h"

// Messages of a picture that cannot be used.
inline constexpr int32_t kMsgFileNonValido = 2118;
inline constexpr int32_t kMsgBmpCompresso = 2120;

// A picture read for the engine: the block (kind word, then the bytes the kind says) and the
// picture's width divided by its height.
struct PictureFile {
    std::vector<uint8_t> block;
    double ratio = 0.0;
};

// The kind of picture the bytes begin as (1 metafile, 2 bitmap, 3 TIFF, 4 JPEG), 0 when they
// begin as none of them.
int32_t PictureKindOf(const QByteArray& bytes);
// Reads path as the picture its bytes say it is, whatever its extension and whichever filter the
// file dialog showed; bytes of no known kind are read as that filter's kind (1 metafile, 2 bitmap,
// 3 TIFF, 4 JPEG), which refuses them. False when there is no picture; message is then the string
// id to show, 0 for none (a file that cannot be opened, a JPEG whose header cannot be read).
bool ReadPictureFile(const QString& path, int32_t filter, PictureFile& picture, int32_t& message);
// The metafile filter: an enhanced metafile as it is, a Windows metafile (placeable or not)
// converted into one; with the ratio of its bounds rectangle.
bool ReadMetafileAsEmf(const QString& path, PictureFile& picture, int32_t& message);
