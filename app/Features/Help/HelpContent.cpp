/*
 * Turns help files into topics and supplies the fixed table of shortcuts. Loading filters and
 * sorts the names in a folder, decodes one file after the other and hands its text to the topic
 * constructor, which parses it line by line into blocks and picks out the title. The bundled
 * topics and the shortcut rows are built at the first request and then shared by reference for the
 * rest of the process.
 */
#include "Features/Help/HelpContent.h"

#include "Foundation/Text.h"
#include "Foundation/Tr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <vector>

namespace vorlane {

namespace {

const QString helpFolder = QStringLiteral(":/help");
const QString filePrefix = QStringLiteral("hilfe-");
const QString fileExtension = QStringLiteral("md");

// Expects a trimmed, non-empty line. A mark counts with its blank: "### x" and "#x" match no mark
// and become paragraphs with their signs kept, and so does a lone "-", whose blank was trimmed
// away.
HelpBlock classified(QStringView line)
{
    if (line.startsWith(u"## ")) {
        return HelpHeading{line.sliced(3).toString()};
    }
    if (line.startsWith(u"# ")) {
        return HelpTitle{line.sliced(2).toString()};
    }
    if (line.startsWith(u"- ")) {
        return HelpBullet{line.sliced(2).toString()};
    }
    return HelpParagraph{line.toString()};
}

// Ordering of file names as text: canonical composition, then code points
// (not UTF-16 units, which put characters beyond U+FFFF before U+E000).
std::vector<char32_t> sortKey(const QString& name)
{
    const QList<uint> points = name.normalized(QString::NormalizationForm_C).toUcs4();
    return std::vector<char32_t>(points.begin(), points.end());
}

// Gives none both for a failed read and for malformed UTF-8, so that the caller can skip the file
// instead of showing half a text.
std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding happens on the conversion to QString. Held in an auto variable it would be put off,
    // and the error check below would run too early.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

// The reference points into the block, so the block must outlive it. A further block type needs a
// text member as well.
const QString& helpBlockText(const HelpBlock& block)
{
    return std::visit([](const auto& b) -> const QString& { return b.text; }, block);
}

QList<HelpBlock> parseHelpBlocks(QStringView text)
{
    QList<HelpBlock> blocks;
    for (QStringView piece : text.tokenize(u'\n', Qt::SkipEmptyParts)) {
        if (piece.endsWith(u'\r')) {
            piece.chop(1);
        }
        // A blank line with a Windows ending arrives as a single carriage return, is empty once
        // that is chopped, and is dropped below.
        const QStringView line = trimmedBlanks(piece);
        if (!line.isEmpty()) {
            blocks.append(classified(line));
        }
    }
    return blocks;
}

// The first title line names the topic. Later title lines are dropped too, not shown as blocks.
HelpTopic::HelpTopic(QString id, QStringView markdown) : id(std::move(id))
{
    std::optional<QString> firstTitle;
    for (HelpBlock& block : parseHelpBlocks(markdown)) {
        if (const auto* titleLine = std::get_if<HelpTitle>(&block)) {
            if (!firstTitle) {
                firstTitle = titleLine->text;
            }
        } else {
            blocks.append(std::move(block));
        }
    }
    // The parameter id was moved from and hides the member, so the fallback must name the member.
    title = firstTitle.value_or(this->id);
}

QList<HelpTopic> HelpTopic::load(const QString& folder)
{
    struct Candidate {
        QString fileName;
        std::vector<char32_t> key;
    };
    std::vector<Candidate> candidates;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        // The suffix is what follows the last dot, compared with case: "hilfe-a.b.md" passes and
        // gets the id "hilfe-a.b", "hilfe-a.MD" does not.
        if (name.startsWith(filePrefix) && QFileInfo(name).suffix() == fileExtension) {
            candidates.push_back({name, sortKey(name)});
        }
    }
    // The keys are made beforehand, so a comparison normalises nothing. Names that differ only in
    // composition have equal keys and stay in the order the folder listed them.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key < b.key; });

    QList<HelpTopic> topics;
    for (const Candidate& candidate : candidates) {
        const std::optional<QString> text = readUtf8(folder + QLatin1Char('/') + candidate.fileName);
        if (!text) {
            continue;
        }
        // The id is the name without its last extension.
        const QString id = candidate.fileName.chopped(fileExtension.size() + 1);
        topics.append(HelpTopic(id, *text));
    }
    return topics;
}

const QList<HelpTopic>& HelpTopic::all()
{
    static const QList<HelpTopic> topics = load(helpFolder);
    return topics;
}

// The rows keep the language of the first call; a later change of translation does not reach them.
const QList<ShortcutInfo>& ShortcutInfo::all()
{
    // The keys as a Linux keyboard names them; only the two worded keys are
    // translated.
    static const QList<ShortcutInfo> rows{
        {vtr("Leertaste"), vtr("GO: Cue am Abspielkopf starten")},
        {QStringLiteral("P"), vtr("Pause / Weiter für alle laufenden Cues")},
        {QStringLiteral("B"), vtr("Black alle: alle Ausgänge sofort schwarz, nochmal drücken zeigt wieder das Bild")},
        {QStringLiteral("Umschalt+B"), vtr("Black je Ausgang: nur der Ausgang des Cues am Abspielkopf")},
        {QStringLiteral("L / Umschalt+L"), vtr("Loop beenden: nach dem Durchlauf / nach dem laufenden Cue")},
        {QStringLiteral("Strg+."), vtr("Notfall-Stopp: beendet die Wiedergabe immer")},
        {QStringLiteral("Esc"), vtr("Wiedergabe beenden – nur wenn ein Ausgang auf dem Steuerbildschirm liegt")},
        {QStringLiteral("↑ / ↓"), vtr("Abspielkopf in der Liste bewegen, ohne zu starten")},
        {vtr("Doppelklick / Return"), vtr("Cue sofort starten")},
        {QStringLiteral("Strg+G / Strg+Umschalt+G"), vtr("Gruppe bilden / auflösen")},
        {QStringLiteral("Strg+Umschalt+M"), vtr("Messe-Modus ein/aus: Liste sperren, nur GO, Stopp und Black")},
        {QStringLiteral("Strg+Z / Strg+Umschalt+Z"),
         vtr("Letzte Änderung widerrufen / wiederholen (im Messe-Modus gesperrt)")},
        {QStringLiteral("Strg+S"), vtr("Projekt speichern")},
        {QStringLiteral("F1"), vtr("Hilfe öffnen")},
    };
    return rows;
}

} // namespace vorlane
