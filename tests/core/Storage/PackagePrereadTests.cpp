/*
 * Checks that packages read ahead of time are handed out only while they still match the disk. A
 * PackagePreread is given paths when it is built, and take() asks for a document by the real path,
 * at most once per package here. The fixture saves a small package first; the tests then change it
 * in different ways between reading and taking. Where nothing usable was read, take() gives an
 * empty optional and the caller has to open the package itself.
 */
#include "Storage/PackagePreread.h"

#include "Storage/ProjectCodec.h"
#include "Storage/ProjectDocument.h"
#include "support/FileTree.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vorlane {
namespace {

using test::u;

QString prereadRealPath(const QString& path)
{
    // Qt resolves links here and returns an empty string for a path that does not exist.
    return QFileInfo(path).canonicalFilePath();
}

// A saved package of two cues, and the same package as read by opening it.
class PackagePrereadTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so m_dir is ready when package() is asked for
    // the target path.
    PackagePrereadTest()
    {
        ProjectDocument document;
        document.project.cues.emplace_back(QUuid::createUuid(), u("1"), std::nullopt, std::nullopt);
        document.project.cues.emplace_back(QUuid::createUuid(), u("2"), std::nullopt, std::nullopt);
        document.save(package());
    }
    QString package() const { return m_dir.filePath(u("Messe.vellamoor")); }
    QString real(const QString& path) const { return prereadRealPath(path); }

    QTemporaryDir m_dir;
};

TEST_F(PackagePrereadTest, HandsOutWhatOpeningReadsOnceByTheRealPath)
{
    const QString link = m_dir.filePath(u("Verweis.vellamoor"));
    ASSERT_TRUE(QFile::link(package(), link));
    // The preread gets the link but is asked for the real folder, so the two must meet under one
    // key. There is no wait() before take(), which must give the document all the same.
    PackagePreread preread({link});

    std::optional<ProjectDocument> early = preread.take(real(package()));
    ASSERT_TRUE(early);
    EXPECT_EQ(early->project, ProjectDocument::open(package()).project);
    EXPECT_FALSE(preread.take(real(package())).has_value());
}

TEST_F(PackagePrereadTest, APackageChangedSinceReadingIsNotHandedOut)
{
    PackagePreread preread({package()});
    // Reading has to be over before the package changes. Otherwise the reader could pick up the
    // new state, and handing that out would be correct.
    preread.wait();
    // Saved again by another program, as a save does: a new folder in place.
    ProjectDocument changed = ProjectDocument::open(package());
    changed.project.cues.pop_back();
    changed.save(package());

    EXPECT_FALSE(preread.take(real(package())).has_value());
}

TEST_F(PackagePrereadTest, AProjectFileRewrittenInPlaceIsNotHandedOut)
{
    PackagePreread preread({package()});
    preread.wait();
    const QString projectFile = QDir(package()).filePath(u("project.json"));
    QByteArray bytes = test::readFile(projectFile);
    // A trailing space leaves the JSON valid and the project equal, so the refusal has to come
    // from noticing that the file changed, not from comparing projects.
    bytes.append(' ');
    test::writeFile(projectFile, bytes);

    EXPECT_FALSE(preread.take(real(package())).has_value());
}

struct UnreadPath {
    const char* name;
    const char* path; // below the test folder
    QByteArray projectFile; // written at that path's project file; empty: none
};

class PackagePrereadLeavesAloneTest : public ::testing::TestWithParam<UnreadPath> {};

TEST_P(PackagePrereadLeavesAloneTest, WhatItCannotReadIsLeftToTheCaller)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().path));
    // For the "missing" row nothing is created, so the folder itself does not exist either.
    if (!GetParam().projectFile.isEmpty()) {
        test::writeFile(QDir(path).filePath(u("project.json")), GetParam().projectFile);
    }
    PackagePreread preread({path});
    EXPECT_FALSE(preread.take(prereadRealPath(path)).has_value());
    // Asked again by the given path, because the real path of a missing folder is empty and would
    // prove little alone.
    EXPECT_FALSE(preread.take(path).has_value());
}

INSTANTIATE_TEST_SUITE_P(Paths, PackagePrereadLeavesAloneTest,
    ::testing::Values(UnreadPath{"missing", "Fehlt.vellamoor", {}},
        UnreadPath{"broken project file", "Kaputt.vellamoor", "{\"schemaVersion\": 2, \"cues\": ["},
        UnreadPath{"newer format", "Neu.vellamoor", "{\"schemaVersion\": 99}"}),
    [](const ::testing::TestParamInfo<UnreadPath>& info) {
        std::string name = info.param.name;
        // gtest accepts only letters, digits and underscores in these names: "newer format"
        // becomes "newer_format". The cast is needed because isalnum is undefined for negative
        // char values.
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

} // namespace
} // namespace vorlane
