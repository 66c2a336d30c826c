/*
 * Edits one web page through a binding: setPage supplies the binding and the choices, showPage
 * fills the widgets from the page, and write reads the page, changes one part and stores it again.
 * Pickers, zoom and sound write at once, the scroll fields when editing ends, the address on
 * Return and the CSS on its button. A write can lead back into setPage, so showPage must neither
 * write by itself nor disturb text being typed. It blocks the signals of widgets that would write,
 * and compares the stored address and CSS with those last seen.
 */
#include "Features/Inspector/InspectorWebSection.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace vorlane {

namespace {

constexpr int webZoomTextWidth = 52;
constexpr int webCSSMinimumHeight = 72;
constexpr int webScrollFieldWidth = 80;

void colorWebLabel(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* webCaption(const QString& text, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::TextStyle::Caption));
    colorWebLabel(label, color);
    return label;
}

// Rounds instead of truncating, because a product such as 1.15 * 100.0 can land just below 115 and
// would show as 114.
int webZoomPercent(double zoom)
{
    return int(std::lround(zoom * 100.0));
}

} // namespace

InspectorWebSection::InspectorWebSection(QWidget* parent)
    : QWidget(parent), m_form(new QFormLayout(this)), m_entryText(new QLabel), m_entryPicker(new QComboBox),
      m_address(new QLineEdit), m_addressHint(webCaption(vtr("Nur http- oder https-Adressen."), Theme::critical())),
      m_zoomRow(new QWidget), m_zoom(new QSlider(Qt::Horizontal)), m_zoomText(new QLabel), m_scrollRow(new QWidget),
      m_scrollX(new QLineEdit), m_scrollY(new QLineEdit), m_cssBlock(new QWidget), m_css(new QPlainTextEdit),
      m_apply(new QPushButton(vtr("Anwenden"))), m_fallback(new QComboBox), m_audio(new QCheckBox(vtr("Ton der Seite")))
{
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_entryText->setTextFormat(Qt::PlainText);
    m_entryText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_entryPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_address->setPlaceholderText(QStringLiteral("https://www.example.com"));

    // The slider knows only whole numbers, so position p stands for the zoom p / zoomSteps; every
    // conversion between the two must use the same factor.
    m_zoom->setRange(int(std::lround(WebPage::zoomRange.lower * zoomSteps)),
        int(std::lround(WebPage::zoomRange.upper * zoomSteps)));
    m_zoom->setSingleStep(1);
    m_zoom->setPageStep(5);
    m_zoom->setToolTip(vtr("Vergrößert die Seite; 100 % = Layout 1920 Pixel breit"));
    m_zoomText->setFixedWidth(webZoomTextWidth);
    m_zoomText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* zoomRow = new QHBoxLayout(m_zoomRow);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(8);
    zoomRow->addWidget(m_zoom, 1, Qt::AlignVCenter);
    zoomRow->addWidget(m_zoomText, 0, Qt::AlignVCenter);

    m_scrollRow->setToolTip(vtr("Feste Position nach dem Laden, z. B. um einen Kopfbereich auszublenden"));
    m_scrollX->setPlaceholderText(QStringLiteral("X"));
    m_scrollY->setPlaceholderText(QStringLiteral("Y"));
    m_scrollX->setAccessibleName(QStringLiteral("X"));
    m_scrollY->setAccessibleName(QStringLiteral("Y"));
    for (QLineEdit* field : {m_scrollX, m_scrollY}) {
        field->setFixedWidth(webScrollFieldWidth);
        field->setAlignment(Qt::AlignRight);
    }
    auto* pixels = new QLabel(QStringLiteral("px"));
    colorWebLabel(pixels, Theme::textSecondary());
    auto* scrollRow = new QHBoxLayout(m_scrollRow);
    scrollRow->setContentsMargins(0, 0, 0, 0);
    scrollRow->setSpacing(8);
    scrollRow->addWidget(m_scrollX, 0, Qt::AlignVCenter);
    scrollRow->addWidget(m_scrollY, 0, Qt::AlignVCenter);
    scrollRow->addWidget(pixels, 0, Qt::AlignVCenter);
    scrollRow->addStretch(1);

    m_css->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    m_css->setMinimumHeight(webCSSMinimumHeight);
    // Tab moves on to the next control instead of putting a tab character into the sheet.
    m_css->setTabChangesFocus(true);
    auto* cssBlock = new QVBoxLayout(m_cssBlock);
    cssBlock->setContentsMargins(0, 0, 0, 0);
    cssBlock->setSpacing(4);
    auto* cssTitle = new QLabel(vtr("Eigenes CSS"));
    cssBlock->addWidget(cssTitle);
    cssBlock->addWidget(m_css);
    auto* cssFooter = new QHBoxLayout;
    cssFooter->addWidget(
        webCaption(vtr("z. B. #cookie-banner { display: none !important; }"), Theme::textSecondary()), 0,
        Qt::AlignVCenter);
    cssFooter->addStretch(1);
    cssFooter->addWidget(m_apply, 0, Qt::AlignVCenter);
    cssBlock->addLayout(cssFooter);

    m_fallback->setToolTip(vtr("Erscheint, wenn die Seite nicht lädt (Fehler oder nach 10 Sekunden)"));
    m_fallback->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_audio->setToolTip(vtr("Sonst läuft die Seite stumm. Ton kommt über die Systemausgabe."));

    // Two rows carry the same label because showPage shows at most one of them: plain text when
    // there is nothing to choose, the picker otherwise.
    m_form->addRow(vtr("Startdatei"), m_entryText);
    m_form->addRow(vtr("Startdatei"), m_entryPicker);
    m_form->addRow(vtr("Adresse"), m_address);
    m_form->addRow(QString(), m_addressHint);
    m_form->addRow(vtr("Zoom"), m_zoomRow);
    m_form->labelForField(m_zoomRow)->setToolTip(m_zoom->toolTip());
    m_form->addRow(vtr("Scrollposition"), m_scrollRow);
    m_form->labelForField(m_scrollRow)->setToolTip(m_scrollRow->toolTip());
    m_form->addRow(m_cssBlock);
    m_form->addRow(vtr("Ersatzbild"), m_fallback);
    m_form->addRow(QString(), m_audio);

    connect(m_entryPicker, &QComboBox::activated, this, [this](int index) {
        const QString entry = m_entryPicker->itemText(index);
        write([&entry](WebPage& page) { page.source = WebPage::Package{entry}; });
    });
    connect(m_address, &QLineEdit::textChanged, this, &InspectorWebSection::updateAddressHint);
    connect(m_address, &QLineEdit::returnPressed, this, &InspectorWebSection::applyAddress);
    // valueChanged also fires when code moves the slider, so showPage has to block it. During a
    // drag with tracking on, each new position is written.
    connect(m_zoom, &QSlider::valueChanged, this, [this](int position) {
        m_zoomText->setText(QStringLiteral("%1 %").arg(webZoomPercent(double(position) / zoomSteps)));
        write([position](WebPage& page) { page.zoom = double(position) / zoomSteps; });
    });
    // editingFinished comes on Return and when the focus leaves, so a typed position is taken over
    // without a button.
    for (QLineEdit* field : {m_scrollX, m_scrollY}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] { commitScroll(field); });
    }
    connect(m_css, &QPlainTextEdit::textChanged, this, &InspectorWebSection::updateApply);
    connect(m_apply, &QPushButton::clicked, this, &InspectorWebSection::applyCSS);
    connect(m_fallback, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_fallback->itemData(index);
        // The entry for black was added without data, so its invalid QVariant becomes an empty
        // optional and clears the stored image.
        const std::optional<QUuid> image = data.isValid() ? std::optional(data.toUuid()) : std::nullopt;
        write([&image](WebPage& page) { page.fallbackImageID = image; });
    });
    connect(m_audio, &QCheckBox::toggled, this,
        [this](bool allows) { write([allows](WebPage& page) { page.allowsAudio = allows; }); });
}

