#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace msc {

// Where the parts of a text that a stage made came from in the text the stage
// was given: byte positions in the made text to byte positions in the given
// one. Each point starts a part that came from one place; a copied character
// is a part of its own, a replacement (a number read out, a tag inserted) is
// one part for all its bytes. Never decreasing, so that audio traced back
// through every stage comes out in the order of the text.
class SourceMap {
public:
    // From byte made of the made text on, it came from byte from on. A point
    // that would go back (in either text) is moved up to the last one.
    void add(std::size_t made, std::size_t from);
    // The made text has ended at made, the given one at from.
    void finish(std::size_t made, std::size_t from) { add(made, from); }
    // The points of a map of a piece of the made text, which starts at made
    // and came from a piece of the given text that starts at from.
    void append(const SourceMap& piece, std::size_t made, std::size_t from);

    // Where the byte at made came from: the start of the part it belongs to;
    // 0 before the first point.
    std::size_t at(std::size_t made) const;

    // This map followed by earlier (which maps the text given to this stage
    // back to an earlier one): positions in the made text to that earlier text.
    SourceMap then(const SourceMap& earlier) const;

    // Every character of a UTF-8 text copied from from on (a stage that
    // changes nothing, or a piece of a text cut out of it at from).
    static SourceMap copied(std::string_view utf8, std::size_t from = 0);

    bool empty() const { return points_.empty(); }

private:
    struct Point {
        std::uint32_t made, from;
    };
    std::vector<Point> points_;
};

} // namespace msc
