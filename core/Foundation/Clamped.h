#pragma once

#include <cmath>
#include <optional>
#include <type_traits>

namespace vorlane {

// min(max(value, lower), upper); NaN gives the lower bound.
template <class T>
constexpr T clampedTo(T value, T lower, T upper)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value)) {
            return lower;
        }
    }
    return value < lower ? lower : (upper < value ? upper : value);
}

// A field with a fixed range. Assignment and compound assignment of an existing
// value clamp; construction stores the value as given, so that constructors and
// file readers keep what they were handed. Use setRaw to store without clamping.
template <auto Lower, auto Upper, class T = decltype(Lower)>
class Clamped {
    static_assert(std::is_arithmetic_v<T>);

public:
    static constexpr T lower = Lower;
    static constexpr T upper = Upper;

    constexpr Clamped() = default;
    constexpr Clamped(T raw) : m_value(raw) {} // NOLINT: stores raw by design

    constexpr Clamped& operator=(T value)
    {
        m_value = clampedTo<T>(value, Lower, Upper);
        return *this;
    }
    constexpr Clamped& operator+=(T delta) { return *this = m_value + delta; }
    constexpr Clamped& operator-=(T delta) { return *this = m_value - delta; }
    constexpr Clamped& operator*=(T factor) { return *this = m_value * factor; }
    constexpr Clamped& operator/=(T divisor) { return *this = m_value / divisor; }

    constexpr void setRaw(T raw) { m_value = raw; }
    constexpr T value() const { return m_value; }
    constexpr operator T() const { return m_value; } // NOLINT: reads as the plain value

    friend constexpr bool operator==(const Clamped&, const Clamped&) = default;
    // Without it, comparing with a plain number is ambiguous (the number could
    // become a Clamped, or the Clamped a number).
    friend constexpr bool operator==(const Clamped& a, T b) { return a.m_value == b; }

private:
    T m_value{};
};

// An optional field whose present values have a fixed range: assigning a value
// clamps it, assigning nullopt stores none. Construction stores as given.
template <auto Lower, auto Upper, class T = decltype(Lower)>
class OptionalClamped {
public:
    static constexpr T lower = Lower;
    static constexpr T upper = Upper;

    constexpr OptionalClamped() = default;
    constexpr OptionalClamped(std::nullopt_t) {} // NOLINT
    constexpr OptionalClamped(T raw) : m_value(raw) {} // NOLINT: stores raw by design
    constexpr OptionalClamped(std::optional<T> raw) : m_value(raw) {} // NOLINT

    constexpr OptionalClamped& operator=(std::optional<T> value)
    {
        if (value) {
            m_value = clampedTo<T>(*value, Lower, Upper);
        } else {
            m_value.reset();
        }
        return *this;
    }
    constexpr OptionalClamped& operator=(T value) { return *this = std::optional<T>(value); }
    constexpr OptionalClamped& operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }

    constexpr void setRaw(std::optional<T> raw) { m_value = raw; }
    constexpr bool has_value() const { return m_value.has_value(); }
    constexpr explicit operator bool() const { return m_value.has_value(); }
    constexpr T operator*() const { return *m_value; }
    constexpr T value_or(T fallback) const { return m_value.value_or(fallback); }
    constexpr std::optional<T> value() const { return m_value; }
    constexpr operator std::optional<T>() const { return m_value; } // NOLINT

    friend constexpr bool operator==(const OptionalClamped&, const OptionalClamped&) = default;

private:
    std::optional<T> m_value;
};

} // namespace vorlane
