#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <variant>

namespace vorlane {

// The blocks of a help file. Every non-empty line is one block, classified by
// how it begins: "# " a title, "## " a heading, "- " a bullet, anything else a
// paragraph. Inline Markdown stays in the text; the help window draws it.
struct HelpTitle {
    QString text;
    friend bool operator==(const HelpTitle&, const HelpTitle&) = default;
};
struct HelpHeading {
    QString text;
    friend bool operator==(const HelpHeading&, const HelpHeading&) = default;
};
struct HelpBullet {
    QString text;
    friend bool operator==(const HelpBullet&, const HelpBullet&) = default;
};
struct HelpParagraph {
    QString text;
    friend bool operator==(const HelpParagraph&, const HelpParagraph&) = default;
};
using HelpBlock = std::variant<HelpTitle, HelpHeading, HelpBullet, HelpParagraph>;

const QString& helpBlockText(const HelpBlock& block);

// The blocks of a help file's text, titles included. Lines end at a line
// feed (a carriage return before it is dropped); each line is trimmed of
// blanks, tabs and other space separators at both ends, and empty lines carry
// no meaning. The text after a removed mark is not trimmed again.
QList<HelpBlock> parseHelpBlocks(QStringView text);

// One help topic, made from a file "hilfe-….md" of the help resources.
struct HelpTopic {
    QString id;    // the file name without its extension
    QString title; // of the file's first title line; the id when it has none
    QList<HelpBlock> blocks; // in file order, without the title lines

    HelpTopic(QString id, QStringView markdown);

    // The topics of the bundled help, in display order, read once per process.
    static const QList<HelpTopic>& all();
    // The topics of the help files at the top level of a folder: files named
    // "hilfe-…" (exactly so) with the extension "md", ordered by file name
    // compared by code points after canonical composition. A file that cannot
    // be read or is not valid UTF-8 is left out without a message.
    static QList<HelpTopic> load(const QString& folder);

    // A topic is its id.
    friend bool operator==(const HelpTopic& a, const HelpTopic& b) { return a.id == b.id; }
};

// One row of the shortcut table: the keys as the user presses them and what
// they do. The table only describes; it binds no key.
struct ShortcutInfo {
    QString keys;
    QString action;

    // The fourteen rows in their order, translated when first asked for.
    static const QList<ShortcutInfo>& all();

    friend bool operator==(const ShortcutInfo&, const ShortcutInfo&) = default;
};

} // namespace vorlane
