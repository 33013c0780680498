// CCADView: the drawing view of a module frame, as far as the frames and the main frame use it
// so far: it takes its place in the program's view list, answers the frames' notification codes
// (1 no command runs, 2 keeps the idle prompt, 5 repaints) and has no drawing or jobs yet.
#pragma once

#include <vector>

#include "platform/ui/doc_view.h"

class CCADView : public CView {
  public:
    explicit CCADView(QWidget* parent = nullptr);
    ~CCADView() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Nonzero while a command (job) runs in the view.
    virtual BOOL IsCommandRunning() const { return FALSE; }
};

// Every drawing view of the program, in order of creation.
std::vector<CCADView*>& CADViewList();
