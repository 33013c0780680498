// A drawing module of a fresh document whose view record draws into a 400 x 300 raster back
// buffer at 96 dpi, one world unit per paper metre, and an input record for one job; the points
// of the module's objects and the pointer are given in world units.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cad/engine/commands/input_record.h"
#include "cad/engine/commands/job_event.h"
#include "cad/engine/database/box.h"
#include "cad/engine/database/engine_primitives.h"
#include "cad/engine/database/module_store.h"
#include "cad/engine/database/style_record.h"
#include "cad/engine/database/style_table.h"
#include "cad/engine/database/view_record.h"
#include "cad/engine/render/grc_access.h"
#include "platform/gdi/gdi.h"

namespace jobtest {

inline constexpr int32_t kWidth = 400;
inline constexpr int32_t kHeight = 300;
inline constexpr double kPixel = 0.0254 / 96;

struct Finestra {
    int32_t handle, technology, width, height;
    double pixelX, pixelY;
};

class JobFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateDocumento(document);
        InsertNewModulo(document, module, kModuloDisegno, u"Disegno");
        ASSERT_NE(module, nullptr);
        grc = module->grc;
        dc = CreateRasterDC(kWidth, kHeight);
        SetDeviceGRC(grc, dc, 0);
        const Finestra window{1, DT_RASDISPLAY, kWidth, kHeight, kPixel, kPixel};
        SetVistaGRC(grc, &window, 1);
        const double origin[3] = {0.0, 0.0, 1.0};
        SetVistaGRC(grc, origin, 11);
        bytes.assign(sizeof(RecordInput), 0);
    }
    void TearDown() override {
        if (record().pointBuffer) Deallocate(record().pointBuffer);
        if (record().boxA.kind != 0) TerminateBox(record().boxA);
        if (record().boxB.kind != 0) TerminateBox(record().boxB);
        if (job.resultBlock) Deallocate(job.resultBlock);
        TerminateDocumento(document);
        DeleteDC(dc);
    }
    RecordInput& record() { return *reinterpret_cast<RecordInput*>(bytes.data()); }
    // One event to a job routine of the (document, module, record, event) form, with the pointer
    // at the pixel (x, y); returns the answer.
    template <typename Routine>
    int32_t Send(Routine routine, int32_t event, int32_t param, int32_t x = 0, int32_t y = 0,
                 int32_t sub = 0) {
        record().pixelX = x;
        record().pixelY = y;
        job.event = event;
        job.param = param;
        job.subCommand = sub;
        routine(document, *module, record(), job);
        return job.event;
    }
    // The same at the pixel of a world point.
    template <typename Routine>
    int32_t SendAt(Routine routine, int32_t event, int32_t param, double wx, double wy) {
        int32_t x, y;
        PixelOf(wx, wy, x, y);
        return Send(routine, event, param, x, y);
    }
    // Appends a style record to the module's table of that kind; returns its code.
    int32_t AddStyle(int32_t kind, const void* style, size_t size) {
        uint8_t bytes[kDimStileMassima] = {};
        std::memcpy(bytes, style, size);
        BoxElementHead entry{};
        const std::u16string name = u"Prova";
        DescrittoreNomeStile nameEntry{0, static_cast<int32_t>(2 * name.size())};
        AccessStiEdit(*module, *PointerStiliModulo(*module, kind), entry, bytes, nameEntry,
                      const_cast<char16_t*>(name.data()), 0, kAccessoAggiungi);
        return entry.code;
    }
    // Appends an entry to the point buffer, accepted (param 51) unless provisional.
    void AddPoint(Vettore3 p, bool accepted = true) {
        record().point = p;
        record().modelPoint = p;
        AddPointSK(record(), 50, accepted ? 51 : 0);
    }
    // The pixel (y down) of a world point.
    void PixelOf(double x, double y, int32_t& px, int32_t& py) const {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(grc, pixel, world);
        px = pixel[0];
        py = pixel[1];
    }
    double Scale() const { return grc::Scala(grc); }
    double OriginX() const { return grc::OrigineX(grc); }
    double OriginY() const { return grc::OrigineY(grc); }
    // The world window (lower-left and upper-right corners) the view shows.
    void Window(double& x0, double& y0, double& x1, double& y1) const {
        x0 = OriginX();
        y0 = OriginY();
        x1 = x0 + grc::Real(grc, kGRCCartaX) / Scale();
        y1 = y0 + grc::Real(grc, kGRCCartaY) / Scale();
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> out;
        out.reserve(kWidth * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }

    RecordDocumento document{};
    RecordModulo* module = nullptr;
    uint8_t* grc = nullptr;
    HDC dc = 0;
    std::vector<uint8_t> bytes;
    EventoJob job{};
};

} // namespace jobtest
