#!/usr/bin/env bash
# The teacher's register as a school installs it on Linux: `cmake --install` and the
# Debian package put the page in the data folder (share/micrometro/registro.html), a
# command that opens it and a desktop entry "Micrometro – Registro" that runs the command;
# the command hands the installed page to the desktop's opener (a stand-in xdg-open here,
# which writes down what it was given), also when called through a link.
# Usage: test_register_install.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install"; }
page="$prefix/share/micrometro/registro.html"
entry="$prefix/share/applications/micrometro-registro.desktop"
command="$prefix/bin/micrometro-registro"
cmp -s "$page" "$build/registro.html" || fail "the installed page is not the one built"
grep -q '<script>' "$page" && ! grep -q '<script src=' "$page" ||
    fail "the page's script is not inlined"
[ -x "$command" ] || fail "no command $command"
grep -qx 'Name=Micrometro – Registro' "$entry" || fail "the desktop entry's name"
grep -qx 'Exec=micrometro-registro' "$entry" || fail "the desktop entry's command"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
fi

# The command, directly and through a link elsewhere (as /usr/bin links may be), gives the
# opener the installed page.
mkdir -p "$work/bin" "$work/links"
cat >"$work/bin/xdg-open" <<'STUB'
#!/bin/sh
echo "$*" >>"$OPENED"
STUB
chmod +x "$work/bin/xdg-open"
ln -s "$command" "$work/links/micrometro-registro"
export OPENED="$work/opened"
for run in "$command" "$work/links/micrometro-registro"; do
    : >"$OPENED"
    PATH="$work/bin:$PATH" "$run" || fail "$run ended with $?"
    [ "$(cat "$OPENED")" = "$(readlink -f "$page")" ] || fail "$run opened '$(cat "$OPENED")'"
done
# Without the page it says so instead of opening nothing.
rm "$page"
: >"$OPENED"
said=$(PATH="$work/bin:$PATH" "$command" 2>&1) && fail "no page, yet status 0"
[[ "$said" == *"registro.html is missing"* ]] || fail "no page: said '$said'"
[ ! -s "$OPENED" ] || fail "no page, yet the opener ran"

# The Debian package holds the same files under /usr and depends on xdg-utils.
if command -v dpkg-shlibdeps >/dev/null 2>&1; then
    (cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) ||
        { tail -n 20 "$work/cpack.log"; fail "cpack"; }
    deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n 1)
    if [ -n "$deb" ]; then
        dpkg-deb -c "$deb" >"$work/contents"
        for file in ./usr/share/micrometro/registro.html ./usr/bin/micrometro-registro \
            ./usr/share/applications/micrometro-registro.desktop; do
            grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
        done
        dpkg-deb -f "$deb" Depends | grep -q 'xdg-utils' || fail "the package does not depend on xdg-utils"
    else
        fail "cpack made no package"
    fi
else
    echo "skipped: the Debian package (no dpkg-shlibdeps: install dpkg-dev)"
fi

[ "$failures" -eq 0 ] && echo "register install checks passed"
exit $((failures > 0))
