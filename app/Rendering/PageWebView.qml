import QtQuick
import QtWebEngine

// The engine's web view of one page source. The C++ object in `bridge`
// decides every request; this file only hands them over.
WebEngineView {
    id: view
    required property QtObject bridge
    required property bool allowsAudio
    transformOrigin: Item.TopLeft
    backgroundColor: "black"
    audioMuted: !allowsAudio
    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.NoCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: (download) => view.bridge?.refuseDownload(download)
    }
    settings.javascriptCanOpenWindows: false
    settings.fullScreenSupportEnabled: false
    settings.playbackRequiresUserGesture: !allowsAudio
    settings.showScrollBars: false
    settings.focusOnNavigationEnabled: false
    // Pages are shown, never operated: clicks reach what lies behind.
    enabled: false

    onNavigationRequested: (request) => view.bridge?.decideNavigation(request)
    onLoadingChanged: (info) => view.bridge?.loadingChanged(info)
    onRenderProcessTerminated: view.bridge?.rendererTerminated()
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => view.bridge?.consoleMessage(level, message, lineNumber, sourceID)
    onNewWindowRequested: (request) => view.bridge?.refuseWindow(request)
    onJavaScriptDialogRequested: (request) => view.bridge?.refuseDialog(request)
    onAuthenticationDialogRequested: (request) => view.bridge?.refuseDialog(request)
    onFileDialogRequested: (request) => view.bridge?.refuseDialog(request)
    onColorDialogRequested: (request) => view.bridge?.refuseDialog(request)
    onContextMenuRequested: (request) => { request.accepted = true }
    onFullScreenRequested: (request) => request.reject()
    onRegisterProtocolHandlerRequested: (request) => request.reject()
    onFileSystemAccessRequested: (request) => request.reject()
    onFeaturePermissionRequested: (origin, feature) => view.grantFeaturePermission(origin, feature, false)
}
