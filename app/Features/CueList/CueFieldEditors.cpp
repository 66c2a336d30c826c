/*
 * Decides what the editable cells of a cue show and wraps those decisions in small editor widgets.
 * The free functions turn a row model into plain cell values; each widget's setModel applies such
 * a cell to its child controls. Edits run the other way: a control's signal becomes one CueEdit
 * for the handler, and the display changes again only when the owner calls setModel. Constructors
 * end with setModel, so first display and later updates take the same path.
 */
#include "Features/CueList/CueFieldEditors.h"

#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/DurationField.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace vorlane {

namespace {

// Seconds: a still lasts from 0.1 up to one hour, played media from 0 up to 24 hours. The upper
// bounds must stay different, because cueDurationEditorWidth tells the two ranges apart by them.
constexpr ClosedRange<double> stillRange{0.1, 3600.0};
constexpr ClosedRange<double> playedRange{0.0, 86400.0};

QHBoxLayout* bareRow(QWidget* parent)
{
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QLabel* secondaryText(const QString& text, bool isMonospaced, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this, QLabel could take text that looks like markup for rich text.
    label->setTextFormat(Qt::PlainText);
    if (isMonospaced) {
        label->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

} // namespace

// Measured once: the interface's font does not change while the program runs.
int cueWaitFieldWidth()
{
    static const int width =
        DurationField::widthFor(Cue::waitRange.lower, Cue::waitRange.upper, cueDurationFieldWidth);
    return width;
}

int cueDurationEditorWidth(const DurationCell& cell)
{
    // Both widths are measured on the first call and kept, so asking for each painted row costs
    // only the comparison below. An upper bound of 86400 gives the played width and 3600 the still
    // width; a cell that is not editable has an upper bound of 0 and also gets the still width.
    static const int still = DurationField::widthFor(stillRange.lower, stillRange.upper, cueDurationFieldWidth);
    static const int played = DurationField::widthFor(playedRange.lower, playedRange.upper, cueDurationFieldWidth);
    return cell.upper > stillRange.upper ? played : still;
}

int cueDurationFieldWidestWidth()
{
    // Only the upper bound of this made-up cell matters; it selects the played width.
    return cueDurationEditorWidth(DurationCell{DurationCell::Kind::editable, {}, {}, 0.0, playedRange.lower,
        playedRange.upper});
}

OutputCell outputCell(const CueRowModel& model)
{
    OutputCell cell;
    if (model.isAudio()) {
        cell.isAudio = true;
        cell.text = QStringLiteral("–");
        return cell;
    }
    // An ID that matches none of the model's outputs leaves both `chosen` and `text` empty, the
    // same result as a cue without an output.
    if (model.cue.outputID) {
        for (std::size_t i = 0; i < model.outputs.size(); ++i) {
            if (model.outputs[i].id == *model.cue.outputID) {
                cell.chosen = int(i);
                cell.text = model.outputs[i].name;
                break;
            }
        }
    }
    return cell;
}

DurationCell durationCell(const CueRowModel& model)
{
    DurationCell cell;
    // An unknown length is settled first, so the code below may read the duration. The help text
    // is filled only when a failure is recorded; a length that is merely not known yet shows the
    // dash without a reason.
    if (!model.duration) {
        cell.text = QStringLiteral("–");
        if (model.lengthFailure) {
            cell.help = describe(*model.lengthFailure);
        }
        return cell;
    }
    cell.seconds = *model.duration;
    cell.text = TimeFormatStyle().format(*model.duration);
    // The test for a missing medium must stay ahead of the range choice, which dereferences
    // `model.medium`. Read-only cells leave with their range still at 0 to 0.
    if (!model.cue.mediumID || model.isMissing() || !model.medium) {
        cell.kind = DurationCell::Kind::readOnly;
        return cell;
    }
    cell.kind = DurationCell::Kind::editable;
    const ClosedRange<double> range = Medium::isStill(model.medium->kind) ? stillRange : playedRange;
    cell.lower = range.lower;
    cell.upper = range.upper;
    return cell;
}

PostWaitCell postWaitCell(const CueRowModel& model)
{
    if (model.postWaitApplies) {
        return PostWaitCell{true, vtr("Der nächste Cue startet so viele Sekunden nach diesem")};
    }
    return PostWaitCell{false, vtr("Wirkt nur bei „Mit nächstem starten“ außerhalb von Gruppen")};
}

FollowCell followCell(const CueRowModel& model)
{
    // Inside a group the cell shows followOnEnd whatever the cue itself stores; the stored action
    // is not changed and shows again once the group no longer sets it.
    if (model.followIsSetByGroup) {
        return FollowCell{FollowAction::followOnEnd, false,
            vtr("In einer Gruppe geht es immer weiter nach Ende; der letzte Cue bestimmt, was nach der Gruppe "
                "passiert.")};
    }
    return FollowCell{model.cue.followAction, true, vtr("Was nach dem Cue passiert")};
}

QString followTitle(FollowAction action)
{
    switch (action) {
    case FollowAction::hold:
        return vtr("Halten");
    case FollowAction::followOnEnd:
        return vtr("Weiter nach Ende");
    case FollowAction::continueWithNext:
        return vtr("Mit nächstem starten");
    }
    // Reached only by a value outside the three enumerators. Leaving out a default case lets
    // compilers warn when a new action has no title.
    return {};
}

CueOutputPicker::CueOutputPicker(const CueRowModel& model, CueEditHandler onEdit, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)), m_none(secondaryText(QStringLiteral("–"), false, this)),
      m_picker(new QComboBox(this))
{
    auto* row = bareRow(this);
    row->addWidget(m_none);
    m_picker->setAccessibleName(vtr("Ausgang"));
    row->addWidget(m_picker);
    // activated comes only from the user, also when the current entry is picked again, so an equal
    // value is still sent. setCurrentIndex in setModel does not trigger it, so showing a model
    // never produces an edit.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_onEdit) {
            m_onEdit(CueEdit{CueEdit::Output{m_picker->itemData(index).toUuid()}});
        }
    });
    setModel(model);
}

