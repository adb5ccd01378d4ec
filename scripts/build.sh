#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/. Shared by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
# KV_WERROR=ON (test.sh sets it) makes a warning in our code fail the build; left unset, the build keeps what it
# was configured with, so run.sh after test.sh does not rebuild everything.
werror=()
if [ -n "${KV_WERROR:-}" ]; then
  werror=(-DKV_WERROR="$KV_WERROR")
fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
elif [ -n "${KV_WERROR:-}" ] && ! grep -qx "KV_WERROR:BOOL=$KV_WERROR" build/CMakeCache.txt; then
  cmake -S . -B build "${werror[@]}" >/dev/null
fi
cmake --build build --parallel "$(nproc)" "$@"
