/*
 * Shows a control cue's fade or stop action as form rows and turns each operator change into a
 * complete new action for the handler. setAction stores the action, builds the rows when the other
 * case or none was up, and then fills them. Each picker has a vector of targets kept in step with
 * its entries, so an entry's index leads back to its target. Edits copy the stored action, change
 * one field and call the handler; the stored action changes only with the next setAction.
 */
#include "Features/Inspector/ActionCueEditor.h"

#include "Features/Inspector/FormLabelColumn.h"
#include "Foundation/Tr.h"
#include "Model/CueTitles.h"
#include "UI/DurationField.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>

#include <cmath>

namespace vorlane {

namespace {

constexpr int actionFieldWidth = 64;
constexpr double actionTimeStep = 0.5;

// First item with an id wins, as in the project's own lookups.
template <class Item>
QHash<QUuid, const Item*> actionIdTable(const std::vector<Item>& items)
{
    // Walks backwards because insert replaces an earlier value: for items A, B, A2 where A2 shares
    // A's id, A goes in last and stays. The pointers lead into the given vector, so the table is
    // good only while that vector is unchanged.
    QHash<QUuid, const Item*> table;
    table.reserve(qsizetype(items.size()));
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        table.insert(item->id, &*item);
    }
    return table;
}

// Fills the picker with the titles unless it holds them already, so that an
// open popup is not rebuilt under the operator's pointer. Disabled titles are
// section headings.
void fillActionPicker(QComboBox* picker, const std::vector<QString>& titles, const std::vector<bool>& isHeading)
{
    bool same = picker->count() == int(titles.size());
    for (int i = 0; same && i < picker->count(); ++i) {
        same = picker->itemText(i) == titles[std::size_t(i)];
    }
    if (same) {
        return;
    }
    // Clearing and refilling moves the current index, which would otherwise be signalled. The
    // caller has to choose the entry again afterwards, as a refilled picker no longer stands where
    // it did.
    const QSignalBlocker blocker(picker);
    picker->clear();
    // A combo box has a standard item model unless it was given another one; with another, the
    // cast is null and headings stay ordinary entries.
    auto* model = qobject_cast<QStandardItemModel*>(picker->model());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        picker->addItem(titles[i]);
        if (isHeading[i] && model) {
            QStandardItem* item = model->item(int(i));
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    }
}

void chooseActionEntry(QComboBox* picker, int index)
{
    // An index of -1 leaves the picker without a current entry, which is how a stored target
    // missing from the list is shown.
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(index);
}

} // namespace

std::vector<ActionTargetCue> actionTargetCues(const Project& project, const QUuid& editedCueID)
{
    // Built once for the whole list, so that each label finds its cue and medium by hash instead
    // of searching the project again. The lookup's functions hold these tables and the project by
    // reference and therefore must not outlive this call.
    const QHash<QUuid, const Cue*> cues = actionIdTable(project.cues);
    const QHash<QUuid, const Medium*> media = actionIdTable(project.media);
    TitleLookup lookup;
    lookup.cue = [&cues](const QUuid& id) { return cues.value(id); };
    lookup.medium = [&media](const QUuid& id) { return media.value(id); };
    lookup.output = [&project](const QUuid& id) { return project.output(id); };
    std::vector<ActionTargetCue> targets;
    for (const Cue& cue : project.cues) {
        if (cue.id == editedCueID || cue.action || !cue.mediumID) {
            continue;
        }
        targets.push_back(ActionTargetCue{cue.id, cueLabel(lookup, cue.id)});
    }
    return targets;
}

QString levelPercentText(double level)
{
    return QStringLiteral("%1 %").arg(std::llround(level * 100.0));
}

