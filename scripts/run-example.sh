#!/usr/bin/env bash
# The main job: builds the three libraries and drives the native one through
# a short run of the bundled example train, printing the handles it returns.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh
build/native/footplate_example build/native/ATS.dll examples/basic/ATS.cfg
