#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS, one after the other.
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# Corpora grow in build-fuzz/corpus/<target>, seeded from tests/data and
# fuzz/seeds; inputs that make a target fail land in build-fuzz/findings.
# MELODROP_FUZZ_BUILD names another build folder. Exits non-zero when any
# target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(decode_location str_to_int profile resolve list_playlists xml_text)

build=${MELODROP_FUZZ_BUILD:-$(pwd)/build-fuzz}
CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null

mkdir -p "$build/findings" "$build/logs"
failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    dict=()
    case "$target" in
    resolve | list_playlists)
        cp -n tests/data/*.xml "$corpus"/
        dict=(-dict=fuzz/library.dict)
        ;;
    profile) dict=(-dict=fuzz/profile.dict) ;;
    esac
    if [ -d "fuzz/seeds/$target" ]; then
        cp -n "fuzz/seeds/$target"/* "$corpus"/
    fi
    log="$build/logs/$target.log"
    # max_len: the fixture libraries must fit whole, so the fuzzer mutates real files.
    if "$build/fuzz_$target" "$corpus" "${dict[@]}" -max_len=16384 -timeout=10 \
        -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$target: ${seconds}s, ${runs:-?} executions, no finding"
    else
        echo "fuzz_$target: FAILED, see $log and $build/findings" >&2
        tail -n 30 "$log" >&2
        failed=1
    fi
done
exit $failed
