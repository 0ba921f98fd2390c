#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
bash scripts/build.sh
build=${QV_BUILD_DIR:-build}
cd "$build"
ctest -j "$(nproc)" --output-on-failure --timeout 600 "$@"
