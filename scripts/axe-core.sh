#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches axe-core, the web's accessibility checker (the one Lighthouse runs), once, from
# the npm registry into the cache outside the clone, checked against the registry's own
# digest of the version pinned here. Prints the path of its script, which the web page's
# tests put into the page. Usage: axe-core.sh
set -euo pipefail
version=4.14.1
integrity=sha512-FHfa+lmNjQZfJz1q8wKqIDwC6DExcHt/pkjNQb09a3NPjCKg2rhu5qb2S4r76ASyFNNtuFooJpZe37OgudVGtQ==
cache=${DIMERELLO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dimerello}
script=$cache/axe-core-$version/axe.min.js
if [ ! -f "$script" ]; then
    echo "Fetching axe-core $version from the npm registry" >&2
    /usr/bin/python3 - "$version" "$integrity" "$script" <<'PYTHON'
import base64, hashlib, io, os, sys, tarfile, urllib.request
version, integrity, script = sys.argv[1:]
url = f"https://registry.npmjs.org/axe-core/-/axe-core-{version}.tgz"
with urllib.request.urlopen(url, timeout=120) as reply:
    package = reply.read()
digest = "sha512-" + base64.b64encode(hashlib.sha512(package).digest()).decode()
if digest != integrity:
    sys.exit(f"{url} is not the package the registry published ({digest})")
with tarfile.open(fileobj=io.BytesIO(package)) as archive:
    source = archive.extractfile("package/axe.min.js").read()
os.makedirs(os.path.dirname(script), exist_ok=True)
with open(script + ".part", "wb") as out:
    out.write(source)
os.replace(script + ".part", script)
PYTHON
fi
echo "$script"