// The lists are brought up to date before showPage runs, because showPage looks up the stored
// entry and image in them. A list that has not changed is left alone.
void InspectorWebSection::setPage(
    const QUuid& mediumID, Binding<WebPage> page, std::vector<ImageChoice> images, QStringList htmlFiles)
{
    if (mediumID != m_mediumID) {
        // Another medium: what was typed for the last one is gone.
        m_mediumID = mediumID;
        // Forgetting the seen values makes showPage load the stored texts even if the new medium
        // has the same address or CSS as the last one. Clearing the fields writes nothing, since
        // their textChanged signals only update the hint and the button.
        m_seenCSS.reset();
        m_seenAddress.reset();
        m_address->clear();
        m_css->clear();
    }
    m_page = std::move(page);
    if (images != m_images) {
        m_images = std::move(images);
        const QSignalBlocker blocker(m_fallback);
        m_fallback->clear();
        m_fallback->addItem(vtr("Schwarz"));
        for (const ImageChoice& image : m_images) {
            m_fallback->addItem(image.displayName, image.id);
        }
    }
    if (htmlFiles != m_htmlFiles) {
        m_htmlFiles = std::move(htmlFiles);
        const QSignalBlocker blocker(m_entryPicker);
        m_entryPicker->clear();
        m_entryPicker->addItems(m_htmlFiles);
    }
    showPage(m_page->get());
}