ActionLevelRow::ActionLevelRow(const QString& title, double defaultLevel, QWidget* parent)
    : QWidget(parent), m_default(defaultLevel), m_toggle(new QCheckBox), m_slider(new QSlider(Qt::Horizontal)),
      m_percent(new QLabel)
{
    m_toggle->setAccessibleName(title);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_percent->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    m_percent->setMinimumWidth(44);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    // Starts the row switched off, with slider and percentage hidden, before any connection exists
    // that could report it as an edit.
    setLevel(std::nullopt);

    // Uses clicked, which setChecked does not emit, so only the operator's click counts. The
    // slider appears only once setLevel is called with the new level; the click itself just
    // reports it.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool isOn) {
        Q_EMIT levelEdited(isOn ? std::optional(m_default) : std::nullopt);
    });
    // Position 37 is reported as 0.37. This signal also fires when code moves the slider, which is
    // why setLevel blocks it.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { Q_EMIT levelEdited(value / 100.0); });
}

void ActionLevelRow::setLevel(std::optional<double> level)
{
    // Both blockers last to the end of the method. Without the slider's, showing 0.333 would move
    // it to 33 and send 0.33 back as an edit nobody made.
    const QSignalBlocker toggleBlocker(m_toggle);
    const QSignalBlocker sliderBlocker(m_slider);
    m_toggle->setChecked(level.has_value());
    m_slider->setVisible(level.has_value());
    m_percent->setVisible(level.has_value());
    if (level) {
        // While the operator drags, the slider keeps its own position.
        if (!m_slider->isSliderDown()) {
            m_slider->setValue(int(std::llround(*level * 100.0)));
        }
        // Written even during a drag, when the slider is left alone, so the text follows the level
        // that was handed in.
        m_percent->setText(levelPercentText(*level));
    }
}

// Holds a default fade but no rows yet: they are built by the first setAction, and until then the
// field accessors return null.
ActionCueEditor::ActionCueEditor(ChangeHandler onChange, QWidget* parent)
    : QWidget(parent), m_onChange(std::move(onChange)), m_action{FadeAction{}}, m_form(new QFormLayout(this))
{
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QStringList ActionCueEditor::rowLabels()
{
    // The label "Danach Ziel stoppen" is missing here because that check box spans both columns
    // and takes no part in the label column.
    return {vtr("Ziel"), vtr("Lautstärke"), vtr("Deckkraft"), vtr("Dauer"), vtr("Ausblenden")};
}

void ActionCueEditor::setLabelWidth(int width)
{
    // Kept as well as applied, because rows built later need the same width; both build methods
    // call alignLabels for that.
    m_labelWidth = width;
    alignLabels();
}

void ActionCueEditor::alignLabels()
{
    setLabelColumn(*m_form, m_labelWidth);
}

void ActionCueEditor::clearRows()
{
    // Removing a row also deletes its label and field, so each pointer to them has to be cleared
    // here. setAction reads a null picker as the sign that its case still has to be built.
    while (m_form->rowCount() > 0) {
        m_form->removeRow(0);
    }
    m_fadeTarget = nullptr;
    m_volume = nullptr;
    m_opacity = nullptr;
    m_fadeDuration = nullptr;
    m_stopsTarget = nullptr;
    m_stopTarget = nullptr;
    m_stopFadeOut = nullptr;
    m_fadeTargets.clear();
    m_stopTargets.clear();
}

void ActionCueEditor::buildFadeEditor()
{
    // Must come first: it removes the rows of the other case and clears the pointers that are set
    // next. The new widgets get their parent when addRow puts them into the form.
    clearRows();
    m_fadeTarget = new QComboBox;
    // The default is what switching the row on writes: 0.3 here shows as 30 %, and 0.0 for the
    // opacity below means black.
    m_volume = new ActionLevelRow(vtr("Lautstärke"), 0.3);
    m_volume->setToolTip(vtr("Ziel-Lautstärke des Cues; aus = unverändert"));
    m_opacity = new ActionLevelRow(vtr("Deckkraft"), 0.0);
    m_opacity->setToolTip(vtr("Ziel-Deckkraft des Bildes (0 % = schwarz); aus = unverändert"));
    m_fadeDuration = new DurationField(
        FadeAction::durationRange.lower, FadeAction::durationRange.upper, actionTimeStep, actionFieldWidth);
    m_stopsTarget = new QCheckBox(vtr("Danach Ziel stoppen"));
    m_form->addRow(vtr("Ziel"), m_fadeTarget);
    m_form->addRow(vtr("Lautstärke"), m_volume);
    m_form->addRow(vtr("Deckkraft"), m_opacity);
    m_form->addRow(vtr("Dauer"), m_fadeDuration);
    m_form->addRow(m_stopsTarget);
    alignLabels();

    // Uses activated, which is emitted for the operator's choice and not when setAction selects an
    // entry. Entry 0 holds an empty target, so choosing it clears the fade's target.
    connect(m_fadeTarget, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < m_fadeTargets.size()) {
            const std::optional<QUuid> target = m_fadeTargets[std::size_t(index)];
            changeFade([&target](FadeAction& fade) { fade.targetCueID = target; });
        }
    });
    connect(m_volume, &ActionLevelRow::levelEdited, this,
        [this](std::optional<double> level) { changeFade([level](FadeAction& fade) { fade.volume = level; }); });
    connect(m_opacity, &ActionLevelRow::levelEdited, this,
        [this](std::optional<double> level) { changeFade([level](FadeAction& fade) { fade.opacity = level; }); });
    connect(m_fadeDuration, &DurationField::secondsEdited, this,
        [this](double seconds) { changeFade([seconds](FadeAction& fade) { fade.duration = seconds; }); });
    connect(m_stopsTarget, &QCheckBox::clicked, this,
        [this](bool isOn) { changeFade([isOn](FadeAction& fade) { fade.stopsTarget = isOn; }); });
}

