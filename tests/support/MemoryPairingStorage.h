#pragma once

#include "Remote/PairingStorage.h"

namespace vorlane::test {

// Keeps the stored device list in memory; saves can be made to fail.
class MemoryPairingStorage final : public PairingStorage {
public:
    std::optional<QByteArray> data;
    bool failsSaves = false;
    int saveCount = 0;

    std::optional<QByteArray> load() const override { return data; }
    bool save(const QByteArray& bytes) override
    {
        ++saveCount;
        if (failsSaves) {
            return false;
        }
        data = bytes;
        return true;
    }
};

} // namespace vorlane::test
