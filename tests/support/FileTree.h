#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace vorlane::test {

// Writes bytes to path, creating missing folders; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Everything below folder as relative path -> contents; folders appear with a
// trailing "/" and empty contents, links as "-> target". Hidden entries count.
std::map<QString, QByteArray> snapshot(const QString& folder);

// The entries of folder (names only, hidden ones included), sorted.
QStringList entries(const QString& folder);

} // namespace vorlane::test