void InspectorWebSection::showPage(const WebPage& page)
{
    m_isLive = page.isLive();
    if (const auto* live = std::get_if<WebPage::Live>(&page.source)) {
        // Compares with the address last seen in the document, not with the field. If A is stored
        // and B is half typed, a zoom change brings the page back with A still stored, so B stays
        // in the field.
        if (m_seenAddress != live->url) {
            m_seenAddress = live->url;
            m_address->setText(live->url.toString());
        }
        m_form->setRowVisible(m_entryText, false);
        m_form->setRowVisible(m_entryPicker, false);
        m_form->setRowVisible(m_address, true);
    } else {
        // Shown again later, the address row starts from the stored address.
        m_seenAddress.reset();
        const QString& entry = std::get<WebPage::Package>(page.source).entry;
        const bool picks = m_htmlFiles.size() >= 2;
        m_form->setRowVisible(m_entryText, !picks);
        m_form->setRowVisible(m_entryPicker, picks);
        m_form->setRowVisible(m_address, false);
        m_entryText->setText(entry);
        const QSignalBlocker blocker(m_entryPicker);
        // An entry missing from the list gives -1 and a blank picker.
        m_entryPicker->setCurrentIndex(int(m_htmlFiles.indexOf(entry)));
    }
    // Called directly as well, because m_isLive may have changed while the text, and with it
    // textChanged, did not.
    updateAddressHint();

    {
        // Unblocked, setValue would write the zoom back, rounded to a slider position, merely
        // because the page was shown.
        const QSignalBlocker blocker(m_zoom);
        m_zoom->setValue(int(std::lround(double(page.zoom) * zoomSteps)));
    }
    // Taken from the stored zoom, so the text stays exact to the percent even where the slider can
    // only stand at the nearest position.
    m_zoomText->setText(QStringLiteral("%1 %").arg(webZoomPercent(page.zoom)));

    showScroll(m_scrollX, page.scrollX, false);
    showScroll(m_scrollY, page.scrollY, false);

    // Follows the rule of the address: the editor is overwritten only when the stored sheet has
    // changed, so unapplied CSS survives other edits of the page.
    if (m_seenCSS != page.customCSS.text()) {
        m_seenCSS = page.customCSS.text();
        m_css->setPlainText(page.customCSS.text());
    }
    updateApply();

    {
        const QSignalBlocker blocker(m_fallback);
        // An image that is no longer among the choices gives -1 and a blank picker.
        m_fallback->setCurrentIndex(page.fallbackImageID ? m_fallback->findData(*page.fallbackImageID) : 0);
    }
    {
        const QSignalBlocker blocker(m_audio);
        m_audio->setChecked(page.allowsAudio);
    }
}

