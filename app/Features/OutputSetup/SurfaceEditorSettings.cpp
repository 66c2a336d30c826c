/*
 * Builds the number fields, the curve slider and the row for the selected segment, and fills them
 * from the editor. The widgets hold no settings of their own: their callbacks read from
 * SurfaceEditorView and write back to it, and the editor's refresh calls refresh here, which shows
 * what was stored. The row of edge fields is tied to one segment id and is rebuilt when another
 * segment is selected. While values are being shown, m_isShowing keeps the slider from writing
 * them back.
 */
#include "Features/OutputSetup/SurfaceEditorSettings.h"

#include "Features/OutputSetup/SurfaceEditorView.h"
#include "Features/OutputSetup/SurfaceNumberField.h"
#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vorlane {
namespace {

// Made without a parent: the caller has to add the label to a layout, whose widget then owns it.
// The same holds for the two helpers below.
QLabel* settingsHeading(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = Theme::font(Theme::TextStyle::Callout);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel* settingsNote(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

SurfaceNumberField* settingsPercentField(std::function<double()> read, std::function<void(double)> write)
{
    auto* field = new SurfaceNumberField(0, 1, std::move(read), std::move(write));
    field->setAccessibleName(QStringLiteral("%"));
    field->setFixedWidth(48);
    return field;
}

} // namespace

SurfaceEditorSettings::SurfaceEditorSettings(SurfaceEditorView& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_bezel = new QWidget;
    auto* bezel = new QVBoxLayout(m_bezel);
    bezel->setContentsMargins(0, 0, 0, 0);
    bezel->setSpacing(4);
    auto* bezelRow = new QHBoxLayout;
    bezelRow->setSpacing(8);
    // One builder serves both millimetre fields; the pointer to member says which value is meant.
    // It is captured by value because the callbacks run long after this constructor has returned.
    const auto millimeterField = [this](double BezelCompensation::*member) {
        auto* field = new SurfaceNumberField(
            0, 1, [this, member] { return m_editor.bezel().*member; },
            [this, member](double value) { m_editor.setBezelValue(member, value); });
        field->setAccessibleName(vtr("mm"));
        field->setFixedWidth(64);
        return field;
    };
    m_gap = millimeterField(&BezelCompensation::gapMillimeters);
    m_panelWidth = millimeterField(&BezelCompensation::panelWidthMillimeters);
    bezelRow->addWidget(settingsHeading(vtr("Rahmenausgleich")));
    bezelRow->addWidget(m_gap);
    bezelRow->addWidget(new QLabel(vtr("mm Fuge zwischen den Bildern,")));
    bezelRow->addWidget(m_panelWidth);
    bezelRow->addWidget(new QLabel(vtr("mm Bildbreite je Gerät")));
    bezelRow->addStretch(1);
    bezel->addLayout(bezelRow);
    bezel->addWidget(settingsNote(vtr("Fuge: vom Bildrand des einen bis zum Bildrand des nächsten Geräts messen (beide "
                                      "Rahmen). 0 mm schaltet den Ausgleich aus.")));
    stack->addWidget(m_bezel);

    m_blend = new QWidget;
    auto* blend = new QVBoxLayout(m_blend);
    blend->setContentsMargins(0, 0, 0, 0);
    blend->setSpacing(8);
    auto* blendRow = new QHBoxLayout;
    blendRow->setSpacing(8);
    blendRow->addWidget(settingsHeading(vtr("Überblendung")));
    blendRow->addWidget(new QLabel(vtr("alle Nähte")));
    m_allSeams = settingsPercentField([this] { return m_editor.allOverlapsPercent(); },
        [this](double percent) { m_editor.setAllOverlapsPercent(percent); });
    blendRow->addWidget(m_allSeams);
    blendRow->addWidget(new QLabel(QStringLiteral("%")));
    blendRow->addSpacing(12);
    blendRow->addWidget(new QLabel(vtr("Kurve")));
    m_curve = new QSlider(Qt::Horizontal);
    // Slider positions are whole numbers, so the curve is multiplied by 100: a curve of 1.5 stands
    // at position 150.
    m_curve->setRange(int(SoftEdge::curveRange.lower * curveSteps), int(SoftEdge::curveRange.upper * curveSteps));
    m_curve->setFixedWidth(110);
    m_curve->setAccessibleName(vtr("Kurve"));
    connect(m_curve, &QSlider::valueChanged, this, [this](int value) {
        // setValue in refresh emits this signal too. Without the guard, showing a stored 1.234 at
        // position 123 would write 1.23 into the project.
        if (!m_isShowing) {
            m_editor.setSoftEdgeValue(&SoftEdge::curve, double(value) / curveSteps);
        }
    });
    blendRow->addWidget(m_curve);
    m_curveText = new QLabel;
    m_curveText->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    blendRow->addWidget(m_curveText);
    blendRow->addSpacing(12);
    blendRow->addWidget(new QLabel(vtr("Gamma")));
    m_gamma = new SurfaceNumberField(
        1, 2, [this] { return m_editor.softEdge().gamma; },
        [this](double gamma) { m_editor.setSoftEdgeValue(&SoftEdge::gamma, gamma); });
    m_gamma->setAccessibleName(vtr("Gamma"));
    m_gamma->setFixedWidth(52);
    blendRow->addWidget(m_gamma);
    blendRow->addStretch(1);
    blend->addLayout(blendRow);
    m_segmentRow = new QWidget;
    // The layout installs itself on the widget. rebuildSegmentRow casts it back to QHBoxLayout, so
    // the type here and there must stay the same.
    new QHBoxLayout(m_segmentRow);
    m_segmentRow->layout()->setContentsMargins(0, 0, 0, 0);
    blend->addWidget(m_segmentRow);
    blend->addWidget(settingsNote(
        vtr("Überlappung in % der Bildbreite bzw. -höhe eines Beamers (Kanten ohne Nachbar bleiben hart). Kurve 1 = "
            "linear, größer = weicher. Gamma 1 = ohne Ausgleich, Beamer meist 2,2. Abgleich: Testbild an, hellen "
            "Streifen an der Naht mit Gamma wegnehmen, danach Ecken je Beamer.")));
    stack->addWidget(m_blend);
    // Stays hidden until refresh finds a selected segment in the surface.
    m_segmentRow->hide();
}

// Empties the row and fills it for the given segment, or leaves it empty without one. The fields
// capture the id by value, so they stay bound to that segment even when its position in the
// surface changes. Their values are filled in by refresh afterwards.
void SurfaceEditorSettings::rebuildSegmentRow(const std::optional<QUuid>& segmentID)
{
    m_segmentRowID = segmentID;
    auto* row = static_cast<QHBoxLayout*>(m_segmentRow->layout());
    // takeAt returns null once the row is empty, which ends the loop. It hands over the layout
    // item, which has to be deleted here, while spacings and the stretch have no widget to remove.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A field may be rebuilt while it reports its own commit.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets are about to be deleted, so the pointers are cleared before anything can
    // read them; without a segment they stay null.
    m_segmentTitle = nullptr;
    m_edges.fill(nullptr);
    if (!segmentID) {
        return;
    }
    const QUuid id = *segmentID;
    row->setSpacing(8);
    m_segmentTitle = new QLabel;
    row->addWidget(m_segmentTitle);
    for (SegmentEdge edge : segmentEdges) {
        row->addWidget(new QLabel(title(edge)));
        SurfaceNumberField* field = settingsPercentField([this, id, edge] { return m_editor.overlapPercent(id, edge); },
            [this, id, edge](double percent) { m_editor.setOverlapPercent(id, edge, percent); });
        field->setAccessibleName(title(edge));
        // The edge's numeric value is its index into the four fields, the same index edgeField
        // uses.
        m_edges.at(size_t(edge)) = field;
        row->addWidget(field);
    }
    row->addWidget(new QLabel(QStringLiteral("%")));
    row->addStretch(1);
}

void SurfaceEditorSettings::refresh()
{
    const OutputSurface surface = m_editor.surface();
    m_bezel->setVisible(surface.kind == SurfaceKind::videoWall);
    m_blend->setVisible(surface.kind == SurfaceKind::projectorBlend);
    m_isShowing = true;
    m_gap->showStored();
    m_panelWidth->showStored();
    m_allSeams->showStored();
    m_gamma->showStored();
    const double curve = m_editor.softEdge().curve;
    // A slider held by the operator is left alone, or the refresh after each of its own writes
    // could pull it from under the hand.
    if (!m_curve->isSliderDown()) {
        // A value that is not finite becomes 0. Clamping happens on doubles, before the
        // conversion, since turning an out-of-range double into an int is undefined.
        const double steps = std::isfinite(curve) ? std::round(curve * curveSteps) : 0.0;
        m_curve->setValue(int(std::clamp(steps, double(m_curve->minimum()), double(m_curve->maximum()))));
    }
    // Shows the stored curve, not the slider's position: 1.46 reads 1.5, with the decimal sign of
    // the widget's locale.
    m_curveText->setText(locale().toString(std::isfinite(curve) ? curve : 0.0, 'f', 1));
    m_isShowing = false;

    // The editor may still name a segment that has been removed. An id that is not found in the
    // surface counts as no selection, and the number is the position counted from 1.
    std::optional<QUuid> selected;
    int number = 0;
    if (const std::optional<QUuid>& id = m_editor.selectedSegment()) {
        for (size_t i = 0; i < surface.segments.size(); ++i) {
            if (surface.segments[i].id == *id) {
                selected = id;
                number = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    // Rebuilt for a different segment and otherwise kept: a rebuild on each refresh would destroy
    // the field the operator is typing in.
    if (selected != m_segmentRowID) {
        rebuildSegmentRow(selected);
    }
    m_segmentRow->setVisible(selected.has_value());
    if (!selected) {
        return;
    }
    m_segmentTitle->setText(vtr("Segment %1:").arg(number));
    for (SegmentEdge edge : segmentEdges) {
        SurfaceNumberField* field = edgeField(edge);
        // An edge without a neighbour has no seam to blend; its field stays visible but takes no
        // input.
        field->setEnabled(!surface.neighbors(*selected, edge).empty());
        field->showStored();
    }
}

void SurfaceEditorSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The decimal sign depends on the locale, so the numbers are written out again.
    if (event->type() == QEvent::LocaleChange) {
        refresh();
    }
}

} // namespace vorlane
