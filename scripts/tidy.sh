#!/usr/bin/env bash
# tidy.sh [PATH_REGEX]: runs clang-tidy over the product's sources, as clang compiles them for the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --for clang-tidy clang-14 clang-tidy-14 libclang-rt-14-dev
scripts/build.sh fuzz krm
run-clang-tidy-14 -quiet -p build-fuzz "${1:-^$PWD/(platform|server|components|host)/}"
