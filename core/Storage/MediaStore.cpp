/*
 * Keeps the files behind a project's media and tells where each one lies. add() picks a route by
 * the item; HTML and ZIP files first go into a new temporary folder, which addWebFolder() then
 * checks like any other before registerItem() records it under a fresh UUID name. Live pages leave
 * the store alone. For reading, url() prefers the recorded source and otherwise builds a path in
 * the package, and pageLocation(), playable() and resolve() build on it. For saving,
 * folderWrapper() picks the file nodes by the session's names and the media in use.
 */
#include "Storage/MediaStore.h"

#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Foundation/Uuid.h"
#include "Model/Project.h"
#include "Storage/MediaError.h"
#include "Storage/WebArchiveUnpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUuid>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

// Limit given to WebPage::contentRoot() when it looks for the page folder in an unpacked archive.
constexpr int archiveContentDepth = 3;

// Cleaning drops a trailing slash first: "/a/site/" gives "site", where QFileInfo alone would give
// an empty name.
QString lastPathComponent(const QString& path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

// The part after the last dot; none for a name whose only dot leads it
// (".htaccess" has no extension).
QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// Cuts at the same dot as extensionOf(): "a.tar.zip" becomes "a.tar", while ".htaccess" stays
// whole.
QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// A relative path inside a folder: every component names an item in its
// folder, so the path can neither start at the root nor climb out.
bool isInsideRelativePath(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'));
    return std::all_of(components.cbegin(), components.cend(), [](const QString& component) { return isSinglePathComponent(component); });
}

// The cast matters where char is signed: the bytes of "ü" (0xC3 0xBC) would be negative there and
// count as below 0x20, so that names with umlauts were refused.
bool hasControlCharacter(const QByteArray& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

enum class WebFolderProblem { none, link, controlCharacter };

struct WebFolderCheck {
    WebFolderProblem problem = WebFolderProblem::none;
    QByteArray relative; // of the item with the problem
};

// Walks every item below the folder by the bytes of its name (so that names
// that are no UTF-8 are found too), hidden ones included, without following
// links. A link goes out of the folder; a name with a control character
// could never be written into an archive. A folder that cannot be read is
// passed over, as it cannot hold anything that would be copied.
WebFolderCheck checkWebFolder(const QByteArray& root, const QByteArray& prefix)
{
    // The joined path is a temporary that lives until the end of this whole expression, so its
    // pointer is still valid during opendir().
    DIR* directory = ::opendir(prefix.isEmpty() ? root.constData() : QByteArray(root + '/' + prefix).constData());
    if (directory == nullptr) {
        return {};
    }
    std::vector<QByteArray> subfolders;
    WebFolderCheck found;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const QByteArray relative = prefix.isEmpty() ? name : prefix + '/' + name;
        unsigned char type = entry->d_type;
        // Some file systems do not report the type in the entry, so it is asked for separately;
        // AT_SYMLINK_NOFOLLOW keeps a link recognisable as one.
        if (type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
            }
        }
        // Replaces a control character found earlier in this folder and ends the search, since
        // nothing outweighs a link.
        if (type == DT_LNK) {
            found = {WebFolderProblem::link, relative};
            break;
        }
        // Only the first such name is kept, and the loop goes on because a link may still follow.
        if (hasControlCharacter(name) && found.problem == WebFolderProblem::none) {
            found = {WebFolderProblem::controlCharacter, relative};
        }
        // Subfolders are only noted here and visited after closedir(), so a deep tree does not
        // hold one open directory per level.
        if (type == DT_DIR) {
            subfolders.push_back(relative);
        }
    }
    ::closedir(directory);
    if (found.problem == WebFolderProblem::link) {
        return found;
    }
    for (const QByteArray& subfolder : subfolders) {
        const WebFolderCheck inner = checkWebFolder(root, subfolder);
        // A link anywhere weighs more than a name.
        if (inner.problem == WebFolderProblem::link) {
            return inner;
        }
        // The first name found stays: with bad names in both "a" and "b", the one in the subfolder
        // listed first is reported, and "b" is still searched for links.
        if (found.problem == WebFolderProblem::none) {
            found = inner;
        }
    }
    return found;
}

