#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Model/WebPage.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vorlane {

// The web medium the cue shows; null for any other cue.
const Medium* webMedium(const Project& project, const QUuid& cueID);

// The settings the inspector shows for a web medium: its own, or for a medium
// that has none (an older or damaged file) the settings it would get when
// added: the page of its folder that opens by itself ("index.html" when the
// folder holds none or cannot be read).
WebPage shownWebPage(const ProjectDocument& document, const Medium& medium, const std::optional<QString>& package);

// Replaces the settings of the first medium with the id. A web medium without
// settings takes them, so that it plays from then on; a medium of another kind
// or one that is gone is left alone.
void storeWebPage(Project& project, const QUuid& mediumID, const WebPage& page);

// The two-way connection of the web page section to one medium: reading looks
// the medium up again, writing hands the changed project to write (nothing
// when the medium is gone or unchanged).
Binding<WebPage> webPageBinding(std::function<const ProjectDocument&()> read, std::function<void(Project)> write,
    const QUuid& mediumID, std::function<std::optional<QString>()> package);

// The HTML files of the medium's stored page, sorted, at most 200 (5000
// entries visited); empty for a live page or a folder that cannot be found.
QStringList webPageFiles(const ProjectDocument& document, const QUuid& mediumID, const std::optional<QString>& package);

// The same list, read from disk only when another medium or folder is asked
// for, or after forget(): a drag of the zoom slider edits the page at every
// step and must not walk its folder each time.
class WebPageFileList {
public:
    const QStringList& files(const ProjectDocument& document, const QUuid& mediumID,
        const std::optional<QString>& package);
    // The next request reads the folder again (the section was hidden).
    void forget() { m_key.reset(); }

private:
    struct Key {
        QUuid mediumID;
        std::optional<QString> folder;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> m_key;
    QStringList m_files;
};

} // namespace vorlane
