#pragma once

#include "Archive/ZipReader.h"
#include "Model/Medium.h"
#include "Model/Project.h"
#include "Storage/ProjectCodec.h"
#include "support/FileTree.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <map>
#include <optional>

namespace vorlane::test {

// A project package folder made by hand for a test: media files go straight
// into its "Media" folder, and write() puts the project file beside them.
struct PackageOnDisk {
    QString path;
    Project project;

    explicit PackageOnDisk(QString packagePath)
        : path(std::move(packagePath))
    {
        QDir().mkpath(path + QStringLiteral("/Media"));
    }

    QString mediaPath(const QString& name) const { return path + QStringLiteral("/Media/") + name; }

    // A medium referring to fileName; its file is written when contents are given.
    const Medium& add(Medium::Kind kind, const QString& fileName, const std::optional<QByteArray>& contents = std::nullopt)
    {
        Medium medium{QUuid::createUuid(), kind, fileName, QStringLiteral("Medium %1").arg(project.media.size() + 1)};
        if (kind == Medium::Kind::web) {
            medium.web = WebPage{WebPage::Package{QStringLiteral("index.html")}};
        }
        if (contents) {
            writeFile(mediaPath(fileName), *contents);
        }
        project.media.push_back(medium);
        return project.media.back();
    }

    // A live web page: a web medium without a file.
    const Medium& addLivePage()
    {
        Medium medium{QUuid::createUuid(), Medium::Kind::web, QString(), QStringLiteral("Live")};
        medium.web = WebPage{WebPage::Live{QUrl(QStringLiteral("https://example.com/"))}};
        project.media.push_back(medium);
        return project.media.back();
    }

    void write() const { writeFile(path + QStringLiteral("/project.json"), ProjectCodec::encode(project)); }
};

// The entry names of a ZIP file in directory order.
inline QStringList entryNames(const QString& archive)
{
    QStringList names;
    ZipReader reader(archive);
    for (const ZipEntry& entry : reader.entries()) {
        names.append(entry.name);
    }
    return names;
}

// Every entry of a ZIP file by name, with its data.
inline std::map<QString, QByteArray> entryContents(const QString& archive)
{
    std::map<QString, QByteArray> contents;
    ZipReader reader(archive);
    for (const ZipEntry& entry : reader.entries()) {
        contents[entry.name] = reader.data(entry, quint64(1) << 32);
    }
    return contents;
}

} // namespace vorlane::test
