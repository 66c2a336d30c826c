#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QQuickView;

namespace vorlane {
class VideoSource;

// The settings of a sync measuring run, read from the user defaults.
struct SyncProbeConfig {
    enum class Mode { shared, separate };

    // More windows than this would only measure the machine's overload.
    static constexpr int maxWindows = 16;

    QString videoPath;
    Mode mode = Mode::shared;
    int windowCount = 4;
    double seconds = 20.0;
    bool usesAllScreens = false;
    bool measures = true;
    std::optional<QString> reportPath; // none: standard output

    // None when "VorlaneSyncProbe" holds no text: the mode is off.
    static std::optional<SyncProbeConfig> read(const QSettings& defaults);

    friend bool operator==(const SyncProbeConfig&, const SyncProbeConfig&) = default;
};

QString toRaw(SyncProbeConfig::Mode mode);

// How far apart the players' frame numbers were, sample by sample.
struct SyncProbeStats {
    std::map<int, int> histogram; // spread in frames → samples
    int samples = 0;
    int misses = 0; // samples in which some player had no frame

    void add(const std::vector<std::optional<int>>& frames);
    double meanOffset() const;
    QJsonObject summary() const;

    friend bool operator==(const SyncProbeStats&, const SyncProbeStats&) = default;
};

// A hidden diagnostic run: plays one test video in several windows, through
// one shared source or one source per window, reads on every display refresh
// the frame numbers that the pictures carry as barcodes, writes a JSON report
// and ends the process. Started instead of everything else at launch.
//
// Main thread only.
class SyncProbe final : public QObject {
    Q_OBJECT
public:
    // Ends the process; tests record the status instead.
    using Exit = std::function<void(int)>;
    // How long the players run before measuring begins.
    static constexpr double settleSeconds = 3.0;

    explicit SyncProbe(SyncProbeConfig config, Exit exit = nullptr, QObject* parent = nullptr);
    ~SyncProbe() override;

    void start();
    // The window's place: a screen of its own, or a cell of a grid filled row
    // by row from the top of `area`.
    static QRect windowFrame(int index, int windowCount, const QRect& area);

    const SyncProbeConfig& config() const { return m_config; }
    const SyncProbeStats& stats() const { return m_stats; }
    const SyncProbeStats& timeStats() const { return m_timeStats; }
    size_t playerCount() const { return m_players.size(); }
    const std::vector<std::unique_ptr<QQuickView>>& windows() const { return m_windows; }
    QJsonObject report() const;
    // The report as written: indented, keys sorted, no line break added.
    QByteArray reportBytes() const;

private:
    QRect windowFrame(int index) const;
    void beginMeasuring();
    void tick();
    double frameRate() const;
    void finish();

    SyncProbeConfig m_config;
    Exit m_exit;
    std::vector<std::unique_ptr<VideoSource>> m_players;
    std::vector<std::unique_ptr<QQuickView>> m_windows;
    QTimer m_refresh;
    SyncProbeStats m_stats;
    SyncProbeStats m_timeStats;
    std::vector<std::optional<int>> m_lastFrames;
    qint64 m_measureStart = 0; // ms on the monotonic clock
    bool m_isFinished = false;
};

} // namespace vorlane
