#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>
#include <optional>
#include <utility>

namespace vorlane {

// A fixed-capacity queue between exactly one pushing and one popping thread,
// without locks: the mixer's commands in and its reports out. A full queue
// refuses the push and the pusher keeps the item for later.
template <typename T, size_t Capacity>
class SpscQueue final {
public:
    bool push(const T& item)
    {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) >= Capacity) {
            return false;
        }
        m_items[tail % Capacity] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    std::optional<T> pop()
    {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) {
            return std::nullopt;
        }
        T item = std::move(m_items[head % Capacity]);
        m_head.store(head + 1, std::memory_order_release);
        return item;
    }

private:
    std::array<T, Capacity> m_items{};
    alignas(64) std::atomic<size_t> m_head{0};
    alignas(64) std::atomic<size_t> m_tail{0};
};

} // namespace vorlane
