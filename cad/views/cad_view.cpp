#include "cad/views/cad_view.h"

#include <algorithm>

#include "cad/views/cad_messages.h"

std::vector<CCADView*>& CADViewList() {
    static std::vector<CCADView*> views;
    return views;
}

CCADView::CCADView(QWidget* parent) : CView(parent) {
    CADViewList().push_back(this);
}

CCADView::~CCADView() {
    auto& views = CADViewList();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

LRESULT CCADView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CAD_NOTIFY) return CView::WindowProc(message, wParam, lParam);
    switch (wParam) {
    case 1:
        return IsCommandRunning();
    case 5:
        update();
        return 1;
    default:
        return 0; // code 2 leaves the idle prompt as it is
    }
}
