#pragma once

#include "Features/Help/HelpContent.h"

#include <QWidget>

#include <optional>

class QListWidget;
class QScrollArea;

namespace vorlane {

// The blocks of one help topic, 12 apart: headings in bold title type,
// bullets behind a dot, paragraphs; each wraps to the width it gets and can be
// selected and copied. Inline Markdown is drawn as styles.
class HelpBlocksView final : public QWidget {
    Q_OBJECT
public:
    explicit HelpBlocksView(const QList<HelpBlock>& blocks, QWidget* parent = nullptr);

    // The rich text of a block's Markdown with its inline styles only:
    // emphasis, strong emphasis, code, strikethrough and links. Block
    // structure found inside the text (a list number, a quote mark) is taken
    // as structure and not drawn; markup written as HTML stays text.
    static QString markdown(QStringView text);
};

// The shortcut table: the keys on a quiet key cap, what they do beside them.
class ShortcutList final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutList(QWidget* parent = nullptr);
};

// The window "Tastenkürzel": the table with a note on when single keys work,
// 560 wide and as high as its content.
class ShortcutsView final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsView(QWidget* parent = nullptr);
};

// The window "Vorlane-Hilfe": the topics and a last entry for the shortcut
// table on the left, the selected one on the right. It starts on the first
// topic (on nothing when there are none).
class HelpView final : public QWidget {
    Q_OBJECT
public:
    // The selection of the shortcut table entry.
    static const QString shortcutsId;

    explicit HelpView(const QList<HelpTopic>& topics = HelpTopic::all(), QWidget* parent = nullptr);

    const std::optional<QString>& selection() const { return m_selection; }
    // Selects a topic by id, or the shortcut table; an id that names nothing
    // leaves the detail empty.
    void setSelection(const std::optional<QString>& id);

    // What the detail shows now.
    QWidget* detail() const;

private:
    void showDetail();

    QList<HelpTopic> m_topics;
    std::optional<QString> m_selection;
    QListWidget* m_list;
    QScrollArea* m_scroll;
};

// Open the window, or bring the open one to the front.
HelpView* showHelpWindow();
ShortcutsView* showShortcutsWindow();

} // namespace vorlane
