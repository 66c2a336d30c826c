// Project archives from anywhere: the ZIP reader and the import behind it.
// Each input is written as an archive file and imported into an empty folder;
// whatever happens, the folder must afterwards hold the new package or nothing.

#include "FuzzCheck.h"

#include "Archive/ProjectArchive.h"
#include "Archive/ZipReader.h"
#include "Foundation/Error.h"
#include "Storage/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir; // removed when the run ends normally
    return dir;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorlane;
    const QString archive = scratch().filePath(QStringLiteral("Eingang.vorlane"));
    const QString target = scratch().filePath(QStringLiteral("Ziel"));
    {
        QFile file(archive);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    QDir().mkpath(target);

    // The reader alone: every entry it lists can be asked for, within limits.
    try {
        ZipReader reader(archive);
        for (const ZipEntry& entry : reader.entries()) {
            try {
                reader.data(entry, ZipReader::smallEntryLimit);
            } catch (const Error&) {
            }
        }
    } catch (const Error&) {
    }

    QString package;
    try {
        package = ProjectArchive::importArchive(archive, target, QStringLiteral("vellamoor")).packagePath;
    } catch (const Error&) {
    }
    QStringList left = entries(target);
    if (!package.isEmpty()) {
        FUZZ_CHECK(left.removeAll(QFileInfo(package).fileName()) == 1);
        FileReplacement::removeItem(package);
    }
    if (!left.isEmpty()) {
        std::fprintf(stderr, "fuzz: the import left %s\n", qPrintable(left.join(QStringLiteral(", "))));
        FUZZ_CHECK(false);
    }
    return 0;
}
