#!/usr/bin/env bash
# Installs what is missing, builds if needed and runs the test host: ./run.sh [ARGS]
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
qw_install_packages
qw_configure >&2
qw_build_with_progress quillwork_host quillwork
exec "$BUILD_DIR/bin/quillwork" "$@"
