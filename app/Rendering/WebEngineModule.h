#pragma once

#include "Rendering/WebView.h"

#include <QString>
#include <QStringList>
#include <QUrl>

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

// Views made by the module, which is loaded with the first view (sharing the
// OpenGL contexts first). Without the module every view fails each load with
// a message that names why, and the program goes on.
WebViewFactory factory();

// Loads the module now (if not yet tried); false with error() when it cannot.
bool load();
QString error();

} // namespace WebEngineModule
} // namespace vorlane
