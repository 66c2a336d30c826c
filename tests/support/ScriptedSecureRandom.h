#pragma once

#include "Remote/SecureRandom.h"

#include <deque>
#include <initializer_list>

namespace vorlane::test {

// Hands out the scripted values first, then counts up from `next`, so that
// every PIN and token it makes differs from the ones before.
class ScriptedSecureRandom final : public SecureRandom {
public:
    explicit ScriptedSecureRandom(quint32 next = 1000) : m_next(next) {}

    void script(std::initializer_list<quint32> values) { m_script.insert(m_script.end(), values); }

    quint32 generate() override
    {
        if (!m_script.empty()) {
            const quint32 value = m_script.front();
            m_script.pop_front();
            return value;
        }
        return m_next++;
    }

private:
    std::deque<quint32> m_script;
    quint32 m_next;
};

} // namespace vorlane::test
