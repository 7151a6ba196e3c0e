#!/usr/bin/env bash
# Writes a font configuration in which only the faces of the font packages
# scripts/setup.sh installs exist, and prints its path: with it as
# FONTCONFIG_FILE the tests see the faces of a machine where the setup ran
# and nothing else was installed, so a face installed by hand cannot hide
# a package the setup lacks. The system's own rules (aliases, defaults) still
# apply.   Usage: fonts_conf.sh <folder>
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out=${1:?"usage: fonts_conf.sh <folder>"}
mkdir -p "$out"
conf="$out/fonts.conf"

read -r -a packages <<<"$(bash "$root/scripts/setup.sh" --font-packages)"
faces=()
for p in "${packages[@]}"; do
  if ! listed=$(dpkg-query -L "$p" 2>/dev/null); then
    echo "fonts_conf.sh: the package $p is not installed (run scripts/setup.sh)" >&2
    exit 1
  fi
  while IFS= read -r f; do
    [[ -f "$f" ]] && faces+=("$f")
  done < <(grep -E '\.(ttf|otf|pfb|pcf(\.gz)?)$' <<<"$listed")
done
if ((${#faces[@]} == 0)); then
  echo "fonts_conf.sh: the packages ${packages[*]} hold no faces" >&2
  exit 1
fi

xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' <<<"$1"; }
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  echo '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
  echo '  <selectfont>'
  echo '    <acceptfont>'
  for f in "${faces[@]}"; do echo "      <glob>$(xml "$f")</glob>"; done
  echo '    </acceptfont>'
  # Font files only: a folder refused would not be searched at all.
  echo '    <rejectfont>'
  for g in '*.ttf' '*.TTF' '*.otf' '*.OTF' '*.ttc' '*.otc' '*.pfa' '*.pfb' '*.pcf' '*.pcf.gz' '*.bdf' '*.woff' '*.woff2'; do
    echo "      <glob>$g</glob>"
  done
  echo '    </rejectfont>'
  echo '  </selectfont>'
  echo '</fontconfig>'
} >"$conf.tmp"
mv "$conf.tmp" "$conf"
echo "$conf"
