#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the web page (scripts/web.sh), and beside it another build of it for the update
# tests, and drives the page as a learner would, served from
# 127.0.0.1, in each browser engine: Debian's headless Chromium and Firefox ESR, and
# WebKitGTK (the engine of Safari) on a virtual X screen. The sample server settings of
# packaging/web/server/ are tried on private instances of Apache and nginx: what they send
# (tests/web/server_test.py), and the page's paths in Chromium served by each. The service
# worker's upgrade from earlier pages, and the rules of the cache storage that its Node
# tests fake, are tried in Chromium on small pages of their own (tests/web/worker/). The
# page's own elements are driven by their names in each engine (drawn_page_test.py), and
# its rules' module in Node (tests/page/).
# Screenshots go to build-web-test/ENGINE/ (chromium-apache/, chromium-nginx/ for those).
# Usage: web-test.sh [unittest arguments, such as a test's name]
# (the engines are $DIMERELLO_WEB_ENGINES if set: "chromium firefox webkit" by default; the
# servers $DIMERELLO_WEB_SERVERS: "apache nginx" by default, "" for none)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/web.sh" --target web --target web_other -DDIMERELLO_WERROR=ON
"$top/scripts/deps.sh" web-test
# The web's accessibility checker, which the tests put into the page.
DIMERELLO_AXE=$("$top/scripts/axe-core.sh")
export DIMERELLO_AXE
site=${DIMERELLO_WEB_DIR:-$top/build-web}
build=${DIMERELLO_WASM_BUILD_DIR:-$top/build-wasm}
other=$build/web-other
artefacts=$top/build-web-test
rm -rf "$artefacts"
# Every engine runs, whichever fails first, all side by side, as most of their time goes
# on waiting for a page; each engine's report is shown once it is done.
mkdir -p "$artefacts"
run() {
    # Debian's own Python, which has the packages above, whatever else is first on the PATH.
    # The run's name, its engine, then the unittest arguments.
    /usr/bin/python3 "$top/tests/web/test_page.py" "$2" "$site" "$other" "$artefacts/$1" \
        "${@:3}" >"$artefacts/$1.log" 2>&1
}
failed=()
report() {
    echo "== $1"
    cat "$artefacts/$1.log"
    [ "$2" -eq 0 ] || failed+=("$1")
}
engines=(${DIMERELLO_WEB_ENGINES:-chromium firefox webkit})
servers=(${DIMERELLO_WEB_SERVERS-apache nginx})
names=()
runs=()
for engine in "${engines[@]}"; do
    run "$engine" "$engine" "$@" &
    runs+=($!)
    names+=("$engine")
done
if [[ " ${engines[*]} " == *" firefox "* ]]; then
    /usr/bin/python3 "$top/tests/web/screen_reader_test.py" "$site" \
        >"$artefacts/orca.log" 2>&1 &
    runs+=($!)
    names+=(orca)
fi
if [[ " ${engines[*]} " == *" chromium "* ]]; then
    /usr/bin/python3 "$top/tests/web/worker/worker_chromium_test.py" \
        >"$artefacts/worker.log" 2>&1 &
    runs+=($!)
    names+=(worker)
fi
node "$top/tests/page/module_test.js" "$build/src/page/dimerello_rules.wasm" \
    >"$artefacts/page-module.log" 2>&1 &
runs+=($!)
names+=(page-module)
for engine in "${engines[@]}"; do
    /usr/bin/python3 "$top/tests/web/drawn_page_test.py" "$engine" "$site" \
        "$artefacts/drawn-$engine" >"$artefacts/drawn-$engine.log" 2>&1 &
    runs+=($!)
    names+=("drawn-$engine")
done
if [ ${#servers[@]} -gt 0 ]; then
    # Its classes are named for the servers: Apache, Nginx.
    /usr/bin/python3 "$top/tests/web/server_test.py" "$site" "${servers[@]^}" \
        >"$artefacts/servers.log" 2>&1 &
    runs+=($!)
    names+=(servers)
    # The learner's paths and the visits without network, which are what a server changes;
    # not the voice's tests, which do not depend on the server: three Chromiums at once on
    # the machine's one speech service once left one of them with no voices at all.
    paths=(WholeAndSharp WholeAndSharpAtOneAndAHalf WholeAndSharpAtTwo WholeAndSharpAtThree
        Answering Announcements CancelledTouch Quiz Windows Offline Phone ScreenReader Checked
        Loading)
    [ $# -eq 0 ] || paths=("$@")
    if [[ " ${engines[*]} " == *" chromium "* ]]; then
        for server in "${servers[@]}"; do
            DIMERELLO_WEB_SERVER=$server run "chromium-$server" chromium "${paths[@]}" &
            runs+=($!)
            names+=("chromium-$server")
        done
    fi
fi
for i in "${!names[@]}"; do
    status=0
    wait "${runs[$i]}" || status=$?
    report "${names[$i]}" "$status"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "The web page failed in: ${failed[*]}" >&2
    exit 1
fi
