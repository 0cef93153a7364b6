#!/usr/bin/env bash
# Builds the fuzzers (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), as many at once as there are
# cores (or LD_FUZZ_JOBS), seeded from the project's own files. A crash, a hang or a leak fails
# the run and leaves its input in build/fuzz/findings/TARGET/; once the fault is mended, keep that
# input under tests/fuzz/regressions/TARGET/ so that the normal test suite runs it from then on.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: scene anim script store wav ogg obj)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene anim script store wav ogg obj)

LD_WITH_FUZZER=1 scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

out=build/fuzz
bin=$out/tests/fuzz
seeds=tests/fuzz/seeds
mkdir -p "$out/logs"

# The project's own files, as the first inputs of each fuzzer.
seed() {
    local t=$1 dir=$out/seeds/$t
    rm -rf "$dir" && mkdir -p "$dir"
    if [ -d "$seeds/$t" ]; then cp "$seeds/$t"/* "$dir"/; fi
    case $t in
        scene)
            cp content/scenes/*.json "$dir"/
            find tests/fixtures -name '*.json' -path '*scenes*' -exec cp {} "$dir"/ \;
            # Each template on its own, copied by a scene of one object.
            local n=0
            while IFS= read -r f; do
                n=$((n + 1))
                { printf '{"objects": [{"name": "Copy", "template": "t1"}]}\n%%%%\n'; cat "$f"; } > "$dir/template-$n.txt"
            done < <(find content/templates -name '*.json' | sort)
            ;;
        anim) find content/animations -name '*.json' -exec cp {} "$dir"/ \; ;;
        script) cp content/scripts/*.txt "$dir"/ ;;
        wav)
            # The start of each generated sound, when a build has made them.
            for f in build/release/assets/sfx/*.wav; do
                if [ -e "$f" ]; then head -c 4096 "$f" > "$dir/$(basename "$f")"; fi
            done
            ;;
        ogg) cp tests/audio/data/*.ogg "$dir"/ ;;
    esac
}

run() {
    local t=$1
    mkdir -p "$out/corpus/$t" "$out/findings/$t"
    local dict=()
    case $t in scene | anim) dict=(-dict=tests/fuzz/json.dict) ;; esac
    "$bin/fuzz_$t" "$out/corpus/$t" "$out/seeds/$t" tests/fuzz/regressions/"$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$out/findings/$t/" "${dict[@]}" \
        > "$out/logs/$t.log" 2>&1
}
export -f run
export out bin seconds

for t in "${targets[@]}"; do
    [ -x "$bin/fuzz_$t" ] || { echo "fuzz.sh: no fuzz target \"$t\"" >&2; exit 2; }
    seed "$t"
    mkdir -p tests/fuzz/regressions/"$t"
done
echo "== fuzz: ${targets[*]} for ${seconds} s each, ${LD_FUZZ_JOBS:-$(nproc)} at a time =="
status=0
printf '%s\n' "${targets[@]}" | xargs -P "${LD_FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run {}' || status=1
for t in "${targets[@]}"; do
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/logs/$t.log" | awk '{print $2}' | tail -1)
    found=$(find "$out/findings/$t" -type f -newer "$out/seeds/$t" | head -3 | tr '\n' ' ')
    if [ -n "$found" ] || ! grep -q 'Done [0-9]* runs' "$out/logs/$t.log"; then
        echo "fuzz $t: FAILED after ${runs:-?} runs: ${found:-see $out/logs/$t.log}"
        grep -m3 -E 'ERROR|SUMMARY|runtime error' "$out/logs/$t.log" || true
        status=1
    else
        echo "fuzz $t: ${runs} runs, no crash, hang or leak"
    fi
done
exit $status
