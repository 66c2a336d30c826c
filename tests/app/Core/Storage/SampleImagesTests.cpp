/*
 * Checks that the bundled sample pictures can be loaded by name and suffix, decode at 1920 by
 * 1080, and arrive in the example project. bundledSampleImage is called directly first and then
 * handed to SampleProject::ensure as its picture source.
 */
#include "Core/Storage/SampleImages.h"

#include "Storage/ProjectDocument.h"
#include "Storage/SampleProject.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(SampleImagesTest, BothPicturesAreShippedAsJpeg)
{
    for (const char* name : {"beispiel-buehne", "beispiel-lounge"}) {
        SCOPED_TRACE(name);
        const auto bytes = bundledSampleImage(QString::fromLatin1(name), QStringLiteral("jpg"));
        ASSERT_TRUE(bytes);
        // JPEG data starts with these bytes, so a picture in another format under a jpg name fails
        // here.
        EXPECT_TRUE(bytes->startsWith("\xFF\xD8\xFF"));
        const QImage image = QImage::fromData(*bytes, "JPG");
        EXPECT_EQ(image.size(), QSize(1920, 1080));
    }
    // A known name with the wrong suffix and an unknown name both give no value instead of empty
    // bytes.
    EXPECT_EQ(bundledSampleImage(QStringLiteral("beispiel-buehne"), QStringLiteral("png")), std::nullopt);
    EXPECT_EQ(bundledSampleImage(QStringLiteral("fehlt"), QStringLiteral("jpg")), std::nullopt);
}

TEST(SampleImagesTest, TheExamplePackageCarriesTheShippedPictures)
{
    const QTemporaryDir documents;
    const QString package = SampleProject::ensure(documents.path(), bundledSampleImage);
    const ProjectDocument example = ProjectDocument::open(package);
    // Without this count, a project with no media would pass the loop unchecked.
    ASSERT_EQ(example.project.media.size(), 2u);
    for (const Medium& medium : example.project.media) {
        SCOPED_TRACE(medium.displayName.toStdString());
        EXPECT_EQ(QImage(*example.media.url(medium, package)).size(), QSize(1920, 1080));
    }
}

} // namespace
} // namespace vorlane
