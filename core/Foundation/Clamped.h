#pragma once

#include <cmath>
#include <limits>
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

// The bounds lower…upper (both included) of a field with a fixed range: the
// type-level …Range constants of the model. A structural type, so that its
// bounds can be the arguments of Clamped.
template <class T>
struct ClosedRange {
    T lower;
    T upper;
};

template <class T>
constexpr T clampedTo(T value, ClosedRange<T> range)
{
    return clampedTo(value, range.lower, range.upper);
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
    // Whole numbers saturate instead of overflowing, so that stepping a value
    // read from a file (which may hold any number) still ends at a bound.
    constexpr Clamped& operator+=(T delta)
    {
        if constexpr (std::is_integral_v<T>) {
            T sum{};
            if (__builtin_add_overflow(m_value, delta, &sum)) {
                sum = delta < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
            }
            return *this = sum;
        } else {
            return *this = m_value + delta;
        }
    }
    constexpr Clamped& operator-=(T delta)
    {
        if constexpr (std::is_integral_v<T>) {
            T difference{};
            if (__builtin_sub_overflow(m_value, delta, &difference)) {
                difference = delta < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
            }
            return *this = difference;
        } else {
            return *this = m_value - delta;
        }
    }
    constexpr Clamped& operator*=(T factor)
    {
        if constexpr (std::is_integral_v<T>) {
            T product{};
            if (__builtin_mul_overflow(m_value, factor, &product)) {
                product = (m_value < 0) != (factor < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
            }
            return *this = product;
        } else {
            return *this = m_value * factor;
        }
    }
    // A whole number divided by 0 goes the way a double would: towards the
    // bound on its side, 0 / 0 (NaN for a double) to the lower bound.
    constexpr Clamped& operator/=(T divisor)
    {
        if constexpr (std::is_integral_v<T>) {
            if (divisor == 0) {
                return *this = m_value > 0 ? Upper : Lower;
            }
            if constexpr (std::is_signed_v<T>) {
                if (divisor == -1 && m_value == std::numeric_limits<T>::min()) {
                    return *this = std::numeric_limits<T>::max();
                }
            }
        }
        return *this = m_value / divisor;
    }

    constexpr void setRaw(T raw) { m_value = raw; }
    constexpr T value() const { return m_value; }
    constexpr operator T() const { return m_value; } // NOLINT: reads as the plain value

    friend constexpr bool operator==(const Clamped&, const Clamped&) = default;
    // Without it, comparing with a plain number is ambiguous (the number could
    // become a Clamped, or the Clamped a number). A template, so that a number
    // of another type (the literal 510 against a 64-bit field) matches exactly
    // instead of competing with the built-in comparison.
    template <class U>
        requires std::is_arithmetic_v<U>
    friend constexpr bool operator==(const Clamped& a, U b)
    {
        return a.m_value == b;
    }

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
