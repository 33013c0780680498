// A drawing view in a small frame of its own over a document built through the engine: the frame
// answers the view's questions (module, view record, module code and kind) as a module frame does
// and keeps every notification it gets. The view shows world metres at scale 1 with the origin
// at the lower-left pixel.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <utility>
#include <vector>

#include "cad/engine/database/tests/object_access_test_support.h"
#include "cad/engine/database/view_record.h"
#include "cad/views/cad_messages.h"
#include "cad/views/cad_view.h"
#include "platform/gdi/raster_dc.h"

namespace viewtest {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 240;

inline RecordDocumento* g_document = nullptr;

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestFrame : public CWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        if (message != WM_CAD_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
        switch (wParam) {
        case 7:
            return module ? reinterpret_cast<LRESULT>(module->grc) : 0;
        case 8:
            return reinterpret_cast<LRESULT>(module);
        case 11:
            return module ? module->codice : 0;
        case 17:
            return module ? module->tipo : 0;
        default:
            return 0;
        }
    }
    int Count(UINT message, WPARAM wParam) const {
        int n = 0;
        for (const Message& m : messages)
            if (m.message == message && m.wParam == wParam) ++n;
        return n;
    }

    RecordModulo* module = nullptr;
    std::vector<Message> messages;
};

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_document = &d.doc;
        SetCADViewShell(CADViewShell{[] { return g_document; }, nullptr, nullptr});
        ResetJobRoutines();
        frame = new TestFrame;
        frame->module = d.drawing;
        frame->resize(kWidth, kHeight);
        view = new CCADView(frame);
        view->setGeometry(0, 0, kWidth, kHeight);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        view->OnInitialUpdate();
        const double origin[3] = {0.0, 0.0, 1.0};
        SetVistaGRC(Grc(), origin, 11);
        Repaint();
    }
    void TearDown() override {
        delete frame;
        ResetJobRoutines();
        SetCADViewShell(CADViewShell{});
        g_document = nullptr;
    }

    uint8_t* Grc() const { return d.drawing->grc; }
    void Repaint() {
        view->InvalidateView();
        view->UpdateWindow();
    }
    QImage Buffer() const { return RasterDCImage(view->BackBufferDC())->copy(); }
    QRgb At(QPoint p) const { return RasterDCImage(view->BackBufferDC())->pixel(p) & 0xFFFFFF; }
    // The pixel of a world point (metres).
    QPoint PixelOf(double x, double y) const {
        int32_t pixel[2];
        const double world[3] = {x, y, 0};
        TrasMondoPixel(Grc(), pixel, world);
        return {pixel[0], pixel[1]};
    }
    double Origin(int32_t code) const {
        double v = 0;
        LoadValueGRC(*d.drawing, &v, code);
        return v;
    }
    // A line of the drawing module from (x1, y1) to (x2, y2) in a line style of the module's
    // table, inserted through the engine.
    int32_t AddLine(double x1, double y1, double x2, double y2, int32_t lineStyle = 1) {
        accesstest::Oggetto line(kTipoRetta);
        accesstest::SetFrame(line.o, x1, y1, 0);
        accesstest::PutReal(line.o.fissa + kDimRiferimento, x2 - x1);
        accesstest::PutReal(line.o.fissa + kDimRiferimento + 8, y2 - y1);
        accesstest::SetStyle(line.o, kIndiceLinea, lineStyle);
        accesstest::SetStyle(line.o, kIndiceColore, 1);
        return d.Insert(*d.drawing, line.o);
    }

    accesstest::Documento d;
    TestFrame* frame = nullptr;
    CCADView* view = nullptr;
};

} // namespace viewtest
