#pragma once

#include <memory>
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

} // namespace vorlane
