#pragma once

#include <QtGlobal>

namespace vorlane {

// Where pairing draws its secrets (PINs, device tokens) from. The application
// uses the operating system's generator; tests hand in a scripted one.
class SecureRandom {
public:
    virtual ~SecureRandom() = default;
    // 32 uniformly distributed, unpredictable bits.
    virtual quint32 generate() = 0;
};

// The operating system's cryptographically secure generator.
class SystemSecureRandom final : public SecureRandom {
public:
    quint32 generate() override;
};

} // namespace vorlane
