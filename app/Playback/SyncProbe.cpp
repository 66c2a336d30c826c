/*
 * Plays one video in several windows and measures how far the players drift apart. start() builds
 * players and windows and, after a settling time, beginMeasuring() starts a timer whose tick()
 * samples each player twice: by the barcode in its current picture and by its playback position.
 * The two series go into separate SyncProbeStats. When the configured time is over, finish()
 * writes both as JSON, pauses the players and passes a status to the exit callback. With measuring
 * switched off the windows play for the same time and the statistics stay empty.
 */
#include "Playback/SyncProbe.h"

#include "App/QmlModule.h"
#include "Foundation/Tr.h"
#include "Playback/SyncBarcode.h"
#include "Rendering/VideoSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSaveFile>
#include <QScreen>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlane {

namespace {

// The clock starts at the first call, so only differences between two readings mean anything.
qint64 syncProbeNowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

// The scale sets the decimals kept: with 1000, 0.66667 becomes 0.667.
double syncProbeRounded(double value, double scale)
{
    return std::round(value * scale) / scale;
}

} // namespace

// Only the video entry decides whether there is a run. Every other entry falls back to a default
// when it is absent or unusable, and an unknown mode text means shared.
std::optional<SyncProbeConfig> SyncProbeConfig::read(const QSettings& defaults)
{
    const QVariant video = defaults.value(QStringLiteral("VorlaneSyncProbe"));
    if (video.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    SyncProbeConfig config;
    config.videoPath = video.toString();
    config.mode = defaults.value(QStringLiteral("VorlaneSyncProbeMode")).toString() == u"separate" ? Mode::separate
                                                                                                    : Mode::shared;
    bool isNumber = false;
    const int windows = defaults.value(QStringLiteral("VorlaneSyncProbeWindows")).toInt(&isNumber);
    // Zero, negative and non-numeric counts give 4, while 40 is cut to 16.
    config.windowCount = isNumber && windows > 0 ? std::min(windows, maxWindows) : 4;
    const double seconds = defaults.value(QStringLiteral("VorlaneSyncProbeSeconds")).toDouble(&isNumber);
    // An infinite length has to be refused here, since tick() would never reach it and the run
    // would not end.
    config.seconds = isNumber && std::isfinite(seconds) && seconds > 0 ? seconds : 20.0;
    config.usesAllScreens = defaults.value(QStringLiteral("VorlaneSyncProbeScreens"), false).toBool();
    config.measures = defaults.value(QStringLiteral("VorlaneSyncProbeMeasure"), true).toBool();
    const QVariant report = defaults.value(QStringLiteral("VorlaneSyncProbeReport"));
    if (report.typeId() == QMetaType::QString) {
        config.reportPath = report.toString();
    }
    return config;
}

QString toRaw(SyncProbeConfig::Mode mode)
{
    return mode == SyncProbeConfig::Mode::separate ? QStringLiteral("separate") : QStringLiteral("shared");
}

// One player without a frame turns the whole sample into a miss, because a spread over the
// remaining players would look better than it was. Otherwise the spread is highest minus lowest:
// frames 101, 103 and 102 add one to histogram[2].
void SyncProbeStats::add(const std::vector<std::optional<int>>& frames)
{
    if (frames.empty() || std::any_of(frames.begin(), frames.end(), [](const auto& frame) { return !frame; })) {
        ++misses;
        return;
    }
    const auto [low, high] = std::minmax_element(frames.begin(), frames.end());
    ++samples;
    ++histogram[**high - **low];
}

// The mean is weighted by how often each spread occurred: three samples at 0 and one at 2 give
// 0.5. Misses do not count.
double SyncProbeStats::meanOffset() const
{
    if (samples == 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (const auto& [spread, count] : histogram) {
        sum += double(spread) * count;
    }
    return sum / samples;
}

QJsonObject SyncProbeStats::summary() const
{
    QJsonObject counts;
    for (const auto& [spread, count] : histogram) {
        counts.insert(QString::number(spread), count);
    }
    // find() leaves the histogram untouched, where operator[] would insert an entry and could not
    // be used in a const method. The map is ordered by spread, so its last key below is the
    // largest one.
    const auto inSync = histogram.find(0);
    const double inSyncPercent =
        samples == 0 ? 0.0 : double(inSync == histogram.end() ? 0 : inSync->second) / samples * 100.0;
    return QJsonObject{
        {QStringLiteral("samples"), samples},
        {QStringLiteral("misses"), misses},
        {QStringLiteral("maxFrames"), histogram.empty() ? 0 : histogram.rbegin()->first},
        {QStringLiteral("meanFrames"), syncProbeRounded(meanOffset(), 1000.0)},
        {QStringLiteral("inSyncPercent"), syncProbeRounded(inSyncPercent, 10.0)},
        {QStringLiteral("histogram"), counts},
    };
}

// An empty exit callback is replaced by one that ends the application, so finish() can call m_exit
// without a check.
SyncProbe::SyncProbe(SyncProbeConfig config, Exit exit, QObject* parent)
    : QObject(parent), m_config(std::move(config)),
      m_exit(exit ? std::move(exit) : Exit([](int status) { QCoreApplication::exit(status); }))
{
    m_refresh.setTimerType(Qt::PreciseTimer);
    connect(&m_refresh, &QTimer::timeout, this, &SyncProbe::tick);
}

// Defined here because the header only forward-declares VideoSource and QQuickView, and destroying
// the unique_ptr members needs the complete types.
SyncProbe::~SyncProbe() = default;

void SyncProbe::start()
{
    // Clamped again because a config need not come from read(); m_config itself keeps the value it
    // was given.
    const int windowCount = std::clamp(m_config.windowCount, 1, SyncProbeConfig::maxWindows);
    const int playerCount = m_config.mode == SyncProbeConfig::Mode::separate ? windowCount : 1;
    for (int n = 0; n < playerCount; ++n) {
        auto player = std::make_unique<VideoSource>();
        player->setMuted(true);
        m_players.push_back(std::move(player));
    }
    for (int index = 0; index < windowCount; ++index) {
        // In separate mode window n has player n; in shared mode the sinks of all windows are
        // attached to player 0.
        VideoSource& player = *m_players[m_config.mode == SyncProbeConfig::Mode::separate ? size_t(index) : 0];
        auto window = std::make_unique<QQuickView>();
        window->setResizeMode(QQuickView::SizeRootObjectToView);
        window->setColor(Qt::black);
        window->setTitle(QStringLiteral("Gleichlauf %1").arg(index + 1));
        if (m_config.usesAllScreens) {
            window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                | Qt::X11BypassWindowManagerHint);
        }
        window->setSource(qmlModuleUrl(u"Playback/SyncProbeView.qml"));
        window->setGeometry(windowFrame(index));
        window->show();
        window->raise();
        // The root object is null when the QML did not load; that window then gets no sink but
        // still counts in the report.
        if (QQuickItem* root = window->rootObject()) {
            player.attach(root->property("videoSink").value<QVideoSink*>());
        }
        m_windows.push_back(std::move(window));
        // One after another, on no common time: unsynchronised starts are
        // what this run measures.
        player.play(QUrl::fromLocalFile(m_config.videoPath), [](VideoSource::Outcome) {});
    }
    QPointer<SyncProbe> self(this);
    // Measuring waits 3000 ms, so that the players' start-up does not enter the statistics.
    QTimer::singleShot(int(settleSeconds * 1000), Qt::PreciseTimer, this, [self] {
        if (self) {
            self->beginMeasuring();
        }
    });
}

QRect SyncProbe::windowFrame(int index) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (m_config.usesAllScreens && !screens.isEmpty()) {
        // With more windows than screens the places repeat: on two screens, window 2 covers window
        // 0 again.
        return screens[index % screens.size()]->geometry();
    }
    QRect area(0, 0, 1280, 800);
    if (QScreen* main = QGuiApplication::primaryScreen()) {
        // The available geometry leaves out system panels and docks, so the grid is not hidden
        // behind them. The fixed area above serves only when there is no screen at all.
        area = main->availableGeometry();
    } else if (!screens.isEmpty()) {
        area = screens.front()->availableGeometry();
    }
    return windowFrame(index, std::clamp(m_config.windowCount, 1, SyncProbeConfig::maxWindows), area);
}

