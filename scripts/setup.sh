#!/usr/bin/env bash
# Installs whichever of the Debian packages that the build needs, and of those given as arguments, are missing.
set -euo pipefail

packages=(g++ cmake ninja-build bison flex python3 libxerces-c-dev libsqlite3-dev libasio-dev rapidjson-dev libssl-dev
    uuid-dev libfmt-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev "$@")

missing=()
for package in "${packages[@]}"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
done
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
echo "installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
