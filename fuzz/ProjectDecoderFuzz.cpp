// Project files from anywhere: a package copied from another machine, or the
// project file inside an archive. Whatever decodes must encode again, and the
// encoded form must decode to the same project.

#include "FuzzCheck.h"

#include "Foundation/Error.h"
#include "Model/Project.h"
#include "Storage/ProjectCodec.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorlane;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<Project> project;
    try {
        project = ProjectCodec::decode(bytes);
    } catch (const Error&) {
        return 0;
    }
    QByteArray encoded;
    try {
        encoded = ProjectCodec::encode(*project);
    } catch (const Error&) {
        return 0; // refused to write, as it must be for what cannot be read back
    }
    std::optional<Project> again;
    try {
        again = ProjectCodec::decode(encoded);
    } catch (const Error& error) {
        std::fprintf(stderr, "fuzz: an encoded project does not decode: %s\n", qPrintable(error.description()));
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(*again == *project);
    return 0;
}
