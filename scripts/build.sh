#!/usr/bin/env bash
# Configures (once) and builds the tree into build/. With CI=true the build carries
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/install-deps.sh
sanitize=OFF
[ "${CI:-}" = "true" ] && sanitize=ON
build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j "$(nproc)"
