// A text label that works as a hyperlink: drawn underlined in the unvisited colour, it opens its
// target (its own text when no target is set) with the desktop's handler when clicked, and is
// drawn in the visited colour once that worked. A target that cannot be opened only beeps.
#pragma once

#include <QLabel>
#include <cstdint>

class CStaticLink : public QLabel {
  public:
    explicit CStaticLink(const QString& text = {}, QWidget* parent = nullptr);

    // Opens a target; false when it cannot be opened. Tests install their own; nullptr restores
    // the desktop's handler. Returns the opener installed before.
    using Opener = bool (*)(const QString& target);
    static Opener SetOpener(Opener opener);

    // Colours 0x00BBGGRR.
    uint32_t m_colorUnvisited = 0x00FF0000; // blue
    uint32_t m_colorVisited = 0x00800080;   // purple
    bool m_bVisited = false;
    QString m_link; // empty: the label's own text

    void OnClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