// Uses the smallest square-like grid that holds all windows. Five windows give 3 columns and 2
// rows; in an area of 1200 x 800 at the origin each cell is 400 x 400, and index 4 lands in column
// 1, row 1, at (400, 400). windowCount must be at least 1, or the column count would be zero and
// used as a divisor.
QRect SyncProbe::windowFrame(int index, int windowCount, const QRect& area)
{
    const int columns = int(std::ceil(std::sqrt(double(windowCount))));
    const int rows = (windowCount + columns - 1) / columns;
    const double cellWidth = double(area.width()) / columns;
    const double cellHeight = double(area.height()) / rows;
    const int column = index % columns;
    const int row = index / columns;
    return QRect(int(area.x() + cellWidth * column), int(area.y() + cellHeight * row), int(cellWidth),
        int(cellHeight));
}

void SyncProbe::beginMeasuring()
{
    m_measureStart = syncProbeNowMs();
    if (m_config.measures && !m_windows.empty()) {
        const QScreen* screen = m_windows.front()->screen();
        const double hertz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
        // The interval is in whole milliseconds: 60 Hz gives 17, 144 Hz gives 7. The lower bound
        // of 1 matters because a QTimer with interval 0 fires on every pass of the event loop.
        m_refresh.start(std::max(1, int(std::lround(1000.0 / hertz))));
        return;
    }
    QPointer<SyncProbe> self(this);
    // The cap of 1e9 ms, about eleven and a half days, keeps the conversion to int in range for
    // very long runs.
    QTimer::singleShot(int(std::min(m_config.seconds * 1000.0, 1e9)), Qt::PreciseTimer, this, [self] {
        if (self) {
            self->finish();
        }
    });
}

