#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Model/Layer.h"
#include "Model/Medium.h"

#include <QPushButton>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <vector>

class QColorDialog;
class QFormLayout;
class QLabel;
class QPushButton;

namespace vorlane {
class RenderServices;

// A button showing a colour; clicking it opens the colour dialog, and the
// picked colour is reported. With opacity the dialog offers alpha.
class LayerColorButton final : public QPushButton {
    Q_OBJECT
public:
    LayerColorButton(const RGBAColor& color, bool withOpacity, QWidget* parent = nullptr);

    const RGBAColor& color() const { return m_color; }
    bool hasOpacity() const { return m_withOpacity; }
    // Takes the colour as if picked in the dialog.
    void choose(const QColor& color);
    QColorDialog* dialog() const;

Q_SIGNALS:
    void colorPicked(const RGBAColor& color);

private:
    void showColor();
    void openDialog();

    RGBAColor m_color;
    bool m_withOpacity;
};

// The form that edits the one selected layer of the layer editor: the style of
// its content, its animation and its width and horizontal centring. It keeps
// nothing of its own: every control writes the whole layer through the binding
// at once, and what it shows is read from the binding. Rows that depend on a
// value (the box colour, the clock's rows, the fade-out time) come and go with it.
class LayerInspector final : public QScrollArea {
    Q_OBJECT
public:
    // services: the output's, whose QR encoder tells whether a text fits a
    // code and whose clock and calendar show a clock's target time. Must
    // outlive the inspector.
    LayerInspector(
        Binding<Layer> layer, std::vector<Medium> imageMedia, const RenderServices& services, QWidget* parent = nullptr);

    // The labels of the rows shown, in order (section titles included).
    QStringList rowLabels() const;
    // The control of the row with the label; none while it is not shown.
    QWidget* field(const QString& label) const;
    // The QR status line while one is due (empty otherwise).
    QString qrStatus() const;
    // The installed font families, read once for the life of the process.
    static const QStringList& fontFamilies();

private:
    void rebuild();
    // A fingerprint of what decides the rows; the form is built anew only when it changes.
    QString shape(const Layer& layer) const;
    void write(const std::function<void(Layer&)>& change);
    void updateQRStatus();

    void addSection(const QString& title);
    void addRow(const QString& label, QWidget* field);
    void buildText(const TextStyle& style, const QString& textTitle, bool inClock);
    void buildClock(const ClockStyle& style);
    void buildQRCode(const QRCodeStyle& style);
    void buildImage(const QUuid& mediumID);
    void buildAnimation(const LayerAnimation& animation, bool isText);
    void buildPlace(const Layer& layer);

    Binding<Layer> m_layer;
    std::vector<Medium> m_imageMedia;
    const RenderServices& m_services;
    QString m_shape;
    QWidget* m_content = nullptr;
    QFormLayout* m_form = nullptr;
    QLabel* m_qrStatus = nullptr;
};

} // namespace vorlane