// The names in a folder, as fileNameFromNative gives them; empty when it cannot be listed.
QStringList entryNames(const QString& folder)
{
    QStringList names;
    if (DIR* directory = ::opendir(nativeFileName(folder).constData())) {
        while (const dirent* entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names.append(fileNameFromNative(name));
            }
        }
        ::closedir(directory);
    }
    return names;
}

// stat() follows links, so a dangling link counts as missing here, unlike in
// FileReplacement::itemExists().
bool itemExists(const QString& path)
{
    struct stat status {};
    return ::stat(nativeFileName(path).constData(), &status) == 0;
}

bool isFolder(const QString& path)
{
    struct stat status {};
    return ::stat(nativeFileName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The UUID level keeps two pages of the same name apart, while the last component stays the plain
// name that addWebFolder() shows: "/tmp/Vorlane-Web/<UUID>/site".
QString newWebFolder(const QString& name)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/Vorlane-Web/") + uuidText(QUuid::createUuid()) + QLatin1Char('/') + name;
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Kind::writeFailed, folder);
    }
    return folder;
}

WebPage newWebPage(WebPage::Source source)
{
    WebPage page;
    page.source = std::move(source);
    return page;
}

} // namespace

// Files handed in here get no source and no session name: url() looks for them in the package, and
// folderWrapper() saves them only while a medium uses them or after keep() has named them.
MediaStore::MediaStore(std::map<QString, PortableFileWrapper::Ptr> files)
    : files(std::move(files))
{
}

// The wrapper is made before any of the three containers changes, so a source that makes it throw
// leaves the store as it was.
void MediaStore::registerItem(const QString& source, const QString& name)
{
    PortableFileWrapper::Ptr wrapper = PortableFileWrapper::fromPath(source);
    wrapper->preferredFilename = name;
    files[name] = std::move(wrapper);
    // Made absolute, so that a later change of the working directory does not move the source.
    pendingSources[name] = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    sessionFiles.insert(name);
}

