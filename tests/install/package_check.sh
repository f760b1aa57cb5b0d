#!/usr/bin/env bash
# Installs the build into a scratch root (DESTDIR=... cmake --install), checks the installed
# files, builds the Debian package with cpack -G DEB and inspects it with dpkg-deb.
# Skips (exit 77) where dpkg-deb or dpkg-shlibdeps is missing.
# Usage: package_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not installed: skipped"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { # MESSAGE COMMAND...
  local message=$1
  shift
  if ! "$@"; then
    echo "FAIL: $message"
    fail=1
  fi
}

expected=(
  usr/bin/siftlab
  usr/bin/histogram
  usr/bin/siftlab-cli
  usr/bin/siftlab-lab
  usr/share/applications/siftlab.desktop
  usr/share/applications/histogram.desktop
  usr/share/icons/hicolor/scalable/apps/siftlab.svg
  usr/share/icons/hicolor/scalable/apps/histogram.svg
  usr/share/man/man1/siftlab-cli.1.gz
  usr/share/doc/siftlab/copyright
  usr/share/doc/siftlab/changelog.gz
)

# 1. cmake --install into a scratch root.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
echo "installed files:"
(cd "$work/root" && find . -type f | sort)
for f in "${expected[@]}"; do
  check "cmake --install did not put $f" test -f "$work/root/$f"
done
for f in siftlab histogram siftlab-cli siftlab-lab; do
  check "$f is not executable" test -x "$work/root/usr/bin/$f"
done
installed=$(cd "$work/root" && find . -type f | wc -l)
check "cmake --install put $installed files, not ${#expected[@]}" test "$installed" -eq "${#expected[@]}"

apps=$work/root/usr/share/applications
for d in siftlab histogram; do
  check "$d.desktop: no Russian name" grep -q '^Name\[ru\]=' "$apps/$d.desktop"
  check "$d.desktop: no Russian comment" grep -q '^Comment\[ru\]=' "$apps/$d.desktop"
  check "$d.desktop: categories" grep -qx 'Categories=Science;Education;' "$apps/$d.desktop"
  check "$d.desktop: icon" grep -qx "Icon=$d" "$apps/$d.desktop"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    check "$d.desktop is not valid" desktop-file-validate "$apps/$d.desktop"
  fi
done
if command -v xmllint >/dev/null 2>&1; then
  for icon in siftlab histogram; do
    check "$icon.svg is not well-formed XML" xmllint --noout "$work/root/usr/share/icons/hicolor/scalable/apps/$icon.svg"
  done
fi
if command -v man >/dev/null 2>&1; then
  check "the man page does not format" sh -c "man -l '$work/root/usr/share/man/man1/siftlab-cli.1.gz' 2>&1 >/dev/null | (! grep -q .)"
fi
# The man page is written from the help: every command of the program has its section.
man_text=$(gzip -dc "$work/root/usr/share/man/man1/siftlab-cli.1.gz")
for command in $("$work/root/usr/bin/siftlab-cli" --help | sed -n 's/^  \([a-z][a-z0-9-]*\) \+.*/\1/p'); do
  check "the man page lacks the command $command" grep -qx "\.SS $command" <<<"$man_text"
done
check "the installed CLI does not run" sh -c "'$work/root/usr/bin/siftlab-cli' --help | grep -q '^  export'"
# The report and journal commands run the companion program installed beside the CLI.
check "the installed CLI does not find siftlab-lab" sh -c "'$work/root/usr/bin/siftlab-cli' report 2>&1 | grep -q 'нужен параметр --sample'"
check "the installed CLI does not find siftlab-lab for the journal" sh -c "'$work/root/usr/bin/siftlab-cli' journal --help | grep -q 'journal list'"

# 2. cpack -G DEB.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/package/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb" >"$work/contents"
cat "$work/contents"
for f in "${expected[@]}"; do
  check "the package lacks /$f" grep -q " \./$f\$" "$work/contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
for lib in libqt6widgets6 libqt6charts6 libqt6svg6 libqt6printsupport6 libjpeg62-turbo libpng16-16 libtiff6 libc6; do
  check "Depends lacks $lib" grep -q "\b$lib\b" <<<"$depends"
done
check "qt6-translations-l10n is not recommended" grep -q qt6-translations-l10n <<<"$(dpkg-deb -f "$deb" Recommends)"
check "package name" test "$(dpkg-deb -f "$deb" Package)" = siftlab
# One version: the package's is what every program says it is.
version=$(dpkg-deb -f "$deb" Version)
for program in siftlab histogram siftlab-cli; do
  check "$program --version does not say $version" test "$("$work/root/usr/bin/$program" --version)" = "$program $version"
done
check "the package names a placeholder homepage" test -z "$(dpkg-deb -f "$deb" Homepage)"
check "the maintainer is on localhost" sh -c "dpkg-deb -f '$deb' Maintainer | (! grep -q localhost)"
if command -v lintian >/dev/null 2>&1; then
  lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  check "lintian reports errors" sh -c "! grep -q '^E: ' '$work/lintian.log'"
fi
exit $fail
