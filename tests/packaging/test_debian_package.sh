#!/usr/bin/env bash
# The Debian package as a school's technician gets it: made with cpack from the build
# folder's program, it has a real maintainer, a description of several lines, the copyright
# file and a changelog, the desktop entry that names the window's class, and lintian
# reports no error about it.
# Usage: test_debian_package.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/../../scripts/lib/packages.sh"
install_packages lintian dpkg-dev || exit 1

work=$(mktemp -d /tmp/micrometro-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    local text=$1
    shift
    if "$@"; then echo "ok: $text"; else
        echo "FAIL: $text"
        failures=$((failures + 1))
    fi
}

if ! (cd "$work" && cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1); then
    echo "FAIL: cpack could not make the package"
    cat "$work/cpack.log"
    exit 1
fi
deb=$(find "$work" -maxdepth 1 -name 'micrometro_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package in $work"; ls "$work"; exit 1; }
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"

dpkg-deb --field "$deb" >"$work/control"
maintainer=$(sed -n 's/^Maintainer: //p' "$work/control")
check "maintainer '$maintainer' is a name and an address on a real domain" \
    grep -Eq '^[^<]+ <[^@ ]+@[a-z0-9-]+(\.[a-z0-9-]+)+>$' <<<"$maintainer"
check "the maintainer is not on this machine" test "${maintainer/@localhost/}" = "$maintainer"
check "the description is plain text (no markup escapes)" \
    test -z "$(grep -E '&[a-z]+;' "$work/control")"
check "the description has a summary and at least five lines more" \
    test "$(awk '/^Description:/{on=1; next} on && /^ /{n++} on && !/^ /{on=0} END{print n+0}' \
        "$work/control")" -ge 5
check "it depends on the libraries it links (from dpkg-shlibdeps)" \
    grep -Eq '^Depends: .*libglut' "$work/control"

dpkg-deb --contents "$deb" >"$work/contents"
for path in ./usr/bin/micrometro ./usr/share/doc/micrometro/copyright \
    ./usr/share/doc/micrometro/changelog.gz ./usr/share/applications/micrometro.desktop \
    ./usr/share/icons/hicolor/128x128/apps/micrometro.png; do
    check "it holds $path" grep -Eq " ${path//./\\.}\$" "$work/contents"
done
check "files and folders belong to root" test -z "$(awk '$2 != "root/root"' "$work/contents")"
dpkg-deb --extract "$deb" "$work/root"
check "the copyright file names the licences of what is linked" \
    grep -q 'Apache License 2.0' "$work/root/usr/share/doc/micrometro/copyright"
check "the changelog's entry is this version" \
    test "$(zcat "$work/root/usr/share/doc/micrometro/changelog.gz" | head -n 1 | sed 's/.*(\(.*\)).*/\1/')" \
        = "$(sed -n 's/^Version: //p' "$work/control")"
check "the desktop entry names the window's class" \
    grep -qx 'StartupWMClass=micrometro' "$work/root/usr/share/applications/micrometro.desktop"

# Errors only: warnings and notes are shown for the record.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
sed 's/^/    lintian: /' "$work/lintian.txt"
check "lintian reports no error" test -z "$(grep '^E: ' "$work/lintian.txt")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
