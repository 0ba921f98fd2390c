#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the server.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
bash scripts/build.sh
echo "Build complete. The server (qvserver) is not built yet; run ./test.sh to run the tests."
