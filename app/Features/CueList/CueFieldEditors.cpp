#include "Features/CueList/CueFieldEditors.h"

#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/DurationField.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace vorlane {

namespace {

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

OutputCell outputCell(const CueRowModel& model)
{
    OutputCell cell;
    if (model.isAudio()) {
        cell.isAudio = true;
        cell.text = QStringLiteral("–");
        return cell;
    }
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
    if (!model.duration) {
        cell.text = QStringLiteral("–");
        if (model.lengthFailure) {
            cell.help = describe(*model.lengthFailure);
        }
        return cell;
    }
    cell.seconds = *model.duration;
    cell.text = TimeFormatStyle().format(*model.duration);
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
    return {};
}

CueOutputPicker::CueOutputPicker(const CueRowModel& model, CueEditHandler onEdit, QWidget* parent) : QWidget(parent)
{
    auto* row = bareRow(this);
    const OutputCell cell = outputCell(model);
    if (cell.isAudio) {
        row->addWidget(secondaryText(cell.text, false, this));
        return;
    }
    m_picker = new QComboBox(this);
    m_picker->setAccessibleName(vtr("Ausgang"));
    for (const OutputDefinition& output : model.outputs) {
        m_picker->addItem(output.name, output.id);
    }
    m_picker->setCurrentIndex(cell.chosen.value_or(-1));
    row->addWidget(m_picker);
    const std::optional<QUuid> current = model.cue.outputID;
    connect(m_picker, &QComboBox::activated, this, [onEdit = std::move(onEdit), current, this](int index) {
        const QUuid chosen = m_picker->itemData(index).toUuid();
        if (onEdit && current != chosen) {
            onEdit(CueEdit{CueEdit::Output{chosen}});
        }
    });
}

CueDurationField::CueDurationField(
    const CueRowModel& model, CueEditHandler onEdit, std::optional<double> step, QWidget* parent)
    : QWidget(parent)
{
    auto* row = bareRow(this);
    const DurationCell cell = durationCell(model);
    if (cell.kind != DurationCell::Kind::editable) {
        m_label = secondaryText(cell.text, true, this);
        m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_label->setToolTip(cell.help);
        row->addWidget(m_label);
        return;
    }
    m_field = new DurationField(cell.lower, cell.upper, step, cueDurationFieldWidth, this);
    m_field->setSeconds(cell.seconds);
    row->addWidget(m_field, 0, Qt::AlignRight);
    connect(m_field, &DurationField::secondsEdited, this, [onEdit = std::move(onEdit)](double seconds) {
        if (onEdit) {
            onEdit(CueEdit{CueEdit::Duration{seconds}});
        }
    });
}

CuePostWaitField::CuePostWaitField(
    const CueRowModel& model, CueEditHandler onEdit, std::optional<double> step, QWidget* parent)
    : QWidget(parent), m_field(new DurationField(Cue::waitRange.lower, Cue::waitRange.upper, step, cueDurationFieldWidth, this))
{
    auto* row = bareRow(this);
    const PostWaitCell cell = postWaitCell(model);
    m_field->setSeconds(model.cue.postWait);
    m_field->setEnabled(cell.isEnabled);
    // A disabled field shows no tooltip of its own; the cell explains why.
    setToolTip(cell.help);
    row->addWidget(m_field, 0, Qt::AlignRight);
    connect(m_field, &DurationField::secondsEdited, this, [onEdit = std::move(onEdit)](double seconds) {
        if (onEdit) {
            onEdit(CueEdit{CueEdit::PostWait{seconds}});
        }
    });
}

CueFollowPicker::CueFollowPicker(const CueRowModel& model, CueEditHandler onEdit, QWidget* parent)
    : QWidget(parent), m_picker(new QComboBox(this))
{
    auto* row = bareRow(this);
    const FollowCell cell = followCell(model);
    m_picker->setAccessibleName(vtr("Danach"));
    for (FollowAction action : {FollowAction::hold, FollowAction::followOnEnd, FollowAction::continueWithNext}) {
        m_picker->addItem(followTitle(action), int(action));
    }
    m_picker->setCurrentIndex(int(cell.chosen));
    m_picker->setEnabled(cell.isEnabled);
    setToolTip(cell.help);
    row->addWidget(m_picker);
    const FollowAction current = cell.chosen;
    connect(m_picker, &QComboBox::activated, this, [onEdit = std::move(onEdit), current](int index) {
        const auto chosen = FollowAction(index);
        if (onEdit && chosen != current) {
            onEdit(CueEdit{CueEdit::FollowAction{chosen}});
        }
    });
}

} // namespace vorlane
