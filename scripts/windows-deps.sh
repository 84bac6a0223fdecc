#!/usr/bin/env bash
# Installs the Windows cross-building tools that are missing and builds static 64-bit
# Windows libraries of freeglut and GLEW from Debian's own source packages, each with its
# own CMake files and cmake/toolchain-mingw-w64-x86_64.cmake, with no change to their
# sources. The result is cached in a prefix named after the versions and a hash of this
# script, the toolchain file and the compiler's version; a later run finds it there and
# downloads nothing. The prefix is printed on the last line of standard output:
#
#   prefix=$(bash scripts/windows-deps.sh | tail -1)
#
# The sources come through a private APT configuration (own source list with source
# entries, own package lists, cache and state) so the system's APT set-up is left alone.
#
# Environment:
#   MICROMETRO_CACHE_DIR   cache root (default: $XDG_CACHE_HOME/micrometro or
#                          ~/.cache/micrometro); the prefix is under windows-deps/ there
#   JOBS                   parallel compile jobs (default: 2)
set -euo pipefail

FREEGLUT_VERSION=3.4.0
GLEW_VERSION=2.2.0

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
toolchain="$repo/cmake/toolchain-mingw-w64-x86_64.cmake"
cache_root="${MICROMETRO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/micrometro}/windows-deps"
jobs="${JOBS:-2}"

log() { echo "windows-deps: $*" >&2; }
die() {
  log "error: $*"
  exit 1
}

# --- Host tools ---------------------------------------------------------------------
source "$here/lib/packages.sh"
install_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  binutils-mingw-w64-x86-64 cmake make pkg-config dpkg-dev xz-utils ||
  die "the cross-compilers are missing and could not be installed (messages above)"

# --- Cache key ----------------------------------------------------------------------
compiler_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
hash=$( (cat "${BASH_SOURCE[0]}" "$toolchain" && echo "$compiler_version") |
  sha256sum | cut -c1-16)
key="freeglut-${FREEGLUT_VERSION}_glew-${GLEW_VERSION}_${hash}"
prefix="$cache_root/$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# --- Cold build ---------------------------------------------------------------------
mkdir -p "$cache_root"
# Two builds started at once (a build and a test run, say) share the work: the second
# waits for the first and then finds the prefix.
exec 9>"$cache_root/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/micrometro-windows-deps.XXXXXX")
staging="$cache_root/.staging-$$"
cleanup() { rm -rf "$work" "$staging"; }
trap cleanup EXIT

# Private APT configuration: the system's Debian entries, as source entries only (the
# binary package lists are not needed to fetch sources), with lists, cache and state of
# its own.
apt_dir="$work/apt"
mkdir -p "$apt_dir"/{sources.list.d,preferences.d,lists/partial,cache/archives/partial,state}
touch "$apt_dir/sources.list"
debian_entry='debian-archive-keyring|[./]debian\.org/|/debian(-security)?/?([[:space:]]|$)'
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas are separated by blank lines; keep Debian's, make them source entries.
  awk -v RS='' -v ORS='\n\n' -v want="$debian_entry" '
    /(^|\n)Types:[^\n]*deb/ && $0 ~ want && $0 !~ /(^|\n)Enabled:[[:space:]]*no/ {
      gsub(/Types:[^\n]*/, "Types: deb-src")
      print
    }' "$f" >>"$apt_dir/sources.list.d/debian.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  grep -E '^[[:space:]]*deb[[:space:]]' "$f" | grep -E "$debian_entry" |
    sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >>"$apt_dir/sources.list" || true
done
if ! grep -qs . "$apt_dir/sources.list.d/debian.sources" "$apt_dir/sources.list"; then
  die "no Debian entry found in /etc/apt/sources.list{,.d} to fetch sources from"
fi
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::State "$apt_dir/state";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
EOF
export APT_CONFIG="$apt_dir/apt.conf"

