/*
 * Splits an enhanced metafile into its records, checks them against the header and can have an
 * external tool convert the file to SVG. WalkEmf reads all its numbers through At, returns at the
 * first fault with the reason in the walk, and sets ok only after the last check; records gathered
 * before a fault stay in the walk. ConvertEmfToSvg works on its own and needs emf2svg-conv on the
 * search path.
 */
#include "testsupport/emf_reader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <set>

namespace testsupport {
namespace {

int32_t At(const QByteArray& bytes, qsizetype offset) {
    // Reading past the end yields 0 instead of failing, so a cut-off record header shows up in
    // WalkEmf as a bad size.
    if (offset < 0 || offset + 4 > bytes.size()) return 0;
    uint32_t v = 0;
    // Lowest byte first on any host: 10 01 00 00 (hex) gives 272. The cast to uint8_t keeps bytes
    // from 80 hex up from spreading their sign.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

} // namespace

// Offsets count from the start of the record, whose type and size take the first 8 bytes; its own
// fields begin at 8.
int32_t EmfRecord::I32(int offset) const { return At(data, offset); }

int EmfWalk::Count(uint32_t type) const {
    int n = 0;
    for (const EmfRecord& r : records)
        n += r.type == type ? 1 : 0;
    return n;
}

EmfWalk WalkEmf(const QString& path) {
    EmfWalk walk;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return walk.fault = QStringLiteral("cannot open"), walk;
    const QByteArray bytes = file.readAll();
    std::set<int32_t> live;
    for (qsizetype at = 0; at < bytes.size();) {
        const auto type = static_cast<uint32_t>(At(bytes, at));
        const int32_t size = At(bytes, at + 4);
        // At least 8 bytes per record keeps the loop moving; a size of 0 would repeat the same
        // place forever.
        if (size < 8 || size % 4 != 0 || at + size > bytes.size())
            return walk.fault = QStringLiteral("bad size at %1").arg(at), walk;
        walk.records.push_back(EmfRecord{type, bytes.mid(at, size)});
        const EmfRecord& r = walk.records.back();
        // The set holds handle numbers, so what remains at the end are pens and brushes created
        // but not deleted. Deleting a handle that is not in it changes nothing.
        if (type == 38 || type == 39) live.insert(r.I32(8));  // create pen, brush
        if (type == 40) live.erase(r.I32(8));                 // delete object
        at += size;
    }
    walk.liveObjects = static_cast<int>(live.size());
    if (walk.records.empty() || walk.records.front().type != 1) return walk.fault = QStringLiteral("no header"), walk;
    if (walk.records.back().type != 14) return walk.fault = QStringLiteral("end record not last"), walk;
    const EmfRecord& h = walk.records.front();
    // QRect takes both corners as inside: left 0 and right 99 make a width of 100.
    walk.bounds = QRect(QPoint(h.I32(8), h.I32(12)), QPoint(h.I32(16), h.I32(20)));
    walk.frame = QRect(QPoint(h.I32(24), h.I32(28)), QPoint(h.I32(32), h.I32(36)));
    // The handle count fills only the lower 16 bits of this word.
    walk.handles = h.I32(56) & 0xFFFF;
    if (static_cast<uint32_t>(h.I32(40)) != 0x464D4520u) return walk.fault = QStringLiteral("no signature"), walk;
    if (h.I32(48) != bytes.size()) return walk.fault = QStringLiteral("nBytes differs"), walk;
    if (h.I32(52) != static_cast<int32_t>(walk.records.size()))
        return walk.fault = QStringLiteral("nRecords differs"), walk;
    walk.ok = true;
    return walk;
}

EmfSvg ConvertEmfToSvg(const QString& path) {
    EmfSvg result;
    const QString tool = QStringLiteral("emf2svg-conv");
    if (QStandardPaths::findExecutable(tool).isEmpty()) return result;
    // The folder goes away on return, so the SVG is read into the result before that.
    QTemporaryDir dir;
    if (!dir.isValid()) return result;
    const QString out = dir.filePath(QStringLiteral("out.svg"));
    QProcess process;
    process.start(tool, {QStringLiteral("-i"), path, QStringLiteral("-o"), out, QStringLiteral("-v")});
    if (!process.waitForFinished(60000)) return result;
    result.messages = process.readAllStandardOutput() + process.readAllStandardError();
    result.ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QFile svg(out);
    // Output is read even after a failed run, so svg alone does not show success; ran does.
    if (svg.open(QIODevice::ReadOnly)) result.svg = svg.readAll();
    return result;
}

} // namespace testsupport