void ActionCueEditor::buildStopEditor()
{
    clearRows();
    m_stopTarget = new QComboBox;
    m_stopFadeOut = new DurationField(0.0, 60.0, actionTimeStep, actionFieldWidth);
    m_stopFadeOut->setToolTip(vtr("Bild blendet in dieser Zeit auf Schwarz, Ton blendet aus"));
    m_form->addRow(vtr("Ziel"), m_stopTarget);
    m_form->addRow(vtr("Ausblenden"), m_stopFadeOut);
    alignLabels();

    connect(m_stopTarget, &QComboBox::activated, this, [this](int index) {
        // The last test stops at headings, whose outer optional is empty; reading through it below
        // would be undefined.
        if (index < 0 || std::size_t(index) >= m_stopTargets.size() || !m_stopTargets[std::size_t(index)]) {
            return;
        }
        // Removes the outer optional only. What remains may still be empty, and that is the entry
        // "Kein Ziel", which clears the stop's target.
        const std::optional<StopAction::Target> target = *m_stopTargets[std::size_t(index)];
        changeStop([&target](StopAction& stop) { stop.target = target; });
    });
    connect(m_stopFadeOut, &DurationField::secondsEdited, this,
        [this](double seconds) { changeStop([seconds](StopAction& stop) { stop.fadeOut = seconds; }); });
}

void ActionCueEditor::setAction(const CueAction& action, const Cue& cue, const Project& project)
{
    const std::vector<ActionTargetCue> targets = actionTargetCues(project, cue.id);
    // Stored before the rows are filled, so that the next edit starts from the action being shown.
    m_action = action;
    if (const FadeAction* fade = action.fade()) {
        // Rows are built only when this case has none, so a repeated call with another fade keeps
        // the same widgets, and with them focus and a running drag.
        if (!m_fadeTarget) {
            buildFadeEditor();
        }
        showFade(*fade, targets);
    } else if (const StopAction* stop = action.stop()) {
        if (!m_stopTarget) {
            buildStopEditor();
        }
        showStop(*stop, targets, project);
    }
}

