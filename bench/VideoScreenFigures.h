#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the video screen benchmark computes from what it read off the screen,
// the sound server's monitor and a plain GStreamer pipeline: plain values in,
// figures out, so that the rules can be followed without a window. Times are
// nanoseconds on the monotonic clock.
namespace vorlane::bench {

constexpr qint64 videoFrameNs = 40'000'000; // the test videos run at 25 pictures per second

// One band of the picture, read across its row of 16 bars.
struct BandReading {
    std::optional<int> number; // none when no picture shows in the band, or it cannot be read
    double strength = 0.0; // how strongly the picture shows: 0 … 1
};

// What the screen held right after one swap of the window.
struct ScreenReading {
    qint64 ns = 0;
    std::array<BandReading, 2> bands;
    double patchLuma = 0.0; // mean luminance of the grey patch, 0 … 255
};

// A band's row as 4-byte pixels in blue, green, red, x order. The bars are
// red for 0 and yellow for 1; blended over black, their red tells the
// picture's weight and their green against half that red the bits. Bars that
// disagree on their red, or whose green is neither clearly on nor off, make
// the reading none: a picture half-way through a change is not guessed.
BandReading readBand(const uchar* pixels, int width);
// Mean luminance (BT.601 weights) of `count` 4-byte pixels in blue, green, red, x order.
double meanLuma(const uchar* pixels, int count);

// A picture number that appeared on the screen for the first time since the
// band last showed another.
struct ShownFrame {
    qint64 ns = 0;
    int band = 0;
    int number = 0;
};
// The pictures that came up in [fromNs, toNs], in order.
std::vector<ShownFrame> newFrames(const std::vector<ScreenReading>& readings, qint64 fromNs, qint64 toNs);

// The pictures of one band from one start of its range to the next: a band
// begins a new pass when its number goes down.
struct Pass {
    int band = 0;
    std::vector<ShownFrame> frames;
};
std::vector<Pass> passes(const std::vector<ShownFrame>& frames);

// The longest time no new picture came up, from the first new picture to
// `endNs` (a picture still frozen at the end counts).
double longestHoldMs(const std::vector<ShownFrame>& frames, qint64 endNs);
// For every pass after the first, how long the picture stood still at its
// start: the longer of the wait for its first picture and that picture's own
// hold until the next new picture (or `endNs`). Under a cross-fade the first
// `unreadable` pictures from `inFrame` on are too faint to read: a pass whose
// first readable picture is one of the next ones is counted as having shown
// `inFrame` that many picture durations earlier.
std::vector<double> seamHoldsMs(const std::vector<ShownFrame>& frames, const std::vector<Pass>& all, qint64 endNs,
    int inFrame = 0, int unreadable = 0);
// Numbers of [first, last] the pass never showed.
int unshownFrames(const Pass& pass, int first, int last);
// How far a pass's pictures came up after the time due on a clock started by
// its first picture; the worst one.
double behindMs(const Pass& pass);
// The darkest patch read in [fromNs, toNs] in percent of the darker of the
// bands' own greys, each the median patch of the readings that show that band
// alone at full strength; none without such readings.
std::optional<double> darkestPercent(const std::vector<ScreenReading>& readings, qint64 fromNs, qint64 toNs);
// When a picture first showed at full strength in [fromNs, …): the darkness
// of a fade in before it is not a change between pictures.
std::optional<qint64> firstFullStrengthNs(const std::vector<ScreenReading>& readings, qint64 fromNs);
// When a fade in over `fadeSeconds` that began after `fromNs` began, told
// from the grey patch on the first half of its in-out quadratic curve (its
// first moments change too little to be seen in 8 bits).
std::optional<qint64> fadeStartNs(const std::vector<ScreenReading>& readings, qint64 fromNs, double fadeSeconds);

// The sound server's monitor as recorded: samples, and when each piece was
// read (the sample after the piece's last one was not heard yet).
struct MonitorRecord {
    struct Piece {
        qint64 endSample = 0; // one past the piece's last sample
        qint64 readNs = 0;
    };
    int rate = 48000;
    std::vector<float> samples; // mono
    std::vector<Piece> pieces;

    // When a sample was heard: counted back from the end of its piece, but
    // never before the previous piece was read (a server that catches up
    // sends seconds at once).
    qint64 heardNs(qint64 sample) const;
    // When the piece holding the sample arrived.
    qint64 arrivalNs(qint64 sample) const;
};

// A picture's sound as heard: its number as the sound spells it, and when its
// 40 ms began.
struct SoundMark {
    int number = 0; // modulo 2^bits of the video's sound code
    qint64 ns = 0;
    qint64 arrivalNs = 0;
};
std::vector<SoundMark> soundMarks(const MonitorRecord& record);

// Sound against picture, in ms, for each mark whose picture came up:
// positive when the sound comes after its picture.
std::vector<std::pair<SoundMark, double>> soundOffsets(
    const std::vector<SoundMark>& marks, const std::vector<ShownFrame>& frames);
double medianOf(std::vector<double> values);

// What a plain `gst-launch-1.0 -v … ! fakesink sync=true silent=false` printed,
// line by line with the time each line arrived.
struct LaunchFigures {
    std::optional<double> openMs; // set to PAUSED → pre-rolled
    std::optional<double> goMs; // set to PLAYING → first picture rendered
    double holdMaxMs = 0.0; // longest time between two rendered pictures
    double behindMaxMs = 0.0; // rendered after its time on a clock started by the first
    int skipped = 0; // pictures never rendered between the first and the last
    int rendered = 0;
};
LaunchFigures launchFigures(const std::vector<std::pair<qint64, std::string>>& lines, qint64 endNs);

} // namespace vorlane::bench
