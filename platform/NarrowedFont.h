#pragma once

#include <QFont>

#include <functional>

// Letters narrower than this stop being easy to read.
constexpr int kNarrowestStretch = 70;

// The font with its letters narrowed in steps of 5 % until what `width` measures in it fits the room;
// never below kNarrowestStretch, which is returned when nothing fits.
QFont narrowedToFit(QFont font, int room, const std::function<int(const QFont&)>& width);
