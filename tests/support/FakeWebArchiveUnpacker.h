#pragma once

#include "Storage/WebArchiveUnpacker.h"
#include "support/FileTree.h"

#include <QDir>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane::test {

// Unpacks every archive into the same given files, or refuses every archive
// when none are given; records what it was asked.
class FakeWebArchiveUnpacker final : public WebArchiveUnpacker {
public:
    std::optional<std::map<QString, QByteArray>> contents; // relative path -> bytes
    mutable std::vector<std::pair<QString, QString>> calls; // archive, folder

    bool unpack(const QString& archive, const QString& folder) const override
    {
        calls.emplace_back(archive, folder);
        if (!contents) {
            return false;
        }
        for (const auto& [path, bytes] : *contents) {
            writeFile(QDir(folder).filePath(path), bytes);
        }
        return true;
    }
};

} // namespace vorlane::test
