#pragma once

#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace vorlane {

// The product's word mark at a font size in pixels, as the idle picture and
// logo layers show it; its implicit size is the mark's own.
//
// Main thread only.
class WordmarkView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
public:
    explicit WordmarkView(QQuickItem* parent = nullptr);

    double fontSize() const { return m_fontSize; }
    void setFontSize(double fontSize);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void fontSizeChanged();

private:
    double m_fontSize = 0;
};

} // namespace vorlane
