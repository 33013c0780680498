// Stored style records from files and undo records are outside input: damaged or cut streams
// must be refused or read within their bytes, never read or written past them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"

namespace style_record_hostile_test {

namespace {

// The stored form of a record of the kind with every text and family in use.
std::vector<uint8_t> FullStored(int32_t kind) {
    StileEspanso buffer{};
    if (kind == kStileQuota) {
        auto& q = *reinterpret_cast<RecordStileQuota*>(buffer.byte);
        InitStileQuota(q);
        q.NT[0] = q.NT[1] = 16;
        q.NT[2] = q.NT[3] = 8;
        q.ST.NN = 64;
        q.UL.NA = q.UA.NA = 8;
        q.UL.NU = q.UA.NU = 32;
    } else if (kind == kStileCampitura) {
        auto& f = *reinterpret_cast<RecordStileTratteggio*>(buffer.byte);
        InitStileTratteggio(f);
        f.maschera = 0xFFFFFFFFu;
        for (FamigliaTratteggio& family : f.LF)
            family.NC = 6;
    } else {
        auto& t = *reinterpret_cast<RecordStileTesto*>(buffer.byte);
        InitStileTesto(t);
        t.NN = 64;
    }
    int32_t length = 0;
    ComprimiStile(buffer.byte, length, kind);
    return std::vector<uint8_t>(buffer.byte, buffer.byte + length);
}

// Reads one record of the kind from exactly these bytes (an allocation of their size, so that
// an address checker sees any read past them).
int32_t Read(int32_t kind, const std::vector<uint8_t>& bytes, StileEspanso& record, size_t& consumed) {
    std::vector<uint8_t> exact(bytes);
    const uint8_t* stream = exact.data();
    const uint8_t* end = exact.data() + exact.size();
    int32_t result = kStileNonValido;
    if (kind == kStileQuota) {
        result = EspandiStileQuota(stream, end, *reinterpret_cast<RecordStileQuota*>(record.byte));
    } else if (kind == kStileCampitura) {
        result = EspandiStileTratteggio(stream, end, *reinterpret_cast<RecordStileTratteggio*>(record.byte));
    } else {
        result = EspandiStileTesto(stream, end, *reinterpret_cast<RecordStileTesto*>(record.byte));
    }
    consumed = static_cast<size_t>(stream - exact.data());
    return result;
}

StileEspanso Default(int32_t kind) {
    StileEspanso record{};
    if (kind == kStileQuota) InitStileQuota(*reinterpret_cast<RecordStileQuota*>(record.byte));
    if (kind == kStileCampitura) InitStileTratteggio(*reinterpret_cast<RecordStileTratteggio*>(record.byte));
    if (kind == kStileTesto) InitStileTesto(*reinterpret_cast<RecordStileTesto*>(record.byte));
    return record;
}

} // namespace

// Damaged copies of full records, cut at random places: each is either refused (default record,
// nothing consumed) or read within its bytes, and then compresses back to exactly what was read.
TEST(StyleRecordHostile, DamagedAndCutStreamsAreRefusedOrReadWithinTheirBytes) {
    std::mt19937 random(20104);
    for (int32_t kind : {kStileTesto, kStileQuota, kStileCampitura}) {
        const std::vector<uint8_t> full = FullStored(kind);
        const int32_t size = DimensioneStileEspanso(kind);
        const StileEspanso standard = Default(kind);
        int accepted = 0, refused = 0;
        for (int round = 0; round < 3000; ++round) {
            std::vector<uint8_t> bytes = full;
            const int damage = static_cast<int>(random() % 4);
            for (int i = 0; i < damage; ++i)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            if (random() % 2) bytes.resize(random() % (bytes.size() + 1));

            StileEspanso record;
            std::memset(record.byte, 0xCC, sizeof record.byte);
            size_t consumed = 0;
            if (Read(kind, bytes, record, consumed) == kStileNonValido) {
                ++refused;
                ASSERT_EQ(consumed, 0u);
                ASSERT_EQ(0, std::memcmp(record.byte, standard.byte, static_cast<size_t>(size)));
                continue;
            }
            ++accepted;
            ASSERT_LE(consumed, bytes.size());
            StileEspanso again = record;
            int32_t length = 0;
            ComprimiStile(again.byte, length, kind);
            ASSERT_EQ(static_cast<size_t>(length), consumed);
            ASSERT_EQ(0, std::memcmp(again.byte, bytes.data(), consumed));
        }
        EXPECT_GT(accepted, 0) << kind;
        EXPECT_GT(refused, 0) << kind;
    }
}

// Random bytes in a working buffer of the kind's size: expanding in place never writes past it
// and leaves a record that compresses into no more than that size.
TEST(StyleRecordHostile, RandomBuffersExpandWithinTheirSize) {
    std::mt19937 random(628);
    for (int32_t kind : {kStileColore, kStileLinea, kStileTesto, kStileQuota, kStileCampitura, kStilePunto}) {
        const int32_t size = DimensioneStileEspanso(kind);
        for (int round = 0; round < 500; ++round) {
            std::vector<uint8_t> buffer(static_cast<size_t>(size));
            for (uint8_t& b : buffer)
                b = static_cast<uint8_t>(random());
            // Small length bytes now and then, so that some records are read through.
            if (round % 2 == 0) {
                for (uint8_t& b : buffer)
                    if (b > 0xF0) b &= 0x07;
            }
            EspandiStile(buffer.data(), kind);
            StileEspanso copy{};
            std::memcpy(copy.byte, buffer.data(), buffer.size());
            int32_t length = 0;
            ComprimiStile(copy.byte, length, kind);
            ASSERT_GE(length, 0);
            ASSERT_LE(length, size);
            ASSERT_EQ(EspandiStile(copy.byte, kind), kStileLetto) << kind;
        }
    }
}

} // namespace style_record_hostile_test
