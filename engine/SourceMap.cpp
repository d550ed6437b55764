/*
 * Maps positions in a made text back to positions in its source, as a list of points sorted on
 * both coordinates. Each point says the made text from there on comes from that source position.
 * add keeps the list ordered and drops redundant points. at looks a position up, then chains two
 * maps, and copied builds a map for an unchanged UTF-8 stretch.
 */
#include "SourceMap.h"

#include <algorithm>

namespace msc {

void SourceMap::add(std::size_t made, std::size_t from)
{
    Point point{static_cast<std::uint32_t>(made), static_cast<std::uint32_t>(from)};
    if (!points_.empty()) {
        const Point& last = points_.back();
        // Clamping keeps both coordinates non-decreasing, which the binary search in at relies on.
        point.made = std::max(point.made, last.made);
        point.from = std::max(point.from, last.from);
        // A later point at the same place of the made text replaces the earlier one.
        if (point.made == last.made) {
            points_.back() = point;
            return;
        }
        // Same source as the last point: the earlier point already covers this place.
        if (point.from == last.from)
            return; // nothing new: the part goes on
    }
    points_.push_back(point);
}

void SourceMap::append(const SourceMap& piece, std::size_t made, std::size_t from)
{
    for (const Point& point : piece.points_)
        add(made + point.made, from + point.from);
}

std::size_t SourceMap::at(std::size_t made) const
{
    const auto after = std::upper_bound(points_.begin(), points_.end(), made,
                                        [](std::size_t value, const Point& point) { return value < point.made; });
    // With points (0,0) and (5,3), at(7) gives 3 and at(4) gives 0; a position before the first
    // point gives 0.
    return after == points_.begin() ? 0 : std::prev(after)->from;
}

SourceMap SourceMap::then(const SourceMap& earlier) const
{
    SourceMap result;
    result.points_.reserve(points_.size());
    // Each point's source position in this map is a made position of earlier, so looking it up
    // there gives the position in earlier's own source.
    for (const Point& point : points_)
        result.add(point.made, earlier.at(point.from));
    return result;
}

SourceMap SourceMap::copied(std::string_view utf8, std::size_t from)
{
    SourceMap map;
    map.points_.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size(); ++pos) {
        // Continuation bytes belong to their character's part.
        if ((static_cast<unsigned char>(utf8[pos]) & 0xC0) != 0x80)
            map.add(pos, from + pos);
    }
    map.finish(utf8.size(), from + utf8.size());
    return map;
}

} // namespace msc
