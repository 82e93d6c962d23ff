#!/usr/bin/env bash
# Formats the C++ sources; with --check, only reports those that differ.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --for formatting clang-format-14
mode=(-i)
[[ ${1:-} != --check ]] || mode=(--dry-run --Werror)
git ls-files -z --cached --others --exclude-standard '*.h' '*.cpp' | xargs -0 -n 64 -P 4 clang-format-14 "${mode[@]}"
