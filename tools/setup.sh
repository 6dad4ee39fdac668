# Shared set-up of run.sh and test.sh: install what is missing, configure, build.
# Sourced, not run. Honours BUILD_DIR (default: build).

QW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$QW_ROOT/build}

QW_PACKAGES=(
  g++ cmake ninja-build ccache python3 pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libffi-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  fonts-dejavu-extra libpng-dev
  libpugixml-dev libzip-dev libsqlite3-dev
)

qw_install_packages() {
  local missing=()
  for p in "${QW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq || return 1
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
  fi
}

qw_configure() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$QW_ROOT" -B "$BUILD_DIR" -G Ninja || return 1
  fi
}

# qw_build [targets...]
qw_build() {
  cmake --build "$BUILD_DIR" ${1:+--target "$@"} || return 1
}
