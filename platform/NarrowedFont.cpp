/*
 * Tries stretches 100, 95 and so on down to 70, and keeps the first at which the measured width
 * fits the room.
 */
#include "platform/NarrowedFont.h"

QFont narrowedToFit(QFont font, int room, const std::function<int(const QFont&)>& width)
{
    for (int stretch = 100; stretch >= kNarrowestStretch; stretch -= 5) {
        font.setStretch(stretch);
        if (width(font) <= room)
            break;
    }
    return font;
}
