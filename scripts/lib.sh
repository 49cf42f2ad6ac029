# Shared by the scripts: install what is missing, configure and build.
# Sourced, not run.

PELLORIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build and the tests need.
PELLORIN_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libpng-dev
                         libgtest-dev libgmock-dev libbenchmark-dev help2man
                         libjack-jackd2-dev jackd2
                         python3-dev pybind11-dev python3-numpy python3-pytest)
# And those scripts/package and scripts/check-package need: dpkg-shlibdeps and
# file for CPack's dependencies, the checks of the desktop file and man pages.
PELLORIN_PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils man-db)
# And only scripts/check-package: Debian's package checker.
PELLORIN_CHECK_PACKAGES=(lintian)
# What scripts/run builds: the two programs and the board library, nothing of
# the tests or benchmarks, so the first start takes minutes (scripts/test
# builds the rest).
PELLORIN_RUN_TARGETS=(pellorin pellorin-play talvex)

die() {
    echo "pellorin: $*" >&2
    exit 1
}

# Installs the named Debian packages that are not installed yet.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "pellorin: installing ${missing[*]}" >&2
    [ "$(id -u)" -eq 0 ] || die "need root to install: ${missing[*]} (run as root, or install them first)"
    command -v apt-get >/dev/null || die "apt-get not found: install ${missing[*]} by hand"
    local apt=(apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
    # An empty package list means 'apt-get update' never ran on this machine.
    if [ ! -d /var/lib/apt/lists ] || [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v lock)" ] ||
        ! apt-cache show "${missing[0]}" >/dev/null 2>&1; then
        "${apt[@]}" update -qq || die "apt-get update failed"
    fi
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" \
        >/tmp/pellorin-apt.log 2>&1 ||
        die "could not install ${missing[*]} (see /tmp/pellorin-apt.log)"
}

# configure BUILD_DIR [cmake options...]: once, where it has no build.ninja yet.
configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$PELLORIN_ROOT" -B "$dir" -G Ninja "$@" >/dev/null ||
            die "cmake could not configure $dir"
    fi
}

# configure_and_build BUILD_DIR [cmake options...] [--targets TARGET...]
# Without --targets everything is built.
configure_and_build() {
    local dir=$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != --targets ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("$@")
    configure "$dir" "${options[@]}"
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" --target "${targets[@]}" || die "build failed in $dir"
    else
        cmake --build "$dir" || die "build failed in $dir"
    fi
}
