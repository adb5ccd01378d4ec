#!/usr/bin/env bash
# Builds Kestrovane and every test (installing anything missing first), then runs all tests.
set -euo pipefail
cd "$(dirname "$0")"
# Warnings in our code fail this build, so that none slips in unseen.
KV_WERROR=ON bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
