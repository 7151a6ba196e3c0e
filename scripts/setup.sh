#!/usr/bin/env bash
# Installs every Debian package that building and testing Zel need.
# Does nothing when they are all present, so it is safe to run before every build.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  juce-modules-source juce-tools
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libgl-dev libglu1-mesa-dev openssl
  libcurl4-openssl-dev libgtk-3-dev libwebkit2gtk-4.0-dev libjavascriptcoregtk-4.0-dev
  libspdlog-dev libfmt-dev libexpat1-dev libpcre2-dev libssl-dev libboost-thread-dev
  libutf8proc-dev libminizip-dev libyaml-cpp-dev libsqlite3-dev libassimp-dev
  liblua5.4-dev lua-lpeg lua-lpeg-dev
  libxtst-dev libxfixes-dev libxkbcommon-dev
  xvfb xauth x11-utils imagemagick mesa-utils locales
  # The test and benchmark programs' linker.
  lld
  # Runs the sidebar search's local server ("node.script").
  nodejs
)
# The faces the program's defaults and the tests name (tests/support/faces.h).
# CI runs the tests with a font configuration holding only these packages'
# faces (tests/support/fonts_conf.sh).
font_packages=(fonts-liberation fonts-lato fonts-dejavu-core)
if [[ "${1:-}" == "--font-packages" ]]; then
  echo "${font_packages[@]}"
  exit 0
fi
packages+=("${font_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locale the program starts under; C.UTF-8 is the fallback when this fails.
if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  if [[ -f /etc/locale.gen ]]; then
    $sudo sed -i 's/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^en_US.UTF-8 UTF-8' /etc/locale.gen || echo 'en_US.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null 2>&1 || true
fi
