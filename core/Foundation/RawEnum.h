#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace vorlane {

// One case of an enumeration without payload and its raw (JSON) text.
template <class E>
struct RawName {
    E value;
    const char* raw; // ASCII
};

// Each enumeration declares, next to its type, one table in case order and
//   constexpr std::span<const RawName<E>> rawNames(E) { return table; }
// which argument-dependent lookup finds. The functions below work from it.

template <class E>
constexpr std::span<const RawName<E>> rawNameTable()
{
    return rawNames(E{});
}

template <class E>
QString toRaw(E value)
{
    for (const auto& entry : rawNameTable<E>()) {
        if (entry.value == value) {
            return QString::fromLatin1(entry.raw);
        }
    }
    return {};
}

// Exact, case-sensitive match.
template <class E>
std::optional<E> fromRaw(QStringView text)
{
    for (const auto& entry : rawNameTable<E>()) {
        if (text == QLatin1StringView(entry.raw)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// All cases in declaration order.
template <class E>
auto allCases()
{
    std::vector<E> cases;
    for (const auto& entry : rawNameTable<E>()) {
        cases.push_back(entry.value);
    }
    return cases;
}

} // namespace vorlane
