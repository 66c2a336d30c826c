/*
 * Answers questions about a recorded timeline: the output behind a lane, a text id for a bar or
 * loop band, a cue's first bar and the latest recorded time. Both kinds of id come from itemID,
 * which joins a UUID with the start as doubleText writes it, so two different starts of one cue
 * get different ids.
 */
#include "Playback/ShowTimeline.h"

#include "Foundation/Uuid.h"

#include <QHashFunctions>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vorlane {

namespace {

// The shortest decimal that reads back as the same double, always with a
// point or an exponent: "0.0", "12.5", "0.0001", "1e-05", "1.5e+20". Numbers
// below 1e-4 and above 2^53 (where doubles stop holding every integer) take
// the exponent form.
QString doubleText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    // The sign bit also catches minus zero, which a comparison with 0 would miss; it becomes
    // "-0.0".
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0.0) {
        return QString::fromStdString(sign + "0.0");
    }
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back exactly: 12.5 gives
    // "1.25e+01", hence digits "125" and exponent 1.
    const auto written
        = std::to_chars(std::begin(buffer), std::end(buffer), std::fabs(value), std::chars_format::scientific);
    const std::string scientific(buffer, written.ptr);
    const auto e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    std::erase(digits, '.');
    const int exponent = std::atoi(scientific.c_str() + e + 1);

    std::string text;
    if (exponent < -4 || std::fabs(value) > 0x1p53) {
        text = digits.substr(0, 1);
        if (digits.size() > 1) {
            text += '.' + digits.substr(1);
        }
        // The exponent is padded to two digits, so 0.00001 becomes "1e-05".
        const std::string power = std::to_string(std::abs(exponent));
        text += std::string(exponent < 0 ? "e-" : "e+") + (power.size() < 2 ? "0" : "") + power;
    } else if (exponent < 0) {
        // For 0.0001 the exponent is -4, so three zeros follow the point before the digit 1.
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // Exponent 1 puts two digits before the point: "125" becomes "12.5", while 20 has only the
        // digit "2" and is padded to "20.0".
        const auto integral = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integral) {
            text = digits + std::string(integral - digits.size(), '0') + ".0";
        } else {
            text = digits.substr(0, integral) + '.' + digits.substr(integral);
        }
    }
    return QString::fromStdString(sign + text);
}

QString itemID(const QUuid& id, double start)
{
    return uuidText(id) + QLatin1Char('-') + doubleText(start);
}

} // namespace

std::optional<QUuid> TimelineLane::outputID() const
{
    if (const auto* output = std::get_if<Output>(&lane)) {
        return output->id;
    }
    return std::nullopt;
}

size_t qHash(const TimelineLane& lane, size_t seed) noexcept
{
    // The leading 0 or 1 keeps the two kinds of lane apart, and the id does so for output lanes.
    if (const auto id = lane.outputID()) {
        return qHashMulti(seed, 0, *id);
    }
    return qHashMulti(seed, 1);
}

QString TimelineBar::id() const
{
    return itemID(cueID, start);
}

QString TimelineLoop::id() const
{
    return itemID(groupID, start);
}

const TimelineBar* ShowTimeline::bar(const QUuid& cueID) const
{
    const auto found
        = std::find_if(bars.begin(), bars.end(), [&](const TimelineBar& item) { return item.cueID == cueID; });
    return found == bars.end() ? nullptr : &*found;
}

double ShowTimeline::lastEvent() const
{
    std::optional<double> latest;
    // Skips times that were not recorded, so a bar still open at the end counts only with what it
    // reached.
    const auto see = [&latest](std::optional<double> time) {
        if (time && (!latest || *time > *latest)) {
            latest = time;
        }
    };
    for (const TimelineBar& item : bars) {
        see(item.start);
        see(item.appear);
        see(item.end);
        see(item.visibleUntil);
    }
    for (const TimelineLoop& loop : loops) {
        see(loop.start);
        see(loop.end);
    }
    for (const double time : goTimes) {
        see(time);
    }
    return latest.value_or(0.0);
}

} // namespace vorlane
