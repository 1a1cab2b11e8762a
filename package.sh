#!/usr/bin/env bash
# Builds the Debian package quenvale_VERSION_amd64.deb into this folder (the demo
# built in build-package/, installed for /usr and packed by CPack), installing
# what the build needs first as setup.sh does, and shows its Depends line and what
# lintian says of it. Install it with: sudo apt-get install ./quenvale_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
exec "$root/scripts/setup.sh" package