# APT downloads as its own unprivileged user when run by root; let it write here.
chmod 755 "$work"
src="$work/src"
mkdir -p "$src"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chown _apt "$src" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
fi

log "fetching the source lists"
if ! apt-get update -q -o APT::Update::Error-Mode=any >"$work/apt-update.log" 2>&1; then
  cat "$work/apt-update.log" >&2
  die "apt-get update with the private source list failed: Debian's source packages cannot be reached"
fi
log "fetching the sources of freeglut and glew"
if ! (cd "$src" && apt-get source -q --download-only freeglut glew) \
  >"$work/apt-source.log" 2>&1; then
  cat "$work/apt-source.log" >&2
  die "apt-get source freeglut glew failed: Debian's source packages cannot be reached"
fi

# APT has checked every file against the signed source lists; unpack them with Debian's
# patches applied.
unpack() { # name upstream-version -> prints the source folder
  local dsc
  dsc=$(find "$src" -maxdepth 1 -name "${1}_${2}-*.dsc" | head -1)
  [ -n "$dsc" ] || die "Debian's $1 is not version $2: $(ls "$src")"
  (cd "$src" && dpkg-source -x "$dsc" "$src/$1") >>"$work/unpack.log" 2>&1 ||
    die "could not unpack $dsc"
  basename "$dsc" .dsc | sed 's/^[^_]*_//'
}
freeglut_debian=$(unpack freeglut "$FREEGLUT_VERSION")
glew_debian=$(unpack glew "$GLEW_VERSION")

# Installed under the final prefix (the pkg-config files record it) but staged beside it,
# so the prefix appears whole or not at all.
build() { # name source-folder target [cmake options...]
  local name=$1 source=$2 target=$3
  shift 3
  log "building $name"
  {
    cmake -S "$source" -B "$work/build-$name" \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@" &&
      cmake --build "$work/build-$name" --target "$target" -j "$jobs" &&
      DESTDIR="$staging" cmake --install "$work/build-$name"
  } >"$work/build-$name.log" 2>&1 || {
    tail -40 "$work/build-$name.log" >&2
    die "building $name failed (log above)"
  }
}
# freeglut as a drop-in GLUT (libglut.a, glut.pc, GL/glut.h), as Debian builds it.
build freeglut "$src/freeglut" freeglut_static \
  -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
  -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_GLES=OFF
# GLEW's CMake files always declare its DLL; only the static library is built and
# installed (BUILD_SHARED_LIBS=OFF selects glew_s for installing).
build glew "$src/glew/build/cmake" glew_s \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_UTILS=OFF

out="$staging$prefix"
# The sysroot ships Windows' GLU (libglu32.a) but no pkg-config file for it, and glew.pc
# requires one.
cat >"$out/lib/pkgconfig/glu.pc" <<EOF
Name: glu
Description: OpenGL utility library of Windows (from the mingw-w64 sysroot)
Version: 1.3
Libs: -lglu32 -lopengl32
EOF
# Licence texts travel with every program linked against these libraries.
licences="$out/share/licenses"
mkdir -p "$licences/freeglut" "$licences/glew"
cp "$src/freeglut/COPYING" "$licences/freeglut/COPYING"
cp "$src/freeglut/debian/copyright" "$licences/freeglut/debian-copyright"
cp "$src/glew/LICENSE.txt" "$licences/glew/LICENSE.txt"
cp "$src/glew/debian/copyright" "$licences/glew/debian-copyright"
cat >"$out/share/micrometro-windows-deps.txt" <<EOF
freeglut $freeglut_debian (Debian source package)
glew $glew_debian (Debian source package)
gcc-mingw-w64-x86-64-posix $compiler_version
built $(date -u +%Y-%m-%dT%H:%M:%SZ) in $(($(date +%s) - started)) s
EOF
touch "$out/.complete"
rm -rf "$prefix"
mv "$out" "$prefix"
log "built in $(($(date +%s) - started)) s: $prefix"
echo "$prefix"
