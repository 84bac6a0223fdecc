#!/usr/bin/env bash
# The package-install helper that every script uses (scripts/lib/packages.sh): what it
# finds missing and what it would install, checked without installing anything. apt-get
# and sudo are stand-ins on PATH that write down how they were called, so nothing reaches
# the system.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Stand-ins: apt-get logs its arguments and fails for a package Debian does not have.
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_LOG"
case " $* " in *" no-such-package-xyz "*) echo "E: Unable to locate package no-such-package-xyz" >&2; exit 100 ;; esac
exit 0
STUB
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/apt-get" "$work/bin/sudo"
export STUB_LOG="$work/apt.log"
export PATH="$work/bin:$PATH"
helper="$repo/scripts/lib/packages.sh"

# 1. Which packages are missing: an installed one is not, an unknown one is.
missing=$(bash "$helper" missing bash no-such-package-xyz)
[ "$missing" = no-such-package-xyz ] || fail "missing: expected only no-such-package-xyz, got '$missing'"

# 2. A dry run says what it would install and calls no apt-get.
: >"$STUB_LOG"
said=$(MICROMETRO_INSTALL_DRY_RUN=1 bash "$helper" install bash no-such-package-xyz 2>&1)
[ "$said" = "would install: no-such-package-xyz" ] || fail "dry run said '$said'"
[ ! -s "$STUB_LOG" ] || fail "dry run called apt-get: $(cat "$STUB_LOG")"

# 3. Nothing missing: no apt-get at all, success.
: >"$STUB_LOG"
bash "$helper" install bash 2>/dev/null || fail "installing an installed package failed"
[ ! -s "$STUB_LOG" ] || fail "apt-get called with nothing missing: $(cat "$STUB_LOG")"

# 4. A real install updates the lists first, asks for the missing names only, and a
#    failure is reported and returned.
: >"$STUB_LOG"
said=$(bash "$helper" install bash no-such-package-xyz 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "a package that cannot be installed returned success"
grep -q "could not install: no-such-package-xyz" <<<"$said" || fail "no failure message: '$said'"
first=$(sed -n 1p "$STUB_LOG")
second=$(sed -n 2p "$STUB_LOG")
[[ "$first" == "apt-get update"* ]] || fail "lists not updated first: '$first'"
[[ "$second" == "apt-get install"*" no-such-package-xyz" ]] || fail "install call: '$second'"
[[ "$second" != *" bash"* ]] || fail "asked to install an installed package: '$second'"

# 5. The Windows tools script, on a machine without the cross-compilers (dpkg-query knows
#    none of them) and without the means to install them: it says why, and fails.
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_LOG"
[ "$1" = update ] && exit 0
echo "E: no network here" >&2
exit 100
STUB
: >"$STUB_LOG"
said=$(MICROMETRO_CACHE_DIR="$work/cache" bash "$repo/scripts/windows-deps.sh" 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] || fail "windows-deps.sh succeeded without its compilers"
grep -q "installing: .*g++-mingw-w64-x86-64-posix" <<<"$said" ||
    fail "windows-deps.sh did not try to install the compilers: '$said'"
grep -q "could not be installed" <<<"$said" || fail "windows-deps.sh did not say why: '$said'"

if [ "$failures" -eq 0 ]; then echo "ok: package helper"; fi
exit "$failures"
