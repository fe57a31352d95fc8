#!/bin/bash
# The other targets' programs on the sample data, against this build's: run by ctest in the
# Linux build, on the other builds found beside it. A build that is not there is skipped with a
# line saying so ("... is not built"); .ci/run builds them all and fails on a skip.
#
#   compare_targets.sh windows NAME OTHER_BUILD LINUX_TALVEK SAMPLE_DIR WINE_RUN
#     The Windows program's report of the sample data, as text and as JSON, is the Linux
#     program's but for the tag and the build time.
#   compare_targets.sh dos NAME OTHER_BUILD SAMPLE_DIR EXPECTED_OUT CODE TAG
#     The DOS-era program's banner, its exit code on the sample data, and (for code 0) every
#     console line on standard output, byte for byte as EXPECTED_OUT, nothing on standard error.
set -euo pipefail
mode=$1
name=$2
build=$3
shift 3

fail() {
  echo "$name: $*"
  exit 1
}
# The trailer's build time and the tag differ from build to build.
same_build_time() { sed -E "s/^(TALVEK v\.[^ ]+ )[0-9-]+ [0-9:]+/\1BUILDTIME/" "$@"; }
# And the JSON report says when it was made.
same_json_build() {
  sed -E 's/"version":"[^"]*","build_time":"[^"]*"/"version":"TAG","build_time":"BUILDTIME"/; s/,"made":"[^"]*"//' "$@"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case "$mode" in
  windows)
    linux=$1 sample=$2 wine_run=$3
    program="$build/talvek.exe"
    [ -x "$program" ] || { echo "$name is not built: no $program"; exit 0; }
    version=$("$linux" --version | sed -n 's/^TALVEK v\.\([0-9.]*\)\.Linux .*/\1/p')
    wine=("$wine_run" "$name" "$build/wine-$name")
    (cd "$work" && "$linux" "-P$sample" /D01-01-1996,31-12-1996 /O linux.rep) >/dev/null
    (cd "$work" && "$linux" "-P$sample" /D01-01-1996,31-12-1996 --json /O linux.json) >/dev/null
    (cd "$work" && "${wine[@]}" "$program" "-P$sample" /D01-01-1996,31-12-1996 /O "$name.rep") \
      >/dev/null
    (cd "$work" && "${wine[@]}" "$program" "-P$sample" /D01-01-1996,31-12-1996 --json \
      /O "$name.json") >/dev/null
    cmp <(same_build_time "$work/linux.rep") \
      <(sed "s/TALVEK \(v\.\)\?$version\.Win32/TALVEK \1$version.Linux/" "$work/$name.rep" |
        same_build_time) || fail "the sample report differs from the Linux program's"
    grep -q '"version":"'"$version"'.Win32"' "$work/$name.json" ||
      fail "the JSON report does not name $version.Win32"
    cmp <(same_json_build "$work/linux.json") <(same_json_build "$work/$name.json") ||
      fail "the sample JSON report differs from the Linux program's"
    echo "$name: the sample report and its JSON are the Linux ones' but for the tag"
    ;;
  dos)
    sample=$1 expected=$2 code=$3 tag=$4
    program="$build/talvek"
    [ -x "$program" ] || { echo "$name is not built: no $program"; exit 0; }
    attribution=$(sed -n 's/^TALVEK_ATTRIBUTION:STRING=//p' "$build/CMakeCache.txt")
    banner=$("$program" --version | tr -d '\r')
    [ "$banner" = "TALVEK v.$tag $attribution" ] || fail "banner: $banner"
    # The path as a DOS user types it, from the sample's parent directory.
    set +e
    (cd "$(dirname "$sample")/.." && "$program" "-P$(basename "$(dirname "$sample")")\\$(basename "$sample")" \
      /D01-01-96,31-12-96) >"$work/sample.out" 2>"$work/sample.err"
    rc=$?
    set -e
    [ "$rc" -eq "$code" ] || fail "exit code $rc on the sample data, not $code"
    [ ! -s "$work/sample.err" ] || fail "wrote to standard error: $(cat "$work/sample.err")"
    if [ "$code" -eq 0 ]; then
      built=$(sed -n 's/.*BuildTime() { return "\(.*\)"; }/\1/p' "$build/generated/build_info.cpp")
      TAG=$tag ATTRIBUTION=$attribution BUILDTIME=$built perl -pe \
        's/\@TAG\@/$ENV{TAG}/g; s/\@ATTRIBUTION\@/$ENV{ATTRIBUTION}/g; s/\@BUILDTIME\@/$ENV{BUILDTIME}/g' \
        "$expected" | cmp - "$work/sample.out" ||
        fail "console output differs from $expected"
    fi
    echo "$name: banner and sample run as expected"
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
