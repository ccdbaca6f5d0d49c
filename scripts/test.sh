#!/usr/bin/env bash
# Installs what is missing, builds with the dev preset (sanitizers on) and runs every test, then does the
# same with the release preset: what users run is built with optimisations that the sanitizers' build
# does not have, and a fault can show in one build only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in dev release; do
    cmake --preset "$preset"
    # What the tests run; the tools and benchmarks build with a plain `cmake --build --preset`.
    cmake --build --preset "$preset" --target lumivane_test_programs
    ctest --preset "$preset" "$@"
done
