#pragma once

#include "Rendering/WebView.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace vorlane {

// The web engine lives in a module of its own beside the program
// (libvorlane-web.so), loaded when the first web view is made: the engine and
// its libraries are most of what the program would otherwise load at every
// start, and the welcome window needs none of it.
namespace WebEngineModule {

// What the module exports: it registers the page scheme and hands out its
// factory of engine views.
inline constexpr char entryName[] = "vorlane_web_views_1";
using Entry = void (*)(const QUrl& viewQml, WebViewFactory& factory);

// Web pages in output windows and previews are drawn by the engine into
// textures that the scene graph's OpenGL contexts must share: this makes the
// process-wide share context, once. Every Qt Quick window and widget made
// after it shares with it, so it runs before the first of them. Main thread,
// after the application object.
void shareOpenGLContexts();
bool sharesOpenGLContexts();

// Folders searched for the module, in order. By default the program's own
// folder and the installed library folder beside it; test programs that live
// elsewhere in the build name the module's build folder.
void setFolders(const QStringList& folders);
QStringList folders();

// Loads the module from the first of its folders that has it, once.
class Loader {
public:
    explicit Loader(QStringList folders) : m_folders(std::move(folders)) {}
    // Loads it now (if not yet tried), sharing the OpenGL contexts first;
    // false with error() when it cannot.
    bool load();
    QString error() const { return m_error; }
    // A view of the module; without the module a view that fails each load
    // with error(), on a later turn, as the engine reports a failed page.
    std::unique_ptr<WebView> makeView(bool allowsAudio);

private:
    QStringList m_folders;
    bool m_tried = false;
    WebViewFactory m_factory;
    QString m_error;
};

// Views of the program's loader, which loads the module from folders() with
// the first view. Without the module the program goes on, and every web page
// fails with a message that names why.
WebViewFactory factory();

} // namespace WebEngineModule
} // namespace vorlane
