#pragma once

#include "Model/Layer.h"
#include "Model/Medium.h"
#include "Model/PlayableMedium.h"
#include "Storage/PortableFileWrapper.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vorlane {
class WebArchiveUnpacker;
struct Project;

// The files of a project package's "Media" folder and those added since the
// document was opened. Adding registers a file under a fresh unique name and
// returns the new medium (the caller puts it into the project); resolving
// never fails and never changes the store. A value: copies share the file
// nodes, which nobody changes after adding.
//
// Paths are absolute local file paths; a package path is absent for a document
// that was never saved.
struct MediaStore {
    // Every stored file or web folder by its name in "Media".
    std::map<QString, PortableFileWrapper::Ptr> files;
    // For every name added since opening: the file or folder it was taken from.
    std::map<QString, QString> pendingSources;
    // Names written on every save even when no medium uses them any more (media
    // removed while the document is open, so that undo finds their files).
    std::set<QString> sessionFiles;

    MediaStore() = default;
    explicit MediaStore(std::map<QString, PortableFileWrapper::Ptr> files);

    // Chooses by the kind of item: a folder is a web page, an HTML or ZIP file
    // (by its extension) becomes one, other files by their content type.
    // Throws MediaError or FileError; the store is then unchanged.
    Medium add(const QString& path, const WebArchiveUnpacker& unpacker);
    // Stored as "<UPPER-UUID>.<lower-case extension>", shown under its file name.
    Medium add(const QString& path, Medium::Kind kind);
    // The same from bytes (a picture shipped with the application), shown as
    // displayName, whose extension names the stored file.
    Medium add(const QByteArray& contents, const QString& displayName, Medium::Kind kind);
    // A folder holding a web page; entry is the page's relative path inside it,
    // or found among the folder's files. Refuses folders with links anywhere
    // below them.
    Medium addWebFolder(const QString& folder, const std::optional<QString>& entry = std::nullopt);
    // The HTML file alone is copied into a new folder below "Vorlane-Web" in the
    // temporary folder, which stays there: the medium reads from it until saved.
    Medium addWebFile(const QString& htmlFile);
    // The ZIP file is unpacked into a new folder below "Vorlane-Web".
    Medium addWebArchive(const QString& archive, const WebArchiveUnpacker& unpacker);
    // A live http or https page; the store is not changed (no file).
    Medium addLivePage(const QUrl& url) const;

    template <class Names>
    void keep(const Names& names)
    {
        for (const auto& name : names) {
            sessionFiles.insert(name);
        }
    }

    // The medium's stored file or folder: its source while added since opening,
    // else inside the package's "Media" folder (whether or not it exists); none
    // for a name that would leave that folder.
    std::optional<QString> url(const Medium& medium, const std::optional<QString>& package) const;

    struct PageLocation {
        QUrl page; // a file inside folder, or the live address
        std::optional<QString> folder; // the stored web folder; none for a live page
        friend bool operator==(const PageLocation&, const PageLocation&) = default;
    };
    // None without web settings, and for an entry path that would leave the folder.
    std::optional<PageLocation> pageLocation(const Medium& medium, const std::optional<QString>& package) const;

    // What players open: the page and its folder for a web page (the fallback
    // image is resolved by the show), else the medium's file. None when the
    // medium resolves to nothing.
    std::optional<PlayableMedium> playable(const Medium& medium, const std::optional<QString>& package) const;

    // A cue's layers ready to draw, in their order: an image layer with its
    // medium's file (none when the project has no such medium), a clock layer
    // with the project's scheduled cues. Resolves the whole project: for many
    // cues, resolve() once and use the static form.
    std::vector<RenderLayer> renderLayers(const std::vector<SharedLayer>& layers, const Project& project, const std::optional<QString>& package) const;

    // The project's media resolved once for many cues (compiling a show): each
    // medium by id, the first of equal ids, with its url() as a file URL, and
    // the scheduled cues. Refers into the project: valid while it is unchanged.
    struct Resolved {
        struct Entry {
            const Medium* medium = nullptr;
            std::optional<QUrl> file;
        };
        QHash<QUuid, Entry> media;
        SharedSchedule schedule; // one list for every clock layer

        const Entry* find(const QUuid& id) const;
    };
    Resolved resolve(const Project& project, const std::optional<QString>& package) const;
    static std::vector<RenderLayer> renderLayers(const std::vector<SharedLayer>& layers, const Resolved& resolved);

    // The "Media" folder to save: the files that a medium uses or whose names
    // the store has held since opening.
    PortableFileWrapper::Ptr folderWrapper(const std::vector<Medium>& media) const;

private:
    void registerItem(const QString& source, const QString& name);
};

} // namespace vorlane
