#include "App/AppDelegate.h"

#include "Features/Output/OutputWindowManager.h"
#include "Features/Remote/RemoteSettings.h"
#include "Features/Transport/TransportSettings.h"
#include "Foundation/Calendar.h"
#include "Playback/AudioCuePlayers.h"
#include "Playback/GroupOrder.h"
#include "Playback/SyncProbe.h"
#include "Playback/WaveformCache.h"
#include "Playback/WebPagePreloader.h"
#include "Remote/RemoteRouter.h"
#include "Remote/RemoteServer.h"
#include "Remote/RemoteState.h"
#include "Rendering/ImageCache.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "Rendering/VideoSource.h"
#include "Rendering/WebEngineModule.h"
#include "System/CrashRecovery.h"
#include "System/FirstWindowShown.h"
#include "System/HeapReuse.h"
#include "System/QuitConfirmation.h"
#include "System/ScreenSource.h"
#include "System/SessionStore.h"

#include <QApplication>

namespace vorlane {

namespace {

// Under the test host the sound is rendered in real time into nothing. The
// application prepares its decoding once its first window is on screen (see
// launch): the start of the window needs none of it.
std::unique_ptr<AudioCueOutput> makeAudio(bool isTestHost)
{
    AudioMixer::Options options;
    options.output = isTestHost ? AudioMixer::Output::paced : AudioMixer::Output::device;
    options.preparesDecoding = isTestHost;
    return std::make_unique<AudioCuePlayers>(options);
}

std::unique_ptr<QSettings> makeDefaults(const std::optional<QString>& file)
{
    if (file) {
        return std::make_unique<QSettings>(*file, QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QStringLiteral("ostravelk"), QStringLiteral("Vorlane"));
}

QSettingsStore makeSettingsStore(const std::optional<QString>& file)
{
    return file ? QSettingsStore(*file) : QSettingsStore();
}

SettingsPairingStorage makePairingStorage(const std::optional<QString>& file)
{
    return file ? SettingsPairingStorage(*file) : SettingsPairingStorage();
}

} // namespace

AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent), m_isTestHost(options.isTestHost), m_remoteHTTPPort(options.remoteHTTPPort),
      m_remoteWebSocketPort(options.remoteWebSocketPort), m_defaults(makeDefaults(options.settingsFile)),
      m_settings(makeSettingsStore(options.settingsFile)), m_audio(makeAudio(options.isTestHost)),
      m_engine(m_scheduler, m_clock, *m_audio, GroupOrder::random), m_videos(m_engine),
      // The documents come later but are asked only once windows are active.
      m_undoMenu([this](const QWidget* window) -> QUndoStack* {
          OpenProject* project = m_documents.document(window);
          return project ? &project->undo().stack() : nullptr;
      }),
      m_displays(options.screens ? std::move(options.screens) : std::make_unique<SystemScreenSource>()),
      m_routing(*m_defaults), m_pairingStorage(makePairingStorage(options.settingsFile)),
      m_remotePairing(m_pairingStorage, m_clock, m_secureRandom), m_documents(*m_defaults, m_clock)
{
    m_documents.setPreread(options.preread);
    // The sound of videos joins the sound cues in the one output stream.
    VideoSource::setSoundMixer(&audioMixer());
    // Output windows of a show draw web pages: their OpenGL contexts must
    // share with the engine's from the first one on (connected before the
    // output windows follow the show).
    connect(&m_engine, &CueEngine::showChanged, this, [this] {
        if (!m_engine.show().outputs.empty()) {
            WebEngineModule::shareOpenGLContexts();
        }
    });
}

AppDelegate::~AppDelegate() = default;

CueTimetable& AppDelegate::timetable()
{
    if (!m_timetable) {
        // Time-of-day starts are on while trade-fair mode or the schedule
        // setting is, asked afresh at every check.
        m_timetable = std::make_unique<CueTimetable>(m_engine, m_timetableScheduler, m_clock, Calendar::current(),
            [&settings = m_settingsHub] { return TransportSettings::isScheduleEnabled(settings); });
    }
    return *m_timetable;
}

RemoteServer& AppDelegate::remoteServer()
{
    if (!m_remoteServer) {
        // The delegate outlives the router and the server, which it owns.
        RemoteRouter::StateProvider state = [this] {
            return RemoteState::of(m_engine, &timetable(), TransportSettings::isTradeShowMode(m_settingsHub));
        };
        m_remoteRouter = std::make_unique<RemoteRouter>(m_engine, m_remotePairing, state);
        m_remoteServer = std::make_unique<RemoteServer>(*m_remoteRouter, state);
    }
    return *m_remoteServer;
}

RenderServices& AppDelegate::renderServices()
{
    if (!m_renderServices) {
        m_images = std::make_unique<ImageCache>();
        m_codes = std::make_unique<QRCodeImage>();
        m_renderServices = std::make_unique<RenderServices>(m_clock, Calendar::current(), *m_images, *m_codes, nullptr);
        m_renderServices->setVideos(&m_videos);
        m_webPagePool = std::make_unique<WebPageSourcePool>(webPageServices(), &webPagePreloads());
        m_renderServices->setWebPages(m_webPagePool.get());
    }
    return *m_renderServices;
}

OutputWindowManager& AppDelegate::outputWindows()
{
    if (!m_outputWindows) {
        m_outputWindows = std::make_unique<OutputWindowManager>(m_engine, m_displays, m_routing, renderServices(),
            m_scheduler);
    }
    return *m_outputWindows;
}

AudioMixer& AppDelegate::audioMixer()
{
    return static_cast<AudioCuePlayers&>(*m_audio).mixer();
}

WaveformService& AppDelegate::waveforms()
{
    if (!m_waveforms) {
        m_waveforms = std::make_unique<WaveformService>(WaveformCache::defaultFolder());
    }
    return *m_waveforms;
}

const WebPageServices& AppDelegate::webPageServices()
{
    if (!m_webPageServices) {
        renderServices();
        m_webPageServices = WebPageServices{WebEngineModule::factory(), &m_scheduler, m_images.get()};
    }
    return *m_webPageServices;
}

WebPagePreloadCache& AppDelegate::webPagePreloads()
{
    if (!m_webPagePreloads) {
        m_webPagePreloads = std::make_unique<WebPagePreloadCache>();
    }
    return *m_webPagePreloads;
}

void AppDelegate::launch()
{
    if (m_hasLaunched) {
        return;
    }
    m_hasLaunched = true;
    // The sync measuring mode, when configured, runs instead of all that
    // follows and ends the process itself.
    if (!m_isTestHost) {
        if (const std::optional<SyncProbeConfig> config = SyncProbeConfig::read(*m_defaults)) {
            m_syncProbe = std::make_unique<SyncProbe>(*config);
            m_syncProbe->start();
            return;
        }
    }
    if (!m_engine.show().outputs.empty()) {
        WebEngineModule::shareOpenGLContexts();
    }
    outputWindows();
    startWebPagePreloader();
    if (!m_isTestHost) {
        // Long before anyone can press GO or edit in the window, and out of
        // its way: the sound's first decoding, and large pages for the heap
        // that project copies grow into from now on. (OpenGL waits for the
        // first project: its windows load the driver then anyway.)
        m_firstWindowShown = std::make_unique<FirstWindowShown>([this] {
            audioMixer().prepareDecoding();
            adviseLargePageHeap();
        });
    }
    m_sleepGuard.begin();
    registerHotkeys();
    m_hotkeys.start();
    m_wheelGuard.start();
    if (m_isTestHost) {
        return;
    }
    timetable().start();
    if (RemoteSettings::isEnabled(m_settingsHub)) {
        // A port that cannot be had shows in the remote window; the launch goes on.
        remoteServer().start(m_remoteHTTPPort, m_remoteWebSocketPort, false);
    }
    if (CrashRecovery::beginRun(m_settingsHub)) {
        reopenLastProject();
    }
}

void AppDelegate::startWebPagePreloader()
{
    if (m_webPagePreloader) {
        return;
    }
    m_webPageEngine = std::make_unique<CueEngineWebPages>(m_engine);
    const WebPageServices& services = webPageServices();
    m_webPagePreloader = std::make_unique<WebPagePreloader>(*m_webPageEngine, webPagePreloads(),
        [&services] { return std::make_unique<WebPageSource>(services); });
    // Everything the preloader reads of the engine; many changes within one
    // turn make one sync.
    WebPagePreloader* preloader = m_webPagePreloader.get();
    const auto follow = [preloader] { preloader->requestSync(); };
    connect(&m_engine, &CueEngine::showChanged, preloader, follow);
    connect(&m_engine, &CueEngine::runningChanged, preloader, follow);
    connect(&m_engine, &CueEngine::channelsChanged, preloader, follow);
    connect(&m_engine, &CueEngine::playheadIDChanged, preloader, follow);
    m_webPagePreloader->start();
}

void AppDelegate::registerHotkeys()
{
    CueEngine& engine = m_engine;
    m_hotkeys.setCoverCheck([this] { return blocksControlScreen(); });
    m_hotkeys.setEmergencyStop([&engine] { engine.emergencyStop(); });
    m_hotkeys.setAction(HotkeyService::keyText(u"b", false), [&engine] {
        engine.toggleBlack();
        return true;
    });
    m_hotkeys.setAction(HotkeyService::keyText(u"b", true), [&engine] {
        // Only a picture under the playhead names an output to black: the
        // engine answers the primary output for a sound cue, which the key
        // must not black.
        const std::optional<QUuid> playhead = engine.playheadID();
        const std::optional<qsizetype> index = playhead ? engine.show().index(*playhead) : std::nullopt;
        const std::optional<QUuid> output = engine.playheadOutputID();
        if (!index || !engine.show().cues[std::size_t(*index)].isVisual() || !output) {
            return false;
        }
        engine.toggleBlack(*output);
        return true;
    });
    m_hotkeys.setAction(HotkeyService::keyText(u" ", false), [&engine] {
        if (!engine.playheadID()) {
            return false;
        }
        engine.go();
        return true;
    });
    m_hotkeys.setAction(HotkeyService::keyText(u"p", false), [&engine] { return engine.togglePause(); });
    m_hotkeys.setAction(
        HotkeyService::keyText(u"l", false), [&engine] { return engine.endLoop(LoopEnding::afterPass); });
    m_hotkeys.setAction(HotkeyService::keyText(u"l", true), [&engine] { return engine.endLoop(LoopEnding::afterCue); });
    m_hotkeys.setAction(HotkeyService::keyText(u"\x1b", false), [this, &engine] {
        if (blocksControlScreen()) {
            engine.stopAll();
            return true;
        }
        // A test pattern alone over the control screen would lock the
        // operator out: Escape takes it off.
        if (m_outputWindows && m_outputWindows->dismissControlScreenTestPatterns()) {
            return true;
        }
        // Otherwise Escape goes on: it closes dialogs and cancels edits.
        return false;
    });
}

bool AppDelegate::blocksControlScreen() const
{
    return m_outputWindows && m_outputWindows->blocksControlScreen();
}

void AppDelegate::reopenLastProject()
{
    const std::optional<QUrl> last = SessionStore::lastProjectURL(m_settingsHub);
    if (!last || !m_documents.documents().empty()) {
        return;
    }
    CrashRecovery::markRecovery(m_settingsHub);
    // Silent: nobody asked for this project at this moment.
    if (!m_documents.open(last->toLocalFile(), false)) {
        CrashRecovery::unmarkRecovery(m_settingsHub);
    }
}

bool AppDelegate::shouldTerminate(QuitReason reason)
{
    FileJobs& jobs = m_documents.jobs();
    if (reason == QuitReason::system) {
        jobs.cancelAll();
        return true;
    }
    // Asked first, and the job goes on unless every question is answered with "Beenden".
    if (const std::optional<FileJobs::Kind> running = jobs.runningKind()) {
        if (!QuitConfirmation::confirmStoppingJob(FileJobs::quitQuestion(*running), QApplication::activeWindow())) {
            return false;
        }
    }
    if (!QuitConfirmation::confirm(!m_engine.visibleCueIDs().empty(), QApplication::activeWindow())) {
        return false;
    }
    // Its dialog's loop ends with the application's; the job removes what it wrote.
    jobs.cancelAll();
    return true;
}

void AppDelegate::willTerminate()
{
    if (!m_isTestHost) {
        CrashRecovery::endRun(m_settingsHub);
    }
}

} // namespace vorlane
