#!/usr/bin/env bash
# fuzz.sh SECONDS [TARGET...]: runs each fuzz target (all, unless named) for that long, and fails on the first finding.
# The corpora it grows and the inputs that fail stay in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
((${#targets[@]})) || mapfile -t targets < <(basename -s .cpp fuzz/*.cpp)

# llvm-14 has the symbolizer that names the functions in a finding's stack.
scripts/setup.sh --for fuzzing clang-14 libclang-rt-14-dev llvm-14
export PATH=$PATH:/usr/lib/llvm-14/bin
scripts/build.sh fuzz "${targets[@]/#/fuzz_}"

for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target
    mkdir -p "$corpus"
    # libFuzzer writes to the first corpus folder only.
    arguments=(-max_total_time="$seconds" -timeout=10 -verbosity=0 -print_final_stats=1
        -artifact_prefix="build-fuzz/$target-" "$corpus")
    [[ ! -d fuzz/corpus/$target ]] || arguments+=("fuzz/corpus/$target")
    [[ ! -f fuzz/$target.dict ]] || arguments+=(-dict="fuzz/$target.dict")
    echo "fuzzing $target for $seconds s" >&2
    "build-fuzz/bin/fuzz_$target" "${arguments[@]}"
done
