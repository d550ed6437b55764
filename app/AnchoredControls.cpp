/*
 * Keeps each added control's geometry from the moment of add() and rebuilds every rectangle from
 * that stored one on each place(), so repeated resizes never pile up offsets.
 */
#include "app/AnchoredControls.h"

#include <algorithm>

namespace {

// The start and the length of a control along one direction.
std::pair<int, int> follow(AnchoredControls::Follow how, int start, int length, int growth)
{
    switch (how) {
    case AnchoredControls::Follow::Move:
        return {start + growth, length};
    case AnchoredControls::Follow::Stretch:
        return {start, length + growth};
    case AnchoredControls::Follow::Stay:
        break;
    }
    return {start, length};
}

} // namespace

void AnchoredControls::add(QWidget* control, Follow across, Follow down)
{
    controls_.push_back({control, control->geometry(), across, down});
}

void AnchoredControls::place(QSize growth) const
{
    // A window smaller than laid out counts as zero growth, which leaves controls at their
    // laid-out places.
    const int wider = std::max(0, growth.width());
    const int taller = std::max(0, growth.height());
    for (const Anchored& anchored : controls_) {
        if (anchored.control.isNull())
            continue;
        // E.g. left 10, width 100, growth 30: Move gives left 40 and width 100, and Stretch gives
        // left 10 and width 130.
        const auto [left, width] = follow(anchored.across, anchored.laidOut.left(), anchored.laidOut.width(), wider);
        const auto [top, height] = follow(anchored.down, anchored.laidOut.top(), anchored.laidOut.height(), taller);
        anchored.control->setGeometry(left, top, width, height);
    }
}
