#!/usr/bin/env bash
# Writes docs/configuration.md afresh from the tool's key reference (footplate
# keys --markdown); a test fails while the committed file differs from it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/native/footplate ] || scripts/build.sh
cmake --build build/native --target footplate >/dev/null
build/native/footplate keys --markdown > docs/configuration.md
echo "docs/configuration.md written"
