#pragma once

#include "Foundation/Error.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vorlane {

// A project file that cannot be opened for what it is, not for how it is
// written: a format from a newer or an unknown version, or a package without
// its project file, or one too large to be read. The description is the German sentence shown to the user.
class ProjectError final : public Error {
public:
    enum class Kind { newerSchema, unsupportedSchema, missingProjectFile, projectFileTooLarge };

    static ProjectError newerSchema(qint64 version) { return ProjectError(Kind::newerSchema, version); }
    static ProjectError unsupportedSchema(qint64 version) { return ProjectError(Kind::unsupportedSchema, version); }
    static ProjectError missingProjectFile() { return ProjectError(Kind::missingProjectFile, std::nullopt); }
    // A project file above the size any project of this program reaches; read
    // whole, it could exhaust the memory.
    static ProjectError projectFileTooLarge() { return ProjectError(Kind::projectFileTooLarge, std::nullopt); }

    Kind kind() const { return m_kind; }
    // The schema version the file holds; none for a missing file.
    std::optional<qint64> version() const { return m_version; }
    QString description() const override;

    friend bool operator==(const ProjectError& a, const ProjectError& b)
    {
        return a.m_kind == b.m_kind && a.m_version == b.m_version;
    }

private:
    ProjectError(Kind kind, std::optional<qint64> version);

    Kind m_kind;
    std::optional<qint64> m_version;
};

} // namespace vorlane