// Takes one sample with an entry per player, not per window. In shared mode there is a single
// entry, so the spread is 0 whenever that player has a frame.
void SyncProbe::tick()
{
    std::vector<std::optional<int>> frames;
    std::vector<std::optional<int>> times;
    const double rate = frameRate();
    for (const auto& player : m_players) {
        frames.push_back(SyncBarcode::frameNumber(player->currentFrame()));
        const double position = player->position();
        // Turns the position in seconds into a frame index: at 30 frames per second, 2.05 s is
        // frame 61. A position that is not finite becomes a miss in the time statistics only.
        times.push_back(std::isfinite(position) ? std::optional<int>(int(std::floor(rate * position))) : std::nullopt);
    }
    m_stats.add(frames);
    m_lastFrames = frames;
    m_timeStats.add(times);
    // Checked after sampling, so the sample that reaches the limit still counts.
    if (double(syncProbeNowMs() - m_measureStart) / 1000.0 >= m_config.seconds) {
        finish();
    }
}

// The first player speaks for all, since they all play the same file. Without a known positive
// rate, 30 is assumed.
double SyncProbe::frameRate() const
{
    const std::optional<double> rate = m_players.empty() ? std::nullopt : m_players.front()->frameRate();
    return rate && *rate > 0 ? *rate : 30.0;
}

QJsonObject SyncProbe::report() const
{
    QJsonArray screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(QStringLiteral("%1 %2x%3 @%4Hz")
                           .arg(screen->name())
                           .arg(screen->geometry().width())
                           .arg(screen->geometry().height())
                           .arg(int(screen->refreshRate())));
    }
    QJsonArray sizes;
    for (const auto& window : m_windows) {
        sizes.append(QStringLiteral("%1x%2").arg(window->width()).arg(window->height()));
    }
    QJsonArray last;
    for (const std::optional<int>& frame : m_lastFrames) {
        // -1 stands for a player without a readable frame at the last tick; dropped frames below
        // use it for an unknown count.
        last.append(frame.value_or(-1));
    }
    QJsonArray dropped;
    for (const auto& player : m_players) {
        const std::optional<qint64> count = player->framesDropped();
        dropped.append(QJsonValue(count.value_or(-1)));
    }
    return QJsonObject{
        {QStringLiteral("mode"), toRaw(m_config.mode)},
        {QStringLiteral("windows"), int(m_windows.size())},
        {QStringLiteral("players"), int(m_players.size())},
        {QStringLiteral("video"), QFileInfo(m_config.videoPath).fileName()},
        {QStringLiteral("seconds"), m_config.seconds},
        {QStringLiteral("measured"), m_config.measures},
        {QStringLiteral("screens"), screens},
        {QStringLiteral("windowSizes"), sizes},
        {QStringLiteral("contentOffset"), m_stats.summary()},
        {QStringLiteral("timeOffset"), m_timeStats.summary()},
        {QStringLiteral("lastFrames"), last},
        {QStringLiteral("droppedFrames"), dropped},
    };
}

QByteArray SyncProbe::reportBytes() const
{
    QByteArray bytes = QJsonDocument(report()).toJson(QJsonDocument::Indented);
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
    }
    return bytes;
}

// Ends the run once; later calls return at the flag. The report is taken before the players are
// paused, and the exit callback comes last because it may end the event loop.
void SyncProbe::finish()
{
    if (m_isFinished) {
        return;
    }
    m_isFinished = true;
    m_refresh.stop();
    const QByteArray bytes = reportBytes();
    int status = 0;
    if (!m_config.reportPath) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    } else {
        QSaveFile file(*m_config.reportPath);
        // QSaveFile replaces the target only in commit(), so a failure at any of the three steps
        // leaves an earlier report intact. It is reported on standard error and as status 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            const QString message = vtr("Der Gleichlauf-Bericht konnte nicht nach „%1“ geschrieben werden: %2")
                                        .arg(*m_config.reportPath, file.errorString());
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
            status = 1;
        }
    }
    for (const auto& player : m_players) {
        player->setPaused(true);
    }
    m_exit(status);
}

} // namespace vorlane
