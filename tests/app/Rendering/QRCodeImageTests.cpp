/*
 * Follows a QR code from its cache key to a picture that can be read: which texts share a code,
 * which give none, how modules become pixels, and whether an external reader gets the text back.
 * Modules are carried in the alpha channel, opaque for dark and transparent for light, so the
 * tests look at qAlpha. count() shows how many codes the cache holds.
 */
#include "Rendering/QRCodeImage.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

QRCodeStyle style(const QString& text, QRCodeStyle::Correction correction = QRCodeStyle::Correction::medium)
{
    QRCodeStyle result;
    result.text = text;
    result.correction = correction;
    return result;
}

TEST(QRCodeImageTest, KeysByLevelAndTrimmedTextSoSpacesShareOneCode)
{
    QRCodeImage codes;
    const QImage plain = codes.image(style(QStringLiteral("https://example.org")));
    const QImage spaced = codes.image(style(QStringLiteral(" https://example.org \n")));
    ASSERT_FALSE(plain.isNull());
    // Copies of one QImage share their cacheKey, so equal keys show that the second call got the
    // stored image and not a new rendering of the same code.
    EXPECT_EQ(plain.cacheKey(), spaced.cacheKey());
    EXPECT_EQ(codes.count(), 1);
    // The key is the level's letter, a bar and the trimmed text.
    EXPECT_EQ(QRCodeImage::key(style(QStringLiteral(" x "), QRCodeStyle::Correction::high)), QStringLiteral("H|x"));

    codes.image(style(QStringLiteral("https://example.org"), QRCodeStyle::Correction::high));
    // The same text at another level is a code of its own.
    EXPECT_EQ(codes.count(), 2);
}

TEST(QRCodeImageTest, MakesNoCodeWithoutContentOrWhenTheTextDoesNotFit)
{
    QRCodeImage codes;
    // A scheme without an address counts as no content. The long text cannot fit, as the largest
    // QR code holds 2953 bytes even at the lowest correction level.
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"blank", QStringLiteral("  \n")},
        {"bare address", QStringLiteral("https://")},
        {"too long", QString(8000, QLatin1Char('x'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(codes.image(style(c.text, QRCodeStyle::Correction::high)).isNull());
    }
    // A text without a code leaves no entry behind either.
    EXPECT_EQ(codes.count(), 0);
}

TEST(QRCodeImageTest, IsAMaskOfOnePixelPerModuleWithTheFinderPatterns)
{
    // Renders straight from bytes, without the cache. Seven bytes fit the smallest version, which
    // is 21 modules wide; each further version adds 4.
    const QImage code = QRCodeImage::render("Vorlane", QRCodeStyle::Correction::low);
    ASSERT_EQ(code.size(), QSize(21, 21)); // version 1
    // The finder pattern's dark ring and the light ring inside it.
    EXPECT_EQ(qAlpha(code.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(code.pixel(1, 1)), 0);
    // The middle of the dark 3 × 3 core.
    EXPECT_EQ(qAlpha(code.pixel(3, 3)), 255);
    // The outer corner of the top right finder pattern, which shows that the code reaches the
    // image's edge without a margin.
    EXPECT_EQ(qAlpha(code.pixel(20, 0)), 255);
    EXPECT_EQ(qAlpha(code.pixel(7, 7)), 0); // the separator
}

TEST(QRCodeImageTest, EncodesTheTextAsUtf8BytesThatAReaderGetsBack)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // The reader is an optional tool: without it on the PATH the test is skipped, not failed.
    if (zbar.isEmpty()) {
        GTEST_SKIP() << "zbarimg is not installed";
    }
    // The umlaut, the sharp s, the dash and the middle dot take more than one byte in UTF-8, so a
    // wrong encoding would show.
    const QString text = QStringLiteral("Grüße – Halle 3 · Stand 12");
    QRCodeImage codes;
    const QImage mask = codes.image(style(text));
    ASSERT_FALSE(mask.isNull());
    // Dark modules on white with a quiet zone, scaled up for the reader.
    QImage picture(mask.width() + 8, mask.height() + 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(mask.pixel(x, y)) > 0) {
                // Shifted by 4 so that the 8 extra pixels spread evenly: module (0, 0) lands on
                // (4, 4), with four light modules on each side.
                picture.setPixel(x + 4, y + 4, qRgb(0, 0, 0));
            }
        }
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("code.png"));
    // The default scaling does not smooth, so a module becomes a sharp 8 × 8 square. A code of 21
    // modules would be (21 + 8) * 8 = 232 pixels wide.
    ASSERT_TRUE(picture.scaled(picture.size() * 8).save(path));
    QProcess reader;
    reader.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    ASSERT_TRUE(reader.waitForFinished(10000));
    QByteArray read = reader.readAllStandardOutput();
    // The reader ends its output with a line feed that is not part of the text.
    if (read.endsWith('\n')) {
        read.chop(1);
    }
    EXPECT_EQ(QString::fromUtf8(read), text);
}

} // namespace
} // namespace vorlane
