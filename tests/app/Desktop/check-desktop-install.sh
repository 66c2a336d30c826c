#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the desktop integration
# from outside: the menu entry is valid and takes files, the icon is where the
# entry names it, and the archive type is known to shared-mime-info.
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
desktop="$prefix/share/applications/de.ostravelk.vorlane.desktop"
test -x "$prefix/bin/vorlane"
test -f "$prefix/share/icons/hicolor/scalable/apps/de.ostravelk.vorlane.svg"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop"
fi
grep -qx 'Exec=vorlane %F' "$desktop"
grep -qx 'Icon=de.ostravelk.vorlane' "$desktop"
grep -qx 'MimeType=application/x-vorlane-archive;' "$desktop"

update-mime-database "$prefix/share/mime"
test -f "$prefix/share/mime/application/x-vorlane-archive.xml"
grep -q 'application/x-vorlane-archive:\*\.vorlane' "$prefix/share/mime/globs2"
echo "desktop integration installs and validates"
