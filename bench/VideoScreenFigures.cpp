/*
 * Turns screen pixels, recorded sound and the printed lines of a launch into timing figures. Pixel
 * rows become band readings through readBand, newFrames reduces a series of readings to the
 * moments a number changed, and passes splits those moments wherever a band's number drops; the
 * hold, seam, missing and lateness figures are computed from these lists. Sound takes a parallel
 * path: soundMarks decodes numbers from the samples, and soundOffsets pairs them with the frames.
 * Nothing is kept between calls, and the lists are expected in time order, because the code takes
 * differences of neighbours and treats the first match as the earliest.
 */
#include "VideoScreenFigures.h"

#include "app/Playback/GeneratedMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <set>

namespace vorlane::bench {

namespace {

constexpr int bars = 16;

double toMs(qint64 ns)
{
    return double(ns) / 1e6;
}

// The power of one frequency in a piece of sound (Goertzel).
double tonePower(const float* samples, int count, double hz, int rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (int n = 0; n < count; ++n) {
        const double current = samples[n] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // This is the squared magnitude, so phase does not matter. A sine of amplitude A at exactly
    // this frequency gives about (A * count / 2)^2, the form in which spelledNumber states its
    // least power.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The number a picture's sound spells from its first tone on; none when a
// tone is missing or unclear.
std::optional<int> spelledNumber(const float* tones, int rate)
{
    // The edges of each tone are left out: there the neighbours blur it.
    constexpr int edge = 10;
    constexpr int length = test::screenSound::bitSamples - 2 * edge;
    // A tone at a tenth of full scale still counts.
    constexpr double least = (0.1 * length / 2) * (0.1 * length / 2);
    int number = 0;
    for (int bit = 0; bit < test::screenSound::bits; ++bit) {
        const float* piece = tones + bit * test::screenSound::bitSamples + edge;
        const double zero = tonePower(piece, length, test::screenSound::zeroHz, rate);
        const double one = tonePower(piece, length, test::screenSound::oneHz, rate);
        // The stronger tone needs enough power of its own, which rules out silence, and four times
        // the power of the other, which is twice its amplitude. One doubtful tone discards the
        // whole number, since a single wrong bit would name another picture.
        if (std::max(zero, one) < least || std::max(zero, one) < 4.0 * std::min(zero, one)) {
            return std::nullopt;
        }
        // The first tone is the highest bit: one, zero, one builds 1, 2, 5.
        number = (number << 1) | (one > zero ? 1 : 0);
    }
    return number;
}

} // namespace

BandReading readBand(const uchar* pixels, int width)
{
    BandReading reading;
    if (!pixels || width < 2 * bars) {
        return reading;
    }
    std::array<double, bars> red{};
    std::array<double, bars> green{};
    std::array<double, bars> blue{};
    // A few pixels around each bar's centre, so that one pixel of a blurred
    // edge or a compression artefact decides nothing.
    const int spread = std::max(1, width / (bars * 8));
    for (int bar = 0; bar < bars; ++bar) {
        // For a width of 1280 the bars are 80 pixels wide, the centres run from 40 to 1240, and a
        // spread of 10 averages 21 pixels per bar. The product is formed in 64 bits so that it
        // cannot overflow an int.
        const int centre = int(qint64(width) * (2 * bar + 1) / (2 * bars));
        int count = 0;
        for (int x = centre - spread; x <= centre + spread; ++x) {
            const uchar* pixel = pixels + qsizetype(x) * 4;
            blue[bar] += pixel[0];
            green[bar] += pixel[1];
            red[bar] += pixel[2];
            ++count;
        }
        red[bar] /= count;
        green[bar] /= count;
        blue[bar] /= count;
    }
    // Sorted on a copy, because nth_element reorders its input and the loop below needs the reds
    // in bar order. With the median as the common level, a few spoilt bars do not shift what the
    // others are compared against.
    std::array<double, bars> sorted = red;
    std::nth_element(sorted.begin(), sorted.begin() + bars / 2, sorted.end());
    const double level = sorted[bars / 2];
    // Set before the checks below, so a reading without a number still tells how bright the row
    // was.
    reading.strength = std::clamp(level / 255.0, 0.0, 1.0);
    // Below this level the two green limits are too close to tell apart: at 12 they are 4.2 and
    // 7.8.
    if (level < 12.0) {
        return reading;
    }
    int number = 0;
    // At a level of 200, a bar's red may differ by 60, its blue may reach 68, green from 130 up is
    // a 1 and green up to 70 is a 0. Anything between ends the reading without a number. At low
    // levels the fixed 8 takes over as the red tolerance, since 30 percent of 20 would allow only
    // 6.
    for (int bar = 0; bar < bars; ++bar) {
        // Grey (the idle picture, a blend with the grey half) has blue; the bars have none.
        if (std::abs(red[bar] - level) > std::max(8.0, 0.3 * level) || blue[bar] > 0.3 * level + 8.0) {
            return reading;
        }
        int bit = 0;
        if (green[bar] >= 0.65 * level) {
            bit = 1;
        } else if (green[bar] > 0.35 * level) {
            return reading;
        }
        // The leftmost bar is the highest bit.
        number = (number << 1) | bit;
    }
    reading.number = number;
    return reading;
}

double meanLuma(const uchar* pixels, int count)
{
    if (!pixels || count <= 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (int n = 0; n < count; ++n) {
        const uchar* pixel = pixels + qsizetype(n) * 4;
        sum += 0.114 * pixel[0] + 0.587 * pixel[1] + 0.299 * pixel[2];
    }
    return sum / count;
}

std::vector<ShownFrame> newFrames(const std::vector<ScreenReading>& readings, qint64 fromNs, qint64 toNs)
{
    std::vector<ShownFrame> frames;
    // Changed only when a number is read, so 7, unreadable, 7 yields one frame and not two.
    // Readings before the window do not fill it: a picture already up at fromNs counts as new at
    // its first reading inside.
    std::array<std::optional<int>, 2> last;
    for (const ScreenReading& reading : readings) {
        if (reading.ns < fromNs || reading.ns > toNs) {
            continue;
        }
        for (int band = 0; band < 2; ++band) {
            const std::optional<int>& number = reading.bands[size_t(band)].number;
            if (number && number != last[size_t(band)]) {
                frames.push_back(ShownFrame{reading.ns, band, *number});
                last[size_t(band)] = number;
            }
        }
    }
    return frames;
}

std::vector<Pass> passes(const std::vector<ShownFrame>& frames)
{
    std::vector<Pass> all;
    // Each band's open pass, held as an index because push_back may move the passes in memory. The
    // bands are followed separately, so their frames may interleave without ending each other's
    // pass.
    std::array<std::optional<size_t>, 2> current;
    for (const ShownFrame& frame : frames) {
        std::optional<size_t>& index = current[size_t(frame.band)];
        // Numbers 248, 249, 0, 1 in one band give two passes. A new pass receives its frame right
        // below, so no pass is left empty; this condition and seamHoldsMs both rely on that when
        // they take the back or front frame.
        if (!index || frame.number < all[*index].frames.back().number) {
            all.push_back(Pass{frame.band, {}});
            index = all.size() - 1;
        }
        all[*index].frames.push_back(frame);
    }
    return all;
}

double longestHoldMs(const std::vector<ShownFrame>& frames, qint64 endNs)
{
    if (frames.empty()) {
        return 0.0;
    }
    // The last picture has no successor, so its hold runs to endNs; an endNs before it counts as
    // zero.
    qint64 longest = std::max<qint64>(0, endNs - frames.back().ns);
    for (size_t n = 1; n < frames.size(); ++n) {
        longest = std::max(longest, frames[n].ns - frames[n - 1].ns);
    }
    return toMs(longest);
}

std::vector<double> seamHoldsMs(
    const std::vector<ShownFrame>& frames, const std::vector<Pass>& all, qint64 endNs, int inFrame, int unreadable)
{
    std::vector<double> holds;
    for (size_t n = 1; n < all.size(); ++n) {
        const ShownFrame& first = all[n].frames.front();
        // The pass's first frame is looked up in the full list because the pictures just before
        // and after it may belong to the other band.
        const auto at = std::find_if(frames.begin(), frames.end(), [&first](const ShownFrame& frame) {
            return frame.ns == first.ns && frame.band == first.band && frame.number == first.number;
        });
        // Without an earlier picture there is no wait to measure. The pass adds no entry, so the
        // result can be shorter than the number of passes less one.
        if (at == frames.begin() || at == frames.end()) {
            continue;
        }
        const qint64 next = std::next(at) == frames.end() ? endNs : std::next(at)->ns;
        // Counted back from the first picture past the faint ones: a faint
        // picture may be read only some time after it came up.
        qint64 shown = first.ns;
        if (unreadable > 0 && first.number - inFrame <= unreadable) {
            const auto clear = std::find_if(all[n].frames.begin(), all[n].frames.end(),
                [&](const ShownFrame& frame) { return frame.number >= inFrame + unreadable; });
            if (clear != all[n].frames.end()) {
                // With inFrame 0 and unreadable 5, a pass first read as 3 at 960 ms and then as 5
                // at 1000 ms is taken as shown at 1000 - 5 * 40 = 800 ms. After a previous picture
                // at 740 ms the wait is then 60 ms, not 220. The minimum keeps the estimate from
                // falling later than the actual reading.
                shown = std::min(first.ns, clear->ns - (clear->number - inFrame) * videoFrameNs);
            }
        }
        holds.push_back(toMs(std::max(shown - std::prev(at)->ns, next - first.ns)));
    }
    return holds;
}

int unshownFrames(const Pass& pass, int first, int last)
{
    // A set, so that a number shown more than once counts once.
    std::set<int> shown;
    for (const ShownFrame& frame : pass.frames) {
        shown.insert(frame.number);
    }
    int missing = 0;
    for (int number = first; number <= last; ++number) {
        missing += shown.count(number) ? 0 : 1;
    }
    return missing;
}

double behindMs(const Pass& pass)
{
    if (pass.frames.empty()) {
        return 0.0;
    }
    // The moment number 0 would have been due. A pass that begins with 10 at 1000 ms has its start
    // at 600 ms; number 12 is then due at 1080 ms, and coming up at 1100 ms it is 20 ms behind.
    // Early pictures count as zero.
    const qint64 start = pass.frames.front().ns - pass.frames.front().number * videoFrameNs;
    qint64 worst = 0;
    for (const ShownFrame& frame : pass.frames) {
        worst = std::max(worst, frame.ns - start - frame.number * videoFrameNs);
    }
    return toMs(worst);
}

std::optional<double> darkestPercent(const std::vector<ScreenReading>& readings, qint64 fromNs, qint64 toNs)
{
    std::array<std::vector<double>, 2> alone;
    double darkest = 255.0;
    bool hasAny = false;
    for (const ScreenReading& reading : readings) {
        if (reading.ns < fromNs || reading.ns > toNs) {
            continue;
        }
        hasAny = true;
        darkest = std::min(darkest, reading.patchLuma);
        for (size_t band = 0; band < 2; ++band) {
            // The other band must be unreadable, otherwise the patch could hold a blend of both
            // greys.
            if (reading.bands[band].number && reading.bands[band].strength >= 0.85 && !reading.bands[1 - band].number) {
                alone[band].push_back(reading.patchLuma);
            }
        }
    }
    std::optional<double> own;
    for (std::vector<double>& values : alone) {
        // An empty list has to be skipped, since medianOf would return NaN for it.
        if (!values.empty()) {
            const double median = medianOf(values);
            own = own ? std::min(*own, median) : median;
        }
    }
    if (!hasAny || !own || *own <= 0.0) {
        return std::nullopt;
    }
    // With medians of 120 and 100 and a darkest patch of 60 this gives 60 percent.
    return 100.0 * darkest / *own;
}

std::optional<qint64> firstFullStrengthNs(const std::vector<ScreenReading>& readings, qint64 fromNs)
{
    for (const ScreenReading& reading : readings) {
        if (reading.ns < fromNs) {
            continue;
        }
        for (const BandReading& band : reading.bands) {
            if (band.number && band.strength >= 0.97) {
                return reading.ns;
            }
        }
    }
    return std::nullopt;
}

std::optional<qint64> fadeStartNs(const std::vector<ScreenReading>& readings, qint64 fromNs, double fadeSeconds)
{
    // Ends up as the patch of the last reading at or before fromNs, the level from which the fade
    // sets out.
    std::optional<double> before;
    for (const ScreenReading& reading : readings) {
        if (reading.ns <= fromNs) {
            before = reading.patchLuma;
        }
    }
    const std::optional<qint64> fullNs = firstFullStrengthNs(readings, fromNs);
    if (!before || !fullNs) {
        return std::nullopt;
    }
    double full = *before;
    for (const ScreenReading& reading : readings) {
        if (reading.ns == *fullNs) {
            full = reading.patchLuma;
        }
    }
    // Also keeps the division below away from zero.
    if (std::abs(full - *before) < 20.0) {
        return std::nullopt; // too little change to tell the curve
    }
    // The share works for a patch that brightens or darkens, since both differences then change
    // sign together.
    for (const ScreenReading& reading : readings) {
        const double share = (reading.patchLuma - *before) / (full - *before);
        // On the first half of the curve, past what 8 bits can tell.
        if (reading.ns > fromNs && share >= 0.05 && share <= 0.45) {
            // In-out quadratic: share = 2 (t / T)^2 over the first half.
            const double t = fadeSeconds * std::sqrt(share / 2.0);
            // For a fade of 1 s, a share of 0.18 gives t = sqrt(0.09) = 0.3 s, so the fade began
            // 300 ms before this reading.
            return reading.ns - qint64(std::llround(t * 1e9));
        }
    }
    return std::nullopt;
}

qint64 MonitorRecord::heardNs(qint64 sample) const
{
    // Finds the first piece whose end lies past the sample; since endSample is exclusive, a sample
    // equal to it belongs to the next piece. The pieces must be in rising order of endSample.
    const auto piece = std::upper_bound(pieces.begin(), pieces.end(), sample,
        [](qint64 value, const Piece& entry) { return value < entry.endSample; });
    if (piece == pieces.end()) {
        return pieces.empty() ? 0 : pieces.back().readNs;
    }
    // At 48000 samples per second, sample 2400 of a piece that ends at 4800 and was read at 1000
    // ms was heard at 950 ms.
    const qint64 counted = piece->readNs - (piece->endSample - sample) * 1'000'000'000 / rate;
    return piece == pieces.begin() ? counted : std::max(counted, std::prev(piece)->readNs);
}

qint64 MonitorRecord::arrivalNs(qint64 sample) const
{
    const auto piece = std::upper_bound(pieces.begin(), pieces.end(), sample,
        [](qint64 value, const Piece& entry) { return value < entry.endSample; });
    return piece == pieces.end() ? (pieces.empty() ? 0 : pieces.back().readNs) : piece->readNs;
}

std::vector<SoundMark> soundMarks(const MonitorRecord& record)
{
    namespace code = test::screenSound;
    // Silence is below the quiet level; a tone starts on a sample above the
    // onset level, the first sample after its zero crossing.
    constexpr float quietLevel = 0.03f;
    constexpr float onsetLevel = 0.08f;
    constexpr int leastGap = code::gapSamples * 3 / 4;
    constexpr int toneSamples = code::bits * code::bitSamples;
    std::vector<SoundMark> marks;
    const auto total = qint64(record.samples.size());
    qint64 quiet = 0;
    // The upper limit leaves room for a whole code from n - 1 on, so spelledNumber does not read
    // past the samples.
    for (qint64 n = 1; n + toneSamples < total; ++n) {
        const float level = std::abs(record.samples[size_t(n)]);
        if (level < quietLevel) {
            ++quiet;
            continue;
        }
        // A sample between the two levels ends the silence without starting a tone. After a failed
        // decoding, too, the count restarts, and a new attempt needs a fresh gap.
        if (quiet >= leastGap && level > onsetLevel) {
            const qint64 start = n - 1;
            if (const std::optional<int> number = spelledNumber(record.samples.data() + start, record.rate)) {
                // The gap comes before the tones, so its full length is taken off to reach the
                // beginning of the picture's sound, even if fewer quiet samples were counted.
                const qint64 begin = record.heardNs(start) - qint64(code::gapSamples) * 1'000'000'000 / record.rate;
                marks.push_back(SoundMark{*number, begin, record.arrivalNs(start)});
                // Together with the loop's own increment this continues on the first sample after
                // the tones, so they are not searched for another onset.
                n = start + toneSamples - 1;
            }
        }
        quiet = 0;
    }
    return marks;
}

std::vector<std::pair<SoundMark, double>> soundOffsets(
    const std::vector<SoundMark>& marks, const std::vector<ShownFrame>& frames)
{
    std::map<int, qint64> shown;
    for (const ShownFrame& frame : frames) {
        // The sound carries only the low bits, so the picture number is reduced to match. emplace
        // keeps an existing entry: among pictures with the same code, the first in the list
        // counts.
        shown.emplace(frame.number % (1 << test::screenSound::bits), frame.ns);
    }
    std::vector<std::pair<SoundMark, double>> offsets;
    for (const SoundMark& mark : marks) {
        if (const auto picture = shown.find(mark.number); picture != shown.end()) {
            offsets.emplace_back(mark, toMs(mark.ns - picture->second));
        }
    }
    return offsets;
}

double medianOf(std::vector<double> values)
{
    if (values.empty()) {
        return std::nan("");
    }
    // With an even count this is the upper of the two middle values: 3 for 1, 2, 3, 4. The values
    // are taken by copy because nth_element reorders them.
    const auto middle = values.begin() + qsizetype(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

LaunchFigures launchFigures(const std::vector<std::pair<qint64, std::string>>& lines, qint64 endNs)
{
    LaunchFigures figures;
    std::optional<qint64> paused;
    std::optional<qint64> playing;
    std::vector<std::pair<qint64, qint64>> rendered; // arrival, picture time
    for (const auto& [ns, line] : lines) {
        if (line.find("Setting pipeline to PAUSED") != std::string::npos) {
            paused = ns;
        } else if (line.find("Pipeline is PREROLLED") != std::string::npos && paused) {
            figures.openMs = toMs(ns - *paused);
        } else if (line.find("Setting pipeline to PLAYING") != std::string::npos) {
            playing = ns;
        } else if (line.find("last-message = chain") != std::string::npos) {
            // "pts: 0:00:04.040000000"
            const size_t at = line.find("pts: ");
            unsigned hours = 0;
            unsigned minutes = 0;
            double seconds = 0.0;
            // The 5 skips "pts: ". A line whose time does not parse in full is not counted as a
            // rendered picture.
            if (at != std::string::npos
                && std::sscanf(line.c_str() + at + 5, "%u:%u:%lf", &hours, &minutes, &seconds) == 3) {
                const auto time = qint64(std::llround((hours * 3600.0 + minutes * 60.0 + seconds) * 1e9));
                rendered.emplace_back(ns, time);
            }
        }
    }
    figures.rendered = int(rendered.size());
    if (rendered.empty()) {
        return figures;
    }
    if (playing) {
        figures.goMs = toMs(rendered.front().first - *playing);
    }
    // The clock is set so that the first picture is exactly on time; later ones are measured
    // against it.
    const qint64 start = rendered.front().first - rendered.front().second;
    qint64 hold = std::max<qint64>(0, endNs - rendered.back().first);
    qint64 behind = 0;
    for (size_t n = 0; n < rendered.size(); ++n) {
        behind = std::max(behind, rendered[n].first - start - rendered[n].second);
        if (n > 0) {
            hold = std::max(hold, rendered[n].first - rendered[n - 1].first);
            // From 4.04 s to 4.16 s is three steps, so two pictures were skipped. Rounding absorbs
            // small deviations in the printed times, and a step of zero or backwards adds nothing.
            const qint64 step = std::llround(double(rendered[n].second - rendered[n - 1].second) / videoFrameNs);
            figures.skipped += int(std::max<qint64>(0, step - 1));
        }
    }
    figures.holdMaxMs = toMs(hold);
    figures.behindMaxMs = toMs(behind);
    return figures;
}

} // namespace vorlane::bench
