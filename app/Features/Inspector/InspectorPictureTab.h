#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Features/Inspector/InspectorContext.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;

namespace vorlane {

class CueOutputPicker;
class DurationField;

// The picture tab of the inspector: the output, the content scaling and, for
// a cue inside a loop group, the group's crossfade. The output and scaling go
// out as edits through the context; the crossfade belongs to the group and is
// written through the group's binding, however many cues are selected.
class InspectorPictureTab final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorPictureTab(QWidget* parent = nullptr);

    // group: the loop group of the primary cue; none outside groups.
    void setContext(const InspectorContext& context, std::optional<Binding<CueGroup>> group);

    CueOutputPicker* outputEditor() const { return m_output; }
    QComboBox* scalingPicker() const { return m_scaling; }
    DurationField* crossfadeField() const { return m_crossfade; }
    // Stands in the crossfade's place outside groups.
    QLabel* crossfadeNote() const { return m_crossfadeNote; }
    bool isRowShown(QWidget* field) const;

private:
    void sendEdit(const CueEdit& edit) const;

    InspectorContext m_context;
    std::optional<Binding<CueGroup>> m_group;
    QFormLayout* m_form;
    CueOutputPicker* m_output;
    QComboBox* m_scaling;
    DurationField* m_crossfade;
    QLabel* m_crossfadeNote;
};

} // namespace vorlane
