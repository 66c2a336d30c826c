/*
 * Connects the settings of a web medium in the project with an editor and lists the HTML pages it
 * can open. Reads look the medium up by id and fill in missing settings through shownWebPage;
 * writes change a copy of the project and pass it on whole. The file list goes through the same
 * fallback, and WebPageFileList keeps its last result to spare repeated folder walks.
 */
#include "Features/Inspector/WebPageBinding.h"

#include <QDir>

namespace vorlane {

namespace {

constexpr qsizetype webPageFileLimit = 200;
constexpr qsizetype webPageVisitLimit = 5000;

} // namespace

const Medium* webMedium(const Project& project, const QUuid& cueID)
{
    const Cue* cue = project.cue(cueID);
    if (!cue || !cue->mediumID) {
        return nullptr;
    }
    const Medium* medium = project.medium(*cue->mediumID);
    // The id may name a medium that is no longer in the project, so the pointer is tested before
    // its kind.
    return medium && medium->kind == Medium::Kind::web ? medium : nullptr;
}

WebPage shownWebPage(const ProjectDocument& document, const Medium& medium, const std::optional<QString>& package)
{
    if (medium.web) {
        return *medium.web;
    }
    // The default stands unless the folder is found and entryFile picks a name from it.
    WebPage page;
    page.source = WebPage::Package{QStringLiteral("index.html")};
    if (const std::optional<QString> folder = document.media.url(medium, package)) {
        // Lists the names directly in the folder, hidden ones included, without entering
        // subfolders.
        const QStringList names = QDir(*folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (const std::optional<QString> entry = WebPage::entryFile(names)) {
            page.source = WebPage::Package{*entry};
        }
    }
    return page;
}

void storeWebPage(Project& project, const QUuid& mediumID, const WebPage& page)
{
    for (Medium& medium : project.media) {
        if (medium.id == mediumID) {
            if (medium.kind == Medium::Kind::web) {
                medium.web = page;
            }
            // Ends at the first match even if its kind is not web, so a later medium with the same
            // id is never touched.
            return;
        }
    }
}

Binding<WebPage> webPageBinding(std::function<const ProjectDocument&()> read, std::function<void(Project)> write,
    const QUuid& mediumID, std::function<std::optional<QString>()> package)
{
    return Binding<WebPage>{
        [read, mediumID, package] {
            const ProjectDocument& document = read();
            if (const Medium* medium = document.project.medium(mediumID)) {
                // package is called at each read, so a changed package location is picked up
                // without a new binding.
                return shownWebPage(document, *medium, package());
            }
            WebPage page;
            page.source = WebPage::Package{QStringLiteral("index.html")};
            return page;
        },
        [read, write, mediumID](const WebPage& page) {
            const Project& current = read().project;
            const Medium* medium = current.medium(mediumID);
            // A medium without settings never equals the page, so writing even the fallback being
            // shown stores it. Equal settings end here, and write is not called.
            if (!medium || medium->kind != Medium::Kind::web || medium->web == page) {
                return;
            }
            // The change is made on a copy, so the current project stays as it is until write
            // receives the new one.
            Project changed = current;
            storeWebPage(changed, mediumID, page);
            write(std::move(changed));
        },
    };
}

const QStringList& WebPageFileList::files(
    const ProjectDocument& document, const QUuid& mediumID, const std::optional<QString>& package)
{
    std::optional<QString> folder;
    if (const Medium* medium = document.project.medium(mediumID)) {
        folder = document.media.url(*medium, package);
    }
    const Key key{mediumID, folder};
    // An empty key differs from every request, which is how forget() forces a new read. Files
    // added to an unchanged folder do not alter the key and stay unnoticed until then. A folder
    // that was not found is remembered too, with its empty list.
    if (m_key != key) {
        m_files = webPageFiles(document, mediumID, package);
        m_key = key;
    }
    // The reference points at the member, so its content changes when a later call asks for
    // another medium or folder.
    return m_files;
}

QStringList webPageFiles(const ProjectDocument& document, const QUuid& mediumID, const std::optional<QString>& package)
{
    const Medium* found = document.project.medium(mediumID);
    if (!found) {
        return {};
    }
    // A medium without settings lists the files of the folder it would open.
    Medium medium = *found;
    // Set on the copy, so that listing files never stores the fallback settings in the project.
    medium.web = shownWebPage(document, *found, package);
    const std::optional<MediaStore::PageLocation> location = document.media.pageLocation(medium, package);
    if (!location || !location->folder) {
        return {};
    }
    return WebPage::htmlFiles(*location->folder, webPageFileLimit, webPageVisitLimit);
}

} // namespace vorlane
