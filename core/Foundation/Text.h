#pragma once

#include <QChar>
#include <QStringView>

namespace vorlane {

// A blank is a tab or a space character (every space separator, as in U+00A0).
// Line breaks are not blanks: texts typed into single-line fields keep them.
inline bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The text without blanks at either end; line breaks stay.
inline QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

} // namespace vorlane
