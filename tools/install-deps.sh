#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing.
# As root it installs them with apt-get; otherwise it names what is missing and fails.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  libsqlite3-dev libboost-dev libxml2-dev libinih-dev nettle-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  unixodbc-dev
  # make bench counts the futex calls of a run with it.
  strace
  # The test run's own server and its driver (citext is part of the server package).
  postgresql-15 odbc-postgresql
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing build dependencies: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing build dependencies: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
