#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace vorlane {

// Moves the elements at `offsets` (in their order) so that they stand where
// position `destination` was before the move, as a list drop to before row
// `destination` does. Offsets outside the list are ignored and the destination
// is held to 0…size, so no input can leave the list broken.
template <class T, class Allocator>
void moveElements(std::vector<T, Allocator>& list, const std::set<std::size_t>& offsets, std::size_t destination)
{
    const std::size_t count = list.size();
    destination = std::min(destination, count);
    std::vector<T, Allocator> moved;
    std::vector<T, Allocator> kept;
    kept.reserve(count);
    std::size_t below = 0;
    auto next = offsets.begin();
    for (std::size_t index = 0; index < count; ++index) {
        if (next != offsets.end() && *next == index) {
            ++next;
            moved.push_back(std::move(list[index]));
            if (index < destination) {
                ++below;
            }
        } else {
            kept.push_back(std::move(list[index]));
        }
    }
    const auto position = kept.begin() + static_cast<std::ptrdiff_t>(destination - below);
    kept.insert(position, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    list = std::move(kept);
}

} // namespace vorlane