void CueOutputPicker::setModel(const CueRowModel& model)
{
    const OutputCell cell = outputCell(model);
    m_isAudio = cell.isAudio;
    m_none->setVisible(m_isAudio);
    m_picker->setVisible(!m_isAudio);
    const QSignalBlocker blocker(m_picker);
    // IDs and names are compared in order, so a renamed, added, removed or moved output causes a
    // refill. With two outputs and only the second renamed, the loop stops after i = 1 with
    // `isSame` false.
    bool isSame = m_picker->count() == int(model.outputs.size());
    for (int i = 0; isSame && i < m_picker->count(); ++i) {
        const OutputDefinition& output = model.outputs[std::size_t(i)];
        isSame = m_picker->itemData(i).toUuid() == output.id && m_picker->itemText(i) == output.name;
    }
    // Only a changed list is filled again: that would close it while open.
    if (!isSame) {
        m_picker->clear();
        for (const OutputDefinition& output : model.outputs) {
            m_picker->addItem(output.name, output.id);
        }
    }
    // An index of -1 leaves the picker without a selection, for a cue with no output or with one
    // that is gone.
    m_picker->setCurrentIndex(cell.chosen.value_or(-1));
}

CueDurationField::CueDurationField(
    const CueRowModel& model, CueEditHandler onEdit, std::optional<double> step, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)),
      m_field(new DurationField(playedRange.lower, playedRange.upper, step, cueDurationFieldWidth, this)),
      m_label(secondaryText(QString(), true, this))
{
    auto* row = bareRow(this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_label);
    row->addWidget(m_field, 0, Qt::AlignRight);
    connect(m_field, &DurationField::secondsEdited, this, [this](double seconds) {
        if (m_onEdit) {
            m_onEdit(CueEdit{CueEdit::Duration{seconds}});
        }
    });
    setModel(model);
}

void CueDurationField::setModel(const CueRowModel& model)
{
    const DurationCell cell = durationCell(model);
    m_isEditable = cell.kind == DurationCell::Kind::editable;
    m_label->setVisible(!m_isEditable);
    m_field->setVisible(m_isEditable);
    // Text cells return before the field is touched, since their 0 to 0 range is no range to edit
    // in. The field keeps its earlier range and value while hidden.
    if (!m_isEditable) {
        m_label->setText(cell.text);
        m_label->setToolTip(cell.help);
        return;
    }
    // The range goes first so that the new value meets its own limits: when a still is replaced by
    // a medium of 5000 seconds, the old bound of 3600 is gone before the value arrives.
    m_field->setRange(cell.lower, cell.upper);
    m_field->setSeconds(cell.seconds);
}

CuePostWaitField::CuePostWaitField(
    const CueRowModel& model, CueEditHandler onEdit, std::optional<double> step, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)),
      m_field(new DurationField(Cue::waitRange.lower, Cue::waitRange.upper, step, cueDurationFieldWidth, this))
{
    auto* row = bareRow(this);
    row->addWidget(m_field, 0, Qt::AlignRight);
    connect(m_field, &DurationField::secondsEdited, this, [this](double seconds) {
        if (m_onEdit) {
            m_onEdit(CueEdit{CueEdit::PostWait{seconds}});
        }
    });
    setModel(model);
}

void CuePostWaitField::setModel(const CueRowModel& model)
{
    const PostWaitCell cell = postWaitCell(model);
    // The stored wait is shown even where it has no effect; the field is then only disabled.
    m_field->setSeconds(model.cue.postWait);
    m_field->setEnabled(cell.isEnabled);
    // A disabled field shows no tooltip of its own; the cell explains why.
    setToolTip(cell.help);
}

CueFollowPicker::CueFollowPicker(const CueRowModel& model, CueEditHandler onEdit, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)), m_picker(new QComboBox(this))
{
    auto* row = bareRow(this);
    m_picker->setAccessibleName(vtr("Danach"));
    // setModel uses the action's integer value as the entry index, so this order must match the
    // numeric order of the enumerators. The handler reads the action from the item data instead.
    for (FollowAction action : {FollowAction::hold, FollowAction::followOnEnd, FollowAction::continueWithNext}) {
        m_picker->addItem(followTitle(action), int(action));
    }
    row->addWidget(m_picker);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_onEdit) {
            m_onEdit(CueEdit{CueEdit::FollowAction{FollowAction(m_picker->itemData(index).toInt())}});
        }
    });
    setModel(model);
}

void CueFollowPicker::setModel(const CueRowModel& model)
{
    const FollowCell cell = followCell(model);
    const QSignalBlocker blocker(m_picker);
    m_picker->setCurrentIndex(int(cell.chosen));
    m_picker->setEnabled(cell.isEnabled);
    setToolTip(cell.help);
}

} // namespace vorlane
