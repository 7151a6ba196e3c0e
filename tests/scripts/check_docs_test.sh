#!/usr/bin/env bash
# scripts/check-docs.sh on small trees of its own, one case per rule: each
# tree has a kernel/ folder holding one file, an example and a docs page;
# a case writes the README and the page and says whether the check passes
# and what its complaint names.
#   tests/scripts/check_docs_test.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME EXPECT(pass|fail) NAMED README PAGE
run_case() {
  local name=$1 expect=$2 named=$3 readme=$4 page=$5 tree out status
  tree="$work/$name"
  mkdir -p "$tree/scripts" "$tree/kernel" "$tree/docs" "$tree/examples"
  cp "$script" "$tree/scripts/check-docs.sh"
  : >"$tree/kernel/sysmem.cpp"
  : >"$tree/examples/hello.zelpat"
  : >"$tree/docs/other.md"
  printf '%b\n' "$readme" >"$tree/README.md"
  printf '%b\n' "$page" >"$tree/docs/page.md"
  out=$(bash "$tree/scripts/check-docs.sh" 2>&1)
  status=$?
  if [[ $expect == pass && $status -ne 0 ]] || [[ $expect == fail && $status -eq 0 ]]; then
    echo "FAIL $name: expected $expect, got status $status: $out"
    failures=$((failures + 1))
  elif [[ -n $named && $out != *"$named"* ]]; then
    echo "FAIL $name: the complaint does not name $named: $out"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

row='| `examples/hello.zelpat` | open it | a window |'
run_case all_present pass "" "$row\nSee [the page](docs/page.md) and \`kernel/sysmem.cpp\`." "See [other](other.md)."
run_case missing_link fail "docs/gone.md" "$row\nSee [gone](docs/gone.md)." ""
run_case link_relative_to_page fail "missing.md" "$row" "See [missing](missing.md)."
run_case missing_backticked_path fail "kernel/gone.cpp" "$row" "Defined in \`kernel/gone.cpp\`."
run_case wildcard_is_no_path pass "" "$row" "Every \`kernel/*.cpp\` file and \`kernel/<thing>.cpp\`."
run_case web_link_and_anchor pass "" "$row\n[site](https://example.org) [here](#first-steps)" ""
run_case name_outside_the_tree pass "" "$row" "The header \`zel/host/jbox.h\` and the class \`jpatcher\`."
run_case link_with_anchor pass "" "$row\n[a part](docs/page.md#a-part)" ""
run_case example_without_a_row fail "examples/hello.zelpat" "No table here." ""

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
