#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vorlane {

// A name read from a project or an archive may have been written anywhere. It
// names a file inside its folder only when it is exactly one path component:
// not empty, not "." or "..", without "/" and without NUL. Anything else names
// no file, so that no stored name can reach outside its folder.
bool isSinglePathComponent(QStringView name) noexcept;

// Invisible characters that change how a name is shown without being seen: the
// C1 controls, the marks, embeddings, overrides and isolates of text direction
// (with which "\u202Egnp.exe.png" reads "png.exe.png"), and the line and
// paragraph separators.
bool isInvisibleFormat(char16_t unit) noexcept;

// A name from outside (a file name, a project from elsewhere) as the operator
// may see it: invisible format characters removed, every other control
// character (line break, tab …) a space, and a byte of a file name that was no
// valid UTF-8 the replacement character.
QString cleanedDisplayName(QStringView name);

// File names on this system are bytes, mostly but not always UTF-8. A name
// that is no valid UTF-8 ("caf\xE9.png" from an old camera or a Windows
// stick) would come out of QFile::decodeName with replacement characters and
// never find its file again. These two keep every byte: decoding gives
// QFile::decodeName's text when that round-trips, else each byte that is no
// part of valid UTF-8 becomes the lone surrogate U+DC00 + byte; encoding turns
// those back into their bytes and everything else into UTF-8 as
// QFile::encodeName does.
QString fileNameFromNative(QByteArrayView bytes);
QByteArray nativeFileName(QStringView path);

// The path as this system spells it, for a path that was handed over with a
// replacement character where its file's name holds bytes that are no UTF-8
// (as file dialogs and drops deliver it): each such component is looked up in
// its folder, and taken when exactly one entry decodes to it. Any other path,
// and one that matches no entry or several, comes back as it is.
QString existingFilePath(const QString& path);
} // namespace vorlane