Medium MediaStore::add(const QString& given, const WebArchiveUnpacker& unpacker)
{
    // Dialogs and drops hand over a name that is no UTF-8 with replacement
    // characters; its file is found by its bytes.
    const QString path = existingFilePath(given);
    // Must come before the type test: that goes by the name alone and would take a folder called
    // "site.zip" for an archive.
    if (isFolder(path)) {
        return addWebFolder(path);
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The default type stands for an unknown extension; such a file falls through to the error at
    // the end, as does a known type for which kindOf() has no kind.
    if (type.isValid() && !type.isDefault()) {
        // inherits() also accepts types derived from HTML or ZIP, so both tests stand before the
        // general one by kind.
        if (type.inherits(QStringLiteral("text/html"))) {
            return addWebFile(path);
        }
        if (type.inherits(QStringLiteral("application/zip"))) {
            return addWebArchive(path, unpacker);
        }
        if (const auto kind = Medium::kindOf(type)) {
            return add(path, *kind);
        }
    }
    throw MediaError::unsupportedType(cleanedDisplayName(lastPathComponent(path)));
}

Medium MediaStore::add(const QString& path, Medium::Kind kind)
{
    const QUuid id = QUuid::createUuid();
    const QString fileName = lastPathComponent(path);
    // "Foto.JPG" is stored as "<UUID>.jpg" but keeps "Foto.JPG" as its display name.
    const QString name = uuidText(id) + QLatin1Char('.') + extensionOf(fileName).toLower();
    registerItem(path, name);
    return Medium{id, kind, name, cleanedDisplayName(fileName)};
}

Medium MediaStore::add(const QByteArray& contents, const QString& displayName, Medium::Kind kind)
{
    const QUuid id = QUuid::createUuid();
    const QString name = uuidText(id) + QLatin1Char('.') + extensionOf(displayName).toLower();
    PortableFileWrapper::Ptr wrapper = PortableFileWrapper::regularFile(contents);
    wrapper->preferredFilename = name;
    // No source is recorded, as there is no file to read from: url() can only lead to the package,
    // and gives nothing for a document without one.
    files[name] = std::move(wrapper);
    sessionFiles.insert(name);
    return Medium{id, kind, name, cleanedDisplayName(displayName)};
}

Medium MediaStore::addWebFolder(const QString& folder, const std::optional<QString>& entry)
{
    const QString folderName = lastPathComponent(folder);
    // Runs before anything is registered, so a refused folder leaves no trace in the store.
    const WebFolderCheck check = checkWebFolder(nativeFileName(folder), QByteArray());
    switch (check.problem) {
    case WebFolderProblem::none:
        break;
    case WebFolderProblem::link:
        throw MediaError::webFolderContainsLink(cleanedDisplayName(folderName));
    case WebFolderProblem::controlCharacter:
        throw MediaError::webFolderContainsControlCharacter(
            cleanedDisplayName(folderName + u'/' + fileNameFromNative(check.relative)));
    }
    const std::optional<QString> page = entry ? entry : WebPage::entryFile(entryNames(folder));
    // An entry given by the caller is tested just like a found one. The path test comes before
    // itemExists(), so nothing outside the folder is looked up.
    if (!page || !isInsideRelativePath(*page) || !itemExists(folder + u'/' + *page)) {
        throw MediaError::noWebEntry(cleanedDisplayName(folderName));
    }
    const QUuid id = QUuid::createUuid();
    const QString name = uuidText(id) + QStringLiteral(".web");
    registerItem(folder, name);
    return Medium{id, Medium::Kind::web, name, cleanedDisplayName(folderName), newWebPage(WebPage::Package{*page})};
}

Medium MediaStore::addWebFile(const QString& htmlFile)
{
    const QString fileName = lastPathComponent(htmlFile);
    const QString folder = newWebFolder(withoutExtension(fileName));
    const QString copy = QDir(folder).filePath(fileName);
    // copy() only reports that it failed; whether the source still exists decides between notFound
    // for the HTML file and writeFailed for its copy.
    if (!QFile::copy(htmlFile, copy)) {
        if (!QFileInfo::exists(htmlFile)) {
            throw FileError(FileError::Kind::notFound, htmlFile);
        }
        throw FileError(FileError::Kind::writeFailed, copy);
    }
    // The entry is passed along because the page may have any name. For "Programm.html"
    // addWebFolder() would show the folder's name "Programm"; the next line restores the full file
    // name.
    Medium medium = addWebFolder(folder, fileName);
    medium.displayName = cleanedDisplayName(fileName);
    return medium;
}

Medium MediaStore::addWebArchive(const QString& archive, const WebArchiveUnpacker& unpacker)
{
    const QString fileName = lastPathComponent(archive);
    const QString name = withoutExtension(fileName);
    const QString folder = newWebFolder(name);
    switch (unpacker.unpack(archive, folder)) {
    case WebArchiveUnpacker::Result::unpacked:
        break;
    case WebArchiveUnpacker::Result::containsLink:
        // The page folder with its links would be refused as such once
        // unpacked; the links themselves are never written.
        throw MediaError::webFolderContainsLink(name);
    case WebArchiveUnpacker::Result::failed:
        throw MediaError::unreadableWebArchive(fileName);
    }
    // The page may lie in an inner folder of the archive, whose name addWebFolder() would show;
    // the archive's own name replaces it.
    Medium medium = addWebFolder(WebPage::contentRoot(folder, archiveContentDepth));
    medium.displayName = cleanedDisplayName(name);
    return medium;
}

Medium MediaStore::addLivePage(const QUrl& url) const
{
    if (!WebPage::isAllowedLiveURL(url)) {
        throw MediaError::unsupportedWebAddress(url.toString(QUrl::FullyEncoded));
    }
    // Shown under its host in encoded (ASCII) form, or under the whole address when there is no
    // host. The stored file name stays empty, which makes folderWrapper() pass over the medium.
    const QString host = url.host(QUrl::FullyEncoded);
    const QString displayName = host.isEmpty() ? url.toString(QUrl::FullyEncoded) : host;
    return Medium{QUuid::createUuid(), Medium::Kind::web, QString(), displayName, newWebPage(WebPage::Live{url})};
}

std::optional<QString> MediaStore::url(const Medium& medium, const std::optional<QString>& package) const
{
    // Comes before the package test, so a medium just added resolves even in a document that was
    // never saved.
    if (const auto source = pendingSources.find(medium.fileName); source != pendingSources.end()) {
        return source->second;
    }
    if (!package || !medium.hasFile()) {
        return std::nullopt;
    }
    // Plain joining: this runs for every medium whenever a show is compiled.
    QString path = *package;
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path + QStringLiteral("Media/") + medium.fileName;
}

std::optional<MediaStore::PageLocation> MediaStore::pageLocation(const Medium& medium, const std::optional<QString>& package) const
{
    if (!medium.web) {
        return std::nullopt;
    }
    if (const auto* live = std::get_if<WebPage::Live>(&medium.web->source)) {
        return PageLocation{live->url, std::nullopt};
    }
    // std::get throws when the source is no Package, so the live page has to be dealt with above.
    const QString& entry = std::get<WebPage::Package>(medium.web->source).entry;
    const std::optional<QString> folder = url(medium, package);
    // The entry is checked again because it comes with the medium, which need not have been made
    // by addWebFolder().
    if (!folder || !isInsideRelativePath(entry)) {
        return std::nullopt;
    }
    return PageLocation{QUrl::fromLocalFile(QDir(*folder).filePath(entry)), folder};
}

std::optional<PlayableMedium> MediaStore::playable(const Medium& medium, const std::optional<QString>& package) const
{
    if (medium.kind == Medium::Kind::web) {
        const std::optional<PageLocation> location = pageLocation(medium, package);
        if (!location) {
            return std::nullopt;
        }
        // Stays empty for a live page, which has no folder on disk.
        std::optional<QUrl> folder;
        if (location->folder) {
            folder = QUrl::fromLocalFile(*location->folder);
        }
        return PlayableMedium{medium, location->page, folder, std::nullopt};
    }
    const std::optional<QString> file = url(medium, package);
    if (!file) {
        return std::nullopt;
    }
    return PlayableMedium{medium, QUrl::fromLocalFile(*file), std::nullopt, std::nullopt};
}

std::vector<RenderLayer> MediaStore::renderLayers(const std::vector<SharedLayer>& layers, const Project& project, const std::optional<QString>& package) const
{
    // The temporary Resolved lives until the call returns, and the layers returned hold no pointer
    // into it.
    return renderLayers(layers, resolve(project, package));
}

const MediaStore::Resolved::Entry* MediaStore::Resolved::find(const QUuid& id) const
{
    // The pointer leads into the hash and is valid only until the hash is changed; inserting may
    // move the entries.
    const auto found = media.constFind(id);
    return found != media.cend() ? &*found : nullptr;
}

MediaStore::Resolved MediaStore::resolve(const Project& project, const std::optional<QString>& package) const
{
    Resolved resolved;
    resolved.media.reserve(static_cast<qsizetype>(project.media.size()));
    for (const Medium& medium : project.media) {
        // QHash::insert() would replace an earlier entry, so this test is what makes the first of
        // equal ids win.
        if (resolved.media.contains(medium.id)) {
            continue;
        }
        Resolved::Entry entry{&medium, std::nullopt};
        if (const std::optional<QString> file = url(medium, package)) {
            entry.file = QUrl::fromLocalFile(*file);
        }
        resolved.media.insert(medium.id, std::move(entry));
    }
    resolved.schedule = project.scheduledEntries();
    return resolved;
}

std::vector<RenderLayer> MediaStore::renderLayers(const std::vector<SharedLayer>& layers, const Resolved& resolved)
{
    std::vector<RenderLayer> result;
    result.reserve(layers.size());
    for (const SharedLayer& layer : layers) {
        RenderLayer rendered{layer, std::nullopt, {}};
        if (const auto* image = std::get_if<Layer::Image>(&layer->content)) {
            // An unknown medium leaves the URL empty but the layer is still added, so the result
            // matches the given layers in number and order.
            if (const Resolved::Entry* entry = resolved.find(image->mediumID)) {
                rendered.imageURL = entry->file;
            }
        } else if (std::holds_alternative<Layer::Clock>(layer->content)) {
            rendered.schedule = resolved.schedule;
        }
        result.push_back(std::move(rendered));
    }
    return result;
}

PortableFileWrapper::Ptr MediaStore::folderWrapper(const std::vector<Medium>& media) const
{
    // Being a set, it holds a file used by several media once. With session names a and b, media
    // using b and c, and stored files a, b and d, the folder gets a and b.
    std::set<QString> names = sessionFiles;
    for (const Medium& medium : media) {
        if (!medium.fileName.isEmpty()) {
            names.insert(medium.fileName);
        }
    }
    PortableFileWrapper::Children children;
    for (const QString& name : names) {
        // A name without a stored file is left out and does not stop the save.
        if (const auto file = files.find(name); file != files.end()) {
            children.emplace(name, file->second);
        }
    }
    return PortableFileWrapper::directory(std::move(children));
}

} // namespace vorlane
