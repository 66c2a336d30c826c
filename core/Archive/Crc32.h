#pragma once

#include <QByteArrayView>
#include <QtGlobal>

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

private:
    quint32 m_register = 0xFFFFFFFF;
};

} // namespace vorlane
