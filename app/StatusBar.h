#pragma once

#include <QWidget>

#include <array>

class QLabel;

// The bar along the bottom of the main window: four panes of fixed widths (the last takes the rest)
// and a left-button press reported with its position. The status pane and the site pane also take
// the focus: Enter or Space on one reports a press at its middle, so the feedback window and the web
// site are reached without a mouse.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    static constexpr std::array<int, 3> kPaneWidths{70, 200, 70};

    explicit StatusBar(QWidget* parent = nullptr);

    QLabel* pane(int index) const { return panes_.at(static_cast<size_t>(index)); }

signals:
    void pressed(int x, int y, Qt::MouseButtons buttons);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::array<QLabel*, 4> panes_{};
};
