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
    bool containsLink = false; // answer that the archive holds a link
    mutable std::vector<std::pair<QString, QString>> calls; // archive, folder

    Result unpack(const QString& archive, const QString& folder) const override
    {
        calls.emplace_back(archive, folder);
        if (containsLink) {
            return Result::containsLink;
        }
        if (!contents) {
            return Result::failed;
        }
        for (const auto& [path, bytes] : *contents) {
            writeFile(QDir(folder).filePath(path), bytes);
        }
        return Result::unpacked;
    }
};

} // namespace vorlane::test
