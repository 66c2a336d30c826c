// The one symbol the web engine's module shows the program. The program
// passes the address of the view's QML file and takes the factory of views.

#include "Rendering/QuickWebView.h"
#include "Rendering/WebEngineModule.h"

extern "C" Q_DECL_EXPORT void vorlane_web_views_1(const QUrl& viewQml, vorlane::WebViewFactory& factory)
{
    // The engine takes schemes only before its first profile, which the first
    // view makes.
    vorlane::WebPageScheme::registerScheme();
    factory = vorlane::QuickWebView::factory(viewQml);
}
