#!/usr/bin/env bash
# The web pages' npm packages (web/package.json), installed exactly as web/package-lock.json
# names them, offline from npm's cache when it already holds them, and only when
# web/node_modules is missing or older than the lock file. Builds of this checkout that
# run at once take turns (a lock beside node_modules). Sourced by the scripts that build
# a page:
#   install_web_packages
install_web_packages() {
    local web
    web="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../web" && pwd)"
    (
        flock 9
        if [ ! -f "$web/node_modules/.package-lock.json" ] ||
            [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
            (cd "$web" && npm ci --no-audit --no-fund --prefer-offline >&2)
        fi
    ) 9>"$web/node_modules.lock"
}
