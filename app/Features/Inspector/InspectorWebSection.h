#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Model/WebPage.h"

#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace vorlane {

// The settings of one web medium in the inspector: its start page or live
// address, zoom, scroll position, custom CSS, fallback image and sound. The
// section edits the medium, not a cue: every write replaces the whole page
// settings through the binding. Sliders, pickers and switches write at every
// change; the address is written on Return and the CSS with "Anwenden".
//
// The typed address and CSS are drafts. They are filled from the stored
// values when shown and replaced only when the stored address or CSS itself
// changes (an undo of it, say), never by other edits; a refused address keeps
// both the stored address and the typed text. Showing another medium starts
// both drafts anew.
class InspectorWebSection final : public QWidget {
    Q_OBJECT
public:
    struct ImageChoice {
        QUuid id;
        QString displayName;
        friend bool operator==(const ImageChoice&, const ImageChoice&) = default;
    };

    explicit InspectorWebSection(QWidget* parent = nullptr);

    // images: the project's image media in project order, offered as fallback;
    // htmlFiles: the sorted pages of a stored page (empty for a live one).
    void setPage(const QUuid& mediumID, Binding<WebPage> page, std::vector<ImageChoice> images,
        QStringList htmlFiles);

    const QUuid& mediumID() const { return m_mediumID; }
    QLabel* entryText() const { return m_entryText; }
    QComboBox* entryPicker() const { return m_entryPicker; }
    QLineEdit* addressField() const { return m_address; }
    QLabel* addressHint() const { return m_addressHint; }
    QSlider* zoomSlider() const { return m_zoom; }
    QLabel* zoomText() const { return m_zoomText; }
    QLineEdit* scrollXField() const { return m_scrollX; }
    QLineEdit* scrollYField() const { return m_scrollY; }
    QPlainTextEdit* cssEditor() const { return m_css; }
    QPushButton* applyButton() const { return m_apply; }
    QComboBox* fallbackPicker() const { return m_fallback; }
    QCheckBox* audioSwitch() const { return m_audio; }
    bool isRowShown(QWidget* field) const;

    // Stores the typed address when it is an http or https address.
    void applyAddress();
    // Stores the typed CSS.
    void applyCSS();

    // The zoom slider's integer positions: zoom in steps of 0.05.
    static constexpr int zoomSteps = 20; // per 1.0 of zoom

protected:
    void changeEvent(QEvent* event) override;

private:
    void write(const std::function<void(WebPage&)>& change);
    void showPage(const WebPage& page);
    void showScroll(QLineEdit* field, qint64 value, bool force);
    void commitScroll(QLineEdit* field);
    void updateAddressHint();
    void updateApply();

    QUuid m_mediumID;
    std::optional<Binding<WebPage>> m_page;
    std::vector<ImageChoice> m_images;
    QStringList m_htmlFiles;
    std::optional<QString> m_seenCSS;
    std::optional<QUrl> m_seenAddress;
    bool m_isLive = false;
    QFormLayout* m_form;
    QLabel* m_entryText;
    QComboBox* m_entryPicker;
    QLineEdit* m_address;
    QLabel* m_addressHint;
    QWidget* m_zoomRow;
    QSlider* m_zoom;
    QLabel* m_zoomText;
    QWidget* m_scrollRow;
    QLineEdit* m_scrollX;
    QLineEdit* m_scrollY;
    QWidget* m_cssBlock;
    QPlainTextEdit* m_css;
    QPushButton* m_apply;
    QComboBox* m_fallback;
    QCheckBox* m_audio;
};

} // namespace vorlane
