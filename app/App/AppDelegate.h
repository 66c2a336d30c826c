#pragma once

#include "App/DocumentController.h"
#include "Features/Control/ControlWindowRun.h"
#include "Features/Undo/UndoMenuState.h"
#include "Foundation/Clock.h"
#include "Playback/CueEngine.h"
#include "Playback/CueTimetable.h"
#include "Playback/MediaLengths.h"
#include "Playback/TaskStepScheduler.h"
#include "Playback/VideoPlayback.h"
#include "Playback/WaveformService.h"
#include "Remote/PairingStorage.h"
#include "Remote/RemotePairing.h"
#include "Remote/RemoteServer.h"
#include "Remote/SecureRandom.h"
#include "Rendering/WebPageSource.h"
#include "Rendering/WebPageSourcePool.h"
#include "System/DisplayService.h"
#include "System/HotkeyService.h"
#include "System/OutputRouting.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "System/SleepGuard.h"
#include "UI/ThumbnailService.h"
#include "UI/WheelGuard.h"

#include <QObject>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {
class AudioCueOutput;
class AudioMixer;
class CueEngineWebPages;
class FirstWindowShown;
class WebPagePreloadCache;
class WebPagePreloader;
class ImageCache;
class OutputWindowManager;
class PackagePreread;
class QRCodeImage;
class RemoteRouter;
class SyncProbe;
class RenderServices;
class ScreenSource;

// Why the application is asked to quit.
enum class QuitReason {
    user, // the Quit command or the last window closed: ask first
    system, // log-out, shutdown, SIGTERM, SIGINT or SIGHUP: quit in order without asking
};

