#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <cstddef>

namespace vorlane {

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320, register starting at all
// ones, result complemented). Feed data in pieces of any size; value() is the CRC
// of everything fed so far, 0 for no data.
class Crc32 {
public:
    void update(const void* data, std::size_t length) noexcept;
    void update(QByteArrayView bytes) noexcept { update(bytes.data(), std::size_t(bytes.size())); }
    quint32 value() const noexcept { return ~m_register; }

    static quint32 of(QByteArrayView bytes) noexcept;

    // The byte-wise table: entry i is i shifted right eight times, combined with
    // the polynomial after every shift that dropped a 1. Computed at compile time.
    static const std::array<quint32, 256>& table() noexcept;

private:
    quint32 m_register = 0xFFFFFFFF;
};

} // namespace vorlane
