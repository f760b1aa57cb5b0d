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
  usr/share/mime/packages/siftlab-results.xml
  usr/share/man/man1/siftlab-cli.1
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
check "histogram.desktop does not open the results MIME type" \
  grep -qx 'MimeType=application/x-siftlab-results;' "$apps/histogram.desktop"
check "the MIME type is not defined" \
  grep -q 'mime-type type="application/x-siftlab-results"' "$work/root/usr/share/mime/packages/siftlab-results.xml"
if command -v xmllint >/dev/null 2>&1; then
  check "the MIME file is not well-formed XML" xmllint --noout "$work/root/usr/share/mime/packages/siftlab-results.xml"
  for icon in siftlab histogram; do
    check "$icon.svg is not well-formed XML" xmllint --noout "$work/root/usr/share/icons/hicolor/scalable/apps/$icon.svg"
  done
fi
if command -v man >/dev/null 2>&1; then
  check "the man page does not format" sh -c "man -l '$work/root/usr/share/man/man1/siftlab-cli.1' 2>&1 >/dev/null | (! grep -q .)"
fi
check "the installed CLI does not run" sh -c "'$work/root/usr/bin/siftlab-cli' --help | grep -q '^  export'"
# The journal command runs the companion program installed beside the CLI.
check "the installed CLI does not find siftlab-lab" sh -c "'$work/root/usr/bin/siftlab-cli' journal --help | grep -q 'journal list'"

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
exit $fail
