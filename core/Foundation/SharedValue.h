#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace vorlane {

// An immutable value that every copy shares: copying costs a reference count,
// not the value, so that a compiled show that plays one medium in ten thousand
// cues holds that medium once. Reads as the value; compares by content. A
// holder that needs a changed value asks for a copy of its own with edit().
template <class T>
class SharedValue {
public:
    SharedValue()
        : m_value(std::make_shared<T>())
    {
    }
    SharedValue(T value) // NOLINT(google-explicit-constructor): a value is a shared value
        : m_value(std::make_shared<T>(std::move(value)))
    {
    }

    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    operator const T&() const { return *m_value; } // NOLINT(google-explicit-constructor): reads as the value

    // The value to change, first copied when another holder shares it, so that
    // no other holder sees the change.
    T& edit()
    {
        if (m_value.use_count() != 1) {
            m_value = std::make_shared<T>(*m_value);
        }
        return *m_value;
    }

    friend bool operator==(const SharedValue& a, const SharedValue& b)
    {
        return a.m_value == b.m_value || *a.m_value == *b.m_value;
    }
    friend bool operator==(const SharedValue& a, const T& b) { return *a.m_value == b; }

private:
    std::shared_ptr<T> m_value; // never null
};

// An immutable value that may be absent, shared by every copy: reads like a
// std::optional, costs a pointer where the value is absent and a reference
// count where it is copied, so that a field that few of many records carry
// takes little room in the others. Compares by content.
template <class T>
class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) // NOLINT(google-explicit-constructor): reads like an optional
    {
    }
    SharedOptional(T value) // NOLINT(google-explicit-constructor): a value is a present shared value
        : m_value(std::make_shared<const T>(std::move(value)))
    {
    }
    SharedOptional(const std::optional<T>& value) // NOLINT(google-explicit-constructor): an optional is one
        : m_value(value ? std::make_shared<const T>(*value) : nullptr)
    {
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }
    std::optional<T> optional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
    {
        return a.m_value == b.m_value || (a.m_value && b.m_value && *a.m_value == *b.m_value);
    }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b)
    {
        return a.has_value() == b.has_value() && (!b || *a.m_value == *b);
    }

private:
    std::shared_ptr<const T> m_value; // null when absent
};

} // namespace vorlane