void InspectorWebSection::showScroll(QLineEdit* field, qint64 value, bool force)
{
    // Text the operator is typing stays until it is committed.
    if (!force && field->hasFocus() && field->isModified()) {
        return;
    }
    field->setText(locale().toString(value));
    field->setModified(false);
}

void InspectorWebSection::commitScroll(QLineEdit* field)
{
    if (!m_page) {
        return;
    }
    bool isNumber = false;
    // Reads with the same locale showScroll writes with, so a German "1.200" comes back as 1200.
    const qint64 value = locale().toLongLong(field->text(), &isNumber);
    if (isNumber) {
        if (field == m_scrollX) {
            write([value](WebPage& page) { page.scrollX = value; });
        } else {
            write([value](WebPage& page) { page.scrollY = value; });
        }
    }
    // The stored value, also when the text could not be read or was held to
    // the range without changing what is stored.
    const WebPage stored = m_page->get();
    // Forced, because after Return the field still has the focus and may still count as modified,
    // which would keep the typed text in place.
    showScroll(field, field == m_scrollX ? qint64(stored.scrollX) : qint64(stored.scrollY), true);
}

void InspectorWebSection::applyAddress()
{
    const std::optional<QUrl> url = WebPage::liveURL(m_address->text());
    // An address that cannot be used stays in the field with the hint below it, and the stored
    // source is unchanged.
    if (!url || !m_page) {
        return;
    }
    // Replaces the whole source with a live one; the other settings of the page keep their values.
    write([&url](WebPage& page) { page.source = WebPage::Live{*url}; });
    // The field shows the stored form (with the scheme put in front), also
    // when the address was stored already.
    const WebPage stored = m_page->get();
    if (const auto* live = std::get_if<WebPage::Live>(&stored.source)) {
        m_seenAddress = live->url;
        m_address->setText(live->url.toString());
    }
}

void InspectorWebSection::applyCSS()
{
    if (!m_page) {
        return;
    }
    const QString typed = m_css->toPlainText();
    write([&typed](WebPage& page) { page.customCSS = typed; });
    // What was kept of it: a long sheet is cut at the stored length.
    const QString stored = m_page->get().customCSS.text();
    // Records the stored text, not the typed one, as the state updateApply compares with.
    m_seenCSS = stored;
    // setPlainText resets the cursor and the undo history, so it is called only when the stored
    // text differs from the typed one.
    if (m_css->toPlainText() != stored) {
        m_css->setPlainText(stored);
    }
    updateApply();
}

void InspectorWebSection::updateAddressHint()
{
    // Checks the text with the same function applyAddress uses, so the hint shows exactly while
    // Return would be refused. A packaged page never shows it.
    m_form->setRowVisible(m_addressHint, m_isLive && !WebPage::liveURL(m_address->text()));
}

void InspectorWebSection::updateApply()
{
    // Stays disabled until a page has been shown, and again when the operator types the sheet back
    // to its stored form.
    m_apply->setEnabled(m_seenCSS && m_css->toPlainText() != *m_seenCSS);
}

void InspectorWebSection::write(const std::function<void(WebPage&)>& change)
{
    if (!m_page) {
        return;
    }
    // A copy: the write shows the section again, with a new binding.
    const Binding<WebPage> binding = *m_page;
    // Reads the page afresh, so a change to one field carries along the current values of the
    // others. Without a binding nothing happens, which covers signals that come before the first
    // setPage.
    WebPage page = binding.get();
    change(page);
    binding.set(page);
}

void InspectorWebSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && m_page) {
        const WebPage page = m_page->get();
        // Forced, so that both numbers appear in the new notation; text not yet committed gives
        // way to the stored value.
        showScroll(m_scrollX, page.scrollX, true);
        showScroll(m_scrollY, page.scrollY, true);
    }
}

bool InspectorWebSection::isRowShown(QWidget* field) const
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    m_form->getWidgetPosition(field, &row, &role);
    // The row stays -1 for a widget that is not itself a field of the form, such as the slider
    // inside the zoom row; ask for its container instead.
    return row >= 0 && m_form->isRowVisible(row);
}

} // namespace vorlane
