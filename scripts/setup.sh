#!/usr/bin/env bash
# setup.sh [--for WHAT] [PACKAGE...]: installs whichever of the Debian packages that the build needs, and of those
# given, are missing. WHAT says what the given ones are for. It says in one line what it installs and upgrades, and
# leaves the package manager's output in build/setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose="the given tools"
if [[ ${1:-} == --for ]]; then
    purpose=$2
    shift 2
fi
build_packages=(g++ cmake ninja-build bison flex python3 libxerces-c-dev libsqlite3-dev libasio-dev rapidjson-dev
    libssl-dev uuid-dev libfmt-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev)

missing_of() {
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || echo "$package"
    done
}
mapfile -t missing_build < <(missing_of "${build_packages[@]}")
mapfile -t missing_given < <(missing_of "$@")
missing=("${missing_build[@]}" "${missing_given[@]}")
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
    install="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    if ! command -v sudo >/dev/null; then
        echo "ZEL needs the packages ${missing[*]}, which only root can install, and there is no sudo." >&2
        echo "Run this as root, then try again: $install" >&2
        exit 1
    fi
    if ! sudo -n true 2>/dev/null; then
        echo "ZEL needs the packages ${missing[*]}, which only root can install: sudo asks for your password." >&2
        if [[ ! -t 0 ]]; then
            echo "There is no terminal to ask on. Run this as root, then try again: $install" >&2
            exit 1
        fi
    fi
    as_root=(sudo)
fi

mkdir -p build
log=$PWD/build/setup.log
: >"$log"
failed() {
    echo >&2
    echo "The package manager failed; $log says why." >&2
    exit 1
}

reasons=()
((${#missing_build[@]} == 0)) || reasons+=("${missing_build[*]} for the build")
((${#missing_given[@]} == 0)) || reasons+=("${missing_given[*]} for $purpose")
printf 'installing %s' "${reasons[0]}${reasons[1]:+ and ${reasons[1]}}" >&2
"${as_root[@]}" apt-get update >>"$log" 2>&1 || failed

# Installing never upgrades more than the new packages need; this names what they do need.
upgrades=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>>"$log" |
    awk '$1 == "Inst" && $3 ~ /^\[/ { printf "%s%s", sep, $2; sep = " " }') || failed
[[ -z $upgrades ]] || printf ', upgrading %s, which they need' "$upgrades" >&2

# A PostgreSQL server would make and start a cluster of its own, which nothing here uses: the benchmark makes one
# in a temporary folder. Clusters that are there already stay.
if printf '%s\n' "${missing[@]}" | grep -q '^postgresql-[0-9]'; then
    printf ', with create_main_cluster = false in /etc/postgresql-common/createcluster.conf' >&2
    # shellcheck disable=SC2016 # the shell that runs as root expands them
    "${as_root[@]}" sh -c '
        conf=/etc/postgresql-common/createcluster.conf
        mkdir -p "${conf%/*}"
        if grep -Eq "^[#[:space:]]*create_main_cluster[[:space:]]*=" "$conf" 2>/dev/null; then
            sed -Ei "s/^[#[:space:]]*create_main_cluster[[:space:]]*=.*/create_main_cluster = false/" "$conf"
        else
            echo "create_main_cluster = false" >>"$conf"
        fi' >>"$log" 2>&1 || failed
fi
printf '; the package manager writes to %s\n' "$log" >&2

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive UCF_FORCE_CONFFOLD=1 apt-get install -y --no-install-recommends \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}" >>"$log" 2>&1 || failed
