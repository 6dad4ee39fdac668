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
  libpugixml-dev libzip-dev libsqlite3-dev unixodbc-dev libsqliteodbc duktape-dev libpcre2-dev
  libcurl4-openssl-dev libssl-dev
  libpython3-dev libperl-dev
  libxcb1-dev libxcb-cursor-dev libxkbcommon-dev libxkbcommon-x11-dev libxcb-xkb-dev
  libxcb-xtest0-dev xvfb libcups2-dev poppler-utils
  libgstreamer1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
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

# qw_build_with_progress [targets...]
# Builds with its progress on standard error: one line that updates itself on a terminal, else a
# line for each tenth of the work. Messages of the compiler and of CMake pass as they are; a
# build with nothing to do prints nothing. QW_BUILD_TIMEOUT (seconds) stops a build that takes
# longer, with status 124.
qw_build_with_progress() {
  local tty=0
  [ -t 2 ] && tty=1
  NINJA_STATUS="[%f/%t] " ${QW_BUILD_TIMEOUT:+timeout "$QW_BUILD_TIMEOUT"} cmake --build "$BUILD_DIR" ${1:+--target "$@"} 2>&1 | awk -v tty="$tty" '
    /^\[[0-9]+\/[0-9]+\] Re-checking globbed directories/ { next }
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2), n, "/")
      done = n[1] + 0; total = n[2] + 0; pct = int(100 * done / total)
      if (!started) { print "Building (a first build takes a few minutes)..."; started = 1 }
      if (tty) { printf "\r  %d/%d files (%d%%)", done, total, pct; open = 1 }
      else if (int(pct / 10) > last || done == total) {
        printf "  %d/%d files (%d%%)\n", done, total, pct; last = int(pct / 10)
      }
      fflush(); next
    }
    /^ninja: no work to do\.$/ { next }
    { if (open) { printf "\n"; open = 0 } print; fflush() }
    END { if (open) printf "\n" }' >&2
  return "${PIPESTATUS[0]}"
}
