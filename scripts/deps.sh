#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Skips apt entirely when
# everything is already present, so repeated runs stay fast.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libboost1.81-dev libboost-json1.81-dev
  libsqlite3-dev libpcre2-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev libhpdf-dev
  libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  nodejs
  qpdf poppler-utils wrk
  prometheus-cpp-dev chromium
  libsystemd-dev nginx lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
