#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace vorlane {

// What the about window tells about the program.
struct AboutFacts {
    QString version;
    QString build;
    std::optional<QUrl> website; // an http or https address, or none

    // The facts of the running program.
    static AboutFacts current();
};

// The window "Über Vorlane": icon, word mark, version and build, a line on
// what the program does, the web site (only when the build names one) and the
// small print, on the dark surface. Its size is fixed by its content, 400 wide.
class AboutView final : public QWidget {
    Q_OBJECT
public:
    explicit AboutView(const AboutFacts& facts = AboutFacts::current(), QWidget* parent = nullptr);

    // The site's address as the link shows it: without the scheme.
    static QString linkText(const QUrl& website);
};

// Opens the about window, or brings the open one to the front.
AboutView* showAboutWindow();

} // namespace vorlane
