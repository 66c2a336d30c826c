#pragma once

#include "Foundation/Error.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vorlane {

// The one way durations are written and read in the interface. There is no
// hours field when formatting: 3725.5 s is "62:05.50".
namespace TimeFormat {

// "%d:%02d", remaining time rounded up to whole seconds.
QString countdown(double seconds);
// "%d:%02d", elapsed time rounded down to whole seconds.
QString elapsed(double seconds);
// "%d:%02d.%02d", rounded to hundredths, halves away from zero.
QString string(double seconds);

// Reads "90", "1,5", "1:30", "1:02:03,5" and the like; none for anything else.
// Only spaces and tabs around the text are ignored.
std::optional<double> seconds(QStringView text);

} // namespace TimeFormat

// The rejection of a text by TimeParseStrategy.
class TimeFormatError final : public Error {
public:
    QString description() const override;
};

// Formatting of seconds for duration fields: TimeFormat::string.
struct TimeFormatStyle {
    QString format(double seconds) const { return TimeFormat::string(seconds); }
    friend bool operator==(const TimeFormatStyle&, const TimeFormatStyle&) = default;
};

// Parsing of duration fields: TimeFormat::seconds, or TimeFormatError.
struct TimeParseStrategy {
    double parse(QStringView text) const;
    friend bool operator==(const TimeParseStrategy&, const TimeParseStrategy&) = default;
};

} // namespace vorlane