// Creates and owns, for the whole life of the process, the one playback engine
// and every long-lived service, in the order in which they depend on each
// other; runs the launch (display-sleep prevention, single keys, time of day,
// the run marker and the reopening of the last project after a crash) and
// answers whether to quit. Every window gets its services from here.
//
// Main thread only. The services keep their addresses for the delegate's life.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The settings file; none: the user's (organisation "ostravelk",
        // application "Vorlane").
        std::optional<QString> settingsFile;
        // Hosting the application tests: no timetable, no remote server, no
        // run marker, no reopening.
        bool isTestHost = false;
        // The screens; none: the system's.
        std::unique_ptr<ScreenSource> screens;
        // The packages the program start reads ahead; must outlive the delegate.
        PackagePreread* preread = nullptr;
        // Where the remote control listens when it is switched on, at launch
        // and from its window; tests take free ports.
        quint16 remoteHTTPPort = RemoteServer::defaultHTTPPort;
        quint16 remoteWebSocketPort = RemoteServer::defaultWebSocketPort;
    };

    explicit AppDelegate(Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    QSettings& defaults() { return *m_defaults; }
    // The same settings for the stores that take them as an interface. Every
    // write through it is announced to all windows.
    SettingsHub& settings() { return m_settingsHub; }
    CueEngine& engine() { return m_engine; }
    // The one sound output, which the audio cue players and the trim preview
    // play into.
    AudioMixer& audioMixer();
    VideoPlayback& videos() { return m_videos; }
    // The Edit menu's undo state, following the project of the active window.
    UndoMenuState& undoMenu() { return m_undoMenu; }
    DisplayService& displays() { return m_displays; }
    HotkeyService& hotkeys() { return m_hotkeys; }
    MediaLengths& lengths() { return m_lengths; }
    OutputRouting& routing() { return m_routing; }
    SleepGuard& sleepGuard() { return m_sleepGuard; }
    DocumentController& documents() { return m_documents; }
    // Thumbnails and filmstrips for the media library and the trim tab.
    ThumbnailService& thumbnails() { return m_thumbnails; }
    // Made on first use, started by the launch.
    CueTimetable& timetable();
    // Whether the launch has brought up the output windows and the web page
    // preloader.
    bool hasOutputWindows() const { return m_outputWindows != nullptr; }
    bool hasWebPagePreloader() const { return m_webPagePreloader != nullptr; }
    // The one pairing store of the process, made at once whether or not the
    // remote control is on.
    RemotePairing& remotePairing() { return m_remotePairing; }
    // Made on first use, and started by the launch only while the remote
    // control is switched on; reading it starts nothing. Its router and the
    // server share one state: the engine, the timetable and trade-fair mode
    // as they are at each call.
    RemoteServer& remoteServer();
    quint16 remoteHTTPPort() const { return m_remoteHTTPPort; }
    quint16 remoteWebSocketPort() const { return m_remoteWebSocketPort; }
    // Made on first use (by the launch): the output windows and what their
    // views share.
    OutputWindowManager& outputWindows();
    RenderServices& renderServices();
    // Made on first use, with the user's cache folder.
    WaveformService& waveforms();
    // What every web page source uses, and the sources the preloader loaded
    // ahead for the output views to take over. Made on first use.
    const WebPageServices& webPageServices();
    WebPagePreloadCache& webPagePreloads();
    bool isTestHost() const { return m_isTestHost; }
    // What the control windows of this run share (the one session restore).
    ControlWindowRun& controlWindowRun() { return m_controlWindowRun; }
    // The sync measuring run, when this launch started one.
    const SyncProbe* syncProbe() const { return m_syncProbe.get(); }

    // The launch, once, after the application's windows can be built.
    void launch();

    // Whether to quit now: without asking for a system quit; otherwise the
    // quit alert, worded by whether some output shows a cue.
    bool shouldTerminate(QuitReason reason);
    // The last step of an orderly quit: clears the run marker.
    void willTerminate();

    // Whether an output window covers the control screen while its output is
    // not idle; the Escape key stops everything only then.
    bool blocksControlScreen() const;

private:
    void registerHotkeys();
    void startWebPagePreloader();
    void reopenLastProject();

    bool m_isTestHost;
    quint16 m_remoteHTTPPort;
    quint16 m_remoteWebSocketPort;
    // One long-lived object: the routing and the documents write through it.
    std::unique_ptr<QSettings> m_defaults;
    QSettingsStore m_settings;
    SettingsHub m_settingsHub{m_settings};

    // The services, in the order of their creation. The ones of later parts of
    // the application take their place here, in this order: the audio cue
    // players before the engine (as its sound output), the video playback right
    // after it, the media length cache after the hotkeys, the remote pairing
    // store after the routing, then (made on first use like the timetable) the
    // remote server, the output window manager and the web page preloader.
    TaskStepScheduler m_scheduler;
    SystemClock m_clock;
    std::unique_ptr<AudioCueOutput> m_audio;
    CueEngine m_engine;
    VideoPlayback m_videos;
    UndoMenuState m_undoMenu;
    DisplayService m_displays;
    HotkeyService m_hotkeys;
    WheelGuard m_wheelGuard;
    MediaLengths m_lengths;
    OutputRouting m_routing;
    SettingsPairingStorage m_pairingStorage;
    SystemSecureRandom m_secureRandom;
    RemotePairing m_remotePairing;
    TaskStepScheduler m_timetableScheduler;
    std::unique_ptr<CueTimetable> m_timetable;
    // After the timetable it reads, before the windows that show it.
    std::unique_ptr<RemoteRouter> m_remoteRouter;
    std::unique_ptr<RemoteServer> m_remoteServer;
    std::unique_ptr<WaveformService> m_waveforms;
    SleepGuard m_sleepGuard;
    // Prepares the sound's decoding once the first window is on screen; goes
    // before the sound output.
    std::unique_ptr<FirstWindowShown> m_firstWindowShown;
    DocumentController m_documents;
    ThumbnailService m_thumbnails;
    // Last, so that the windows go before the services they show.
    std::unique_ptr<ImageCache> m_images;
    std::unique_ptr<QRCodeImage> m_codes;
    std::unique_ptr<RenderServices> m_renderServices;
    std::optional<WebPageServices> m_webPageServices;
    std::unique_ptr<WebPagePreloadCache> m_webPagePreloads;
    // The pages the output views share; goes after the windows that show them.
    std::unique_ptr<WebPageSourcePool> m_webPagePool;
    std::unique_ptr<OutputWindowManager> m_outputWindows;
    std::unique_ptr<CueEngineWebPages> m_webPageEngine;
    std::unique_ptr<WebPagePreloader> m_webPagePreloader;
    std::unique_ptr<SyncProbe> m_syncProbe; // only in a sync measuring run

    ControlWindowRun m_controlWindowRun;
    bool m_hasLaunched = false;
};

} // namespace vorlane
