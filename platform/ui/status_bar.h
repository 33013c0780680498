// CStatusBar: a status bar of panes known by id, each with a style, a width and a text, laid
// out left to right (a stretching pane takes the room that is left) and painted by the bar.
// Derived bars paint their panes themselves. At idle time the frame asks the update handler of
// every pane id for its text (OnUpdateCmdUI).
#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

#include "platform/ui/wnd.h"

class CFrameWnd;
class QPainter;

inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_OWNERDRAW = 0x1000;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;
inline constexpr UINT ID_SEPARATOR = 0;

class CStatusBar : public QStatusBar, public CMessageWnd {
  public:
    explicit CStatusBar(QWidget* parent = nullptr);
    ~CStatusBar() override;

    // Installs panes by id, each with the text of its string id and a width that fits it; a
    // separator (id 0) stretches and has no border.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(panes_.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    // The pane's rectangle in the bar's coordinates (empty when out of range).
    QRect GetItemRect(int index) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    QString GetPaneText(int index) const;
    BOOL SetPaneText(int index, const QString& text);
    // The width text takes in the bar's font.
    int TextWidth(const QString& text) const;

    // Fills pane texts and enabled states from the target's update handlers.
    virtual void OnUpdateCmdUI(CFrameWnd* target);

    // WM_SETTEXT (lParam a UTF-8 text) sets the first pane's text.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Paints one pane; the default draws its text in a sunken frame.
    virtual void DrawPane(QPainter& painter, const QRect& rect, int index);
    virtual void OnLButtonDown(const QPoint&) {}
    virtual void OnRButtonDown(const QPoint&) {}

    static constexpr int kBorder = 2; // space between panes and inside their frames

  private:
    struct Pane {
        UINT id;
        UINT style;
        int width;
        QString text;
    };
    std::vector<Pane> panes_;
};
