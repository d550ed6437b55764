#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

// Controls laid out at fixed places for the window's laid-out size. When the window grows beyond it,
// each control follows the growth as it was told to, across and down: it stays, moves by the growth,
// or stretches by it. A control added later (one more button) is one more add().
class AnchoredControls {
public:
    enum class Follow { Stay, Move, Stretch };

    // Takes the control's present geometry as its laid-out place.
    void add(QWidget* control, Follow across, Follow down);
    // Places every control for a window that is this much larger than laid out (never smaller).
    void place(QSize growth) const;

private:
    struct Anchored {
        QPointer<QWidget> control;
        QRect laidOut;
        Follow across;
        Follow down;
    };
    std::vector<Anchored> controls_;
};
