#!/usr/bin/env bash
# test.sh [PRESET [ctest arguments...]]: installs what is missing, builds, and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"

preset=${1:-release}
# llvm-14 has the symbolizer that names the functions in a sanitizer's report.
[[ $preset != sanitize ]] || scripts/setup.sh --for "the sanitizer's reports" llvm-14
scripts/build.sh "$preset"
ctest --preset "$preset" --parallel "$(nproc)" "${@:2}"
