#!/usr/bin/env bash
# Fails when README.md or docs/*.md names a relative path that does not
# exist, or when an example patcher is missing from the README's table.
# Checked: the target of every Markdown link that is not a web address or
# an anchor (relative to the page), and every backticked name that begins
# with a top-level folder of the tree or is a file at its top (relative to
# the tree). Names with wildcards or placeholders (* < > { } $ ...) and
# build outputs (build*/) are not paths in the tree and are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
missing() {
  echo "$1: no such path: $2" >&2
  failed=1
}

# The tree's own top-level names, tracked files and folders alike.
tops=$(ls -A | grep -vxE '\.git|build.*' || true)

check_file() {
  local page=$1 dir target name first
  dir=$(dirname "$page")
  # Markdown links: [text](target), without a title or anchor part.
  while IFS= read -r target; do
    target=${target%%#*}
    target=${target%% *}
    [[ -z "$target" || "$target" =~ ^[a-z]+: ]] && continue
    [[ -e "$dir/$target" ]] || missing "$page" "$target"
  done < <(grep -oE '\]\([^)]+\)' "$page" | sed -E 's/^\]\((.*)\)$/\1/')
  # Backticked names that start at a top-level folder or name a top file.
  while IFS= read -r name; do
    [[ "$name" =~ [][*\<\>{}\$\|\ ,\;\(\)\"\'=] ]] && continue
    [[ "$name" == *..* ]] && continue
    first=${name%%/*}
    grep -qxF -- "$first" <<<"$tops" || continue
    [[ "$name" == "$first" && "$name" != *.* ]] && continue
    name=${name%:}
    [[ -e "$name" ]] || missing "$page" "$name"
  done < <(grep -oE '`[^`]+`' "$page" | tr -d '`')
}

for page in README.md docs/*.md; do
  [[ -f "$page" ]] && check_file "$page"
done

# Every example has its row in the README's "First steps" table.
for example in examples/*.zelpat; do
  grep -qF "\`$example\`" README.md || { echo "README.md: $example has no row in First steps" >&2; failed=1; }
done

if (( failed )); then
  echo "check-docs: FAILED" >&2
  exit 1
fi
echo "check-docs: ok"
