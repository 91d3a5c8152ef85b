#!/usr/bin/env bash
# Writes docs/configuration.md afresh from the tool's key reference (footplate
# keys --markdown), and the beacon types of docs/scenario.md from the plug-in's
# table (footplate_docs); a test fails while a committed file differs.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/native/footplate ] || scripts/build.sh
cmake --build build/native --target footplate footplate_docs >/dev/null
build/native/footplate keys --markdown > docs/configuration.md
build/native/footplate_docs scenario < docs/scenario.md > docs/scenario.md.new
mv docs/scenario.md.new docs/scenario.md
echo "docs/configuration.md and docs/scenario.md written"
