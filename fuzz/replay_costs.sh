#!/usr/bin/env bash
# replay_costs.sh BUILD_DIR OUT_DIR [TARGET...]
# Replays each target's grown corpus (OUT_DIR/corpus/TARGET) and its kept seeds with the
# optimised replay_TARGET programs of BUILD_DIR (-DSOL_FUZZ_REPLAY=ON), one input at a time, and
# prints per target the slowest and the greediest input of at most 64 KiB. Fails when one of them
# costs more than FUZZ_MAX_MS milliseconds (default 1000) or FUZZ_MAX_MB megabytes (default 256,
# and 1536 for the JPEG-2000 target: a small file may declare a picture that is
# within the size bounds, and its decode may then hold 512 MB of structures (8 KiB a byte of
# its data) plus up to 1 GiB of its samples),
# or crashes. A run that finds nothing to replay fails too (no OUT_DIR, a target named that has no
# inputs, no inputs at all): it would have checked nothing. Paths may hold spaces.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR [TARGET...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
if [ ! -d "$2" ]; then
    echo "replay_costs: no fuzzing output in $2 (make fuzz keeps it there)" >&2
    exit 1
fi
out=$(cd "$2" && pwd)
shift 2
here=$(cd "$(dirname "$0")" && pwd)
named=$#
if [ $# -eq 0 ]; then
    # The programs' names hold no space: only their folder may.
    set -- $(cd "$build/bin" && ls replay_* | sed 's/^replay_//')
fi

# The text with each of the given prefixes taken out, literally (a path may hold | & or \).
strip() {
    local text=$1 prefix
    shift
    for prefix in "$@"; do
        text=${text//"$prefix"/}
    done
    printf '%s' "$text"
}

failed=0
replayed=0
for name in "$@"; do
    inputs=()  # an array: a folder's name may hold a space
    for dir in "$out/corpus/$name" "$here/seeds/$name"; do
        [ -d "$dir" ] && inputs+=("$dir")
    done
    if [ ${#inputs[@]} -eq 0 ]; then
        if [ "$named" -gt 0 ]; then
            echo "replay_costs: no inputs for $name (neither $out/corpus/$name nor $here/seeds/$name)" >&2
            failed=1
        fi
        continue
    fi
    case $name in
        j2k) max_mb=${FUZZ_MAX_MB:-1536} ;;
        *) max_mb=${FUZZ_MAX_MB:-256} ;;
    esac
    status=0
    line=$("$build/bin/replay_$name" --over "${FUZZ_MAX_MS:-1000}" "$max_mb" "${inputs[@]}") || status=$?
    [ "$status" -eq 0 ] || failed=1
    printf '%-18s %s\n' "$name" "$(strip "$line" "$out/corpus/$name/" "$here/" | tr '\n' ' ')"
    replayed=$((replayed + 1))
done
if [ "$replayed" -eq 0 ]; then
    echo "replay_costs: no inputs to replay in $out/corpus or $here/seeds" >&2
    failed=1
fi
exit "$failed"
