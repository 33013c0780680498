// Reads back enhanced metafiles the programs write: a walker of our own over the records, and the
// independent converter emf2svg-conv of Debian's emf2svg (a test that needs it fails when it is
// missing).
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace testsupport {

struct EmfRecord {
    uint32_t type;
    QByteArray data; // the whole record, type and size included
    int32_t I32(int offset) const;
};

struct EmfWalk {
    bool ok = false;    // every record sized right, header first, end record last, counts match
    QString fault;      // why not, when !ok
    QRect bounds;       // inclusive device pixels, from the header
    QRect frame;        // 0.01 mm, from the header
    int handles = 0;    // nHandles of the header
    int liveObjects = 0; // objects made and never deleted
    std::vector<EmfRecord> records;
    int Count(uint32_t type) const;
};

EmfWalk WalkEmf(const QString& path);

struct EmfSvg {
    bool ran = false;   // emf2svg-conv found, exited 0
    QByteArray svg;     // the picture it made
    QByteArray messages; // its verbose report
};

// Converts the file with emf2svg-conv -v; ran is false when the tool is missing or fails.
EmfSvg ConvertEmfToSvg(const QString& path);

} // namespace testsupport
