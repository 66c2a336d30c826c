#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <ostream>

// Readable Qt values in GoogleTest failure messages (texts instead of bytes).
// Found by argument-dependent lookup, so they live in the global namespace like
// the Qt types themselves.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i == 0 ? "" : ", ");
        PrintTo(texts.at(i), out);
    }
    *out << ']';
}

inline void PrintTo(const QUuid& id, std::ostream* out)
{
    *out << id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

inline void PrintTo(const QUrl& url, std::ostream* out)
{
    *out << url.toString().toStdString();
}
