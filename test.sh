#!/usr/bin/env bash
# test.sh [PRESET [ctest arguments...]]: installs what is missing, builds, and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"

preset=${1:-release}
scripts/build.sh "$preset"
ctest --preset "$preset" --parallel "$(nproc)" "${@:2}"
