#!/usr/bin/env bash
# build.sh PRESET [TARGET...]: installs what is missing, configures and builds.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=$1
shift
scripts/setup.sh
cmake --preset "$preset" --log-level=WARNING >/dev/null
cmake --build --preset "$preset" ${1:+--target "$@"} >&2