void ActionCueEditor::showFade(const FadeAction& fade, const std::vector<ActionTargetCue>& targets)
{
    // Titles and targets must grow together, one of each per entry. With cues A and B the entries
    // are 0 for no target, 1 for A and 2 for B.
    std::vector<QString> titles{vtr("Kein Ziel")};
    m_fadeTargets = {std::nullopt};
    for (const ActionTargetCue& target : targets) {
        titles.push_back(target.label);
        m_fadeTargets.push_back(target.id);
    }
    fillActionPicker(m_fadeTarget, titles, std::vector<bool>(titles.size(), false));
    // Two empty optionals compare equal, so a fade without a target finds entry 0. A target no
    // longer in the list finds nothing and leaves -1.
    int chosen = -1;
    for (std::size_t i = 0; i < m_fadeTargets.size(); ++i) {
        if (m_fadeTargets[i] == fade.targetCueID) {
            chosen = int(i);
            break;
        }
    }
    chooseActionEntry(m_fadeTarget, chosen);
    m_volume->setLevel(fade.volume.value());
    m_opacity->setLevel(fade.opacity.value());
    m_fadeDuration->setSeconds(fade.duration);
    const QSignalBlocker blocker(m_stopsTarget);
    m_stopsTarget->setChecked(fade.stopsTarget);
}

void ActionCueEditor::showStop(
    const StopAction& stop, const std::vector<ActionTargetCue>& targets, const Project& project)
{
    std::vector<QString> titles{vtr("Kein Ziel")};
    std::vector<bool> isHeading{false};
    // The outer optional tells whether an entry can be chosen, the inner one whether it names a
    // target. With one output and one cue the entries are 0 no target, 1 heading, 2 output, 3
    // heading, 4 cue.
    m_stopTargets = {std::optional<StopAction::Target>()};
    // Adds to all three lists at once; leaving one out would shift the targets of the entries that
    // follow.
    const auto addHeading = [&](const QString& title) {
        titles.push_back(title);
        isHeading.push_back(true);
        m_stopTargets.push_back(std::nullopt);
    };
    addHeading(vtr("Ausgang"));
    for (const OutputDefinition& output : project.outputs) {
        titles.push_back(output.name);
        isHeading.push_back(false);
        m_stopTargets.push_back(std::optional<StopAction::Target>(StopAction::Output{output.id}));
    }
    addHeading(vtr("Cue"));
    for (const ActionTargetCue& target : targets) {
        titles.push_back(target.label);
        isHeading.push_back(false);
        m_stopTargets.push_back(std::optional<StopAction::Target>(StopAction::Cue{target.id}));
    }
    fillActionPicker(m_stopTarget, titles, isHeading);
    int chosen = -1;
    for (std::size_t i = 0; i < m_stopTargets.size(); ++i) {
        // The first test skips headings. A stop without a target matches entry 0, whose inner
        // optional is empty too.
        if (m_stopTargets[i] && *m_stopTargets[i] == stop.target) {
            chosen = int(i);
            break;
        }
    }
    chooseActionEntry(m_stopTarget, chosen);
    m_stopFadeOut->setSeconds(stop.fadeOut);
}

void ActionCueEditor::changeFade(const std::function<void(FadeAction&)>& change)
{
    // Null when the stored action is a stop; the change is then dropped, as it is when no handler
    // was given.
    const FadeAction* shown = m_action.fade();
    if (!shown || !m_onChange) {
        return;
    }
    // A copy, because the pointer leads into m_action, which the handler may replace by calling
    // setAction. The other fields go back as they were.
    FadeAction fade = *shown;
    change(fade);
    m_onChange(CueAction{fade});
}

void ActionCueEditor::changeStop(const std::function<void(StopAction&)>& change)
{
    // The counterpart of changeFade: null while a fade is stored, and again the handler gets a
    // copy.
    const StopAction* shown = m_action.stop();
    if (!shown || !m_onChange) {
        return;
    }
    StopAction stop = *shown;
    change(stop);
    m_onChange(CueAction{stop});
}

} // namespace vorlane
