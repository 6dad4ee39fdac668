#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
qw_install_packages
qw_configure
qw_build
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
