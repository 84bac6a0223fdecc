#!/usr/bin/env bash
# Debian packages for the project's scripts: which of a list are missing, and installing
# those. Every script that installs something sources this file, so there is one way to do
# it. Also runs as a command: bash scripts/lib/packages.sh missing|install NAME...
#
#   missing_packages NAME...                  prints each name that is not installed
#   install_packages [--recommends] NAME...   installs the missing ones (apt-get update
#                                             first); without --recommends, no recommended
#                                             packages come with them
#
# With MICROMETRO_INSTALL_DRY_RUN=1, install_packages prints what it would install
# ("would install: NAME...") and installs nothing. Messages go to standard error.

missing_packages() {
    local name
    for name in "$@"; do
        # dpkg-query fails for a name it has never seen: that, too, is a missing package.
        case "$(dpkg-query -W -f='${db:Status-Abbrev}' "$name" 2>/dev/null || true)" in
        ii*) ;;
        *) printf '%s\n' "$name" ;;
        esac
    done
}

install_packages() {
    local recommends=--no-install-recommends
    if [ "${1:-}" = --recommends ]; then
        recommends=
        shift
    fi
    local missing
    mapfile -t missing < <(missing_packages "$@")
    [ "${#missing[@]}" -gt 0 ] || return 0
    if [ "${MICROMETRO_INSTALL_DRY_RUN:-0}" = 1 ]; then
        echo "would install: ${missing[*]}" >&2
        return 0
    fi
    echo "installing: ${missing[*]}" >&2
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    # A fresh machine may have no package lists yet, or stale ones.
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq \
        -o DPkg::Lock::Timeout=900 >&2; then
        echo "could not update the package lists (no network, or no apt rights?)" >&2
        return 1
    fi
    # shellcheck disable=SC2086 # $recommends is one option or nothing
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        -o DPkg::Lock::Timeout=900 $recommends "${missing[@]}" >&2; then
        echo "could not install: ${missing[*]}" >&2
        return 1
    fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
    missing) shift && missing_packages "$@" ;;
    install) shift && install_packages "$@" ;;
    *)
        echo "usage: packages.sh missing|install [--recommends] NAME..." >&2
        exit 2
        ;;
    esac
fi
