#!/usr/bin/env bash
# Builds the fuzzers with clang in a build folder of its own and runs each for SECONDS.
#   run_fuzz.sh SOURCE_DIR FUZZ_BUILD_DIR [SECONDS]
# A finding (crash, sanitizer report, unexpected exception, hang, memory blow-up) fails the run; the input that
# caused it is left in FUZZ_BUILD_DIR/fuzz-findings/.
set -euo pipefail
source_dir=$1
build_dir=$2
seconds=${3:-30}

clang=$(command -v clang++ || true)
if [ -z "$clang" ]; then
  echo "run_fuzz.sh: clang++ is not installed (scripts/setup installs it)" >&2
  exit 1
fi

# Configuring again is quick once the tree exists, and keeps the time in step with the caller.
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER="$clang" -DSOMNIA_FUZZ=ON -DSOMNIA_BENCH=OFF \
  "-DSOMNIA_AREAS=src/platform/core;src/platform/store;src/platform/scene_file;src/platform/input;src/platform/render;src/platform/animation;tests/fuzz" \
  "-Dfuzz_seconds=$seconds" >/dev/null
fuzzers=(scene_file timeline material sprite clip build_list)
cmake --build "$build_dir" -j 4 --target "${fuzzers[@]/%/_fuzzer}"
cd "$build_dir"
# Three at a time: each fuzzer is one process.
ctest -R '_fuzz$' -j 3 --output-on-failure
