#!/bin/bash
# The floors check of the build finds an include that runs up a floor however it is spelt (from
# the root, from platform/, beside the file, through ".."), names the file that has it, and passes
# a tree whose includes go only down or stay on their floor.
# Usage: check_layering_test.sh CHECK-SCRIPT
set -uo pipefail
CHECK=$1
tmp=$(mktemp -d /tmp/fendrel-layering.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# A small tree whose includes are all allowed.
clean_tree() {
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src"/{platform/hx,platform/printing,model,panel,presets_pdf,tests}
  printf '#pragma once\n' >"$tmp/src/platform/hx/H.h"
  printf '#include "hx/H.h"\n' >"$tmp/src/platform/printing/R.h"
  printf '#include "platform/printing/R.h"\n// #include "panel/P.h" is not an include\n' >"$tmp/src/model/M.h"
  printf '#pragma once\n' >"$tmp/src/panel/Q.h"
  printf '#include "Q.h"\n#include "model/M.h"\n#include "printing/R.h"\n#include <cups/cups.h>\n#include "generated.h"\n' >"$tmp/src/panel/P.h"
  printf '#include "panel/P.h"\n' >"$tmp/src/presets_pdf/S.h"
  printf '#include "presets_pdf/S.h"\n#include "model/M.h"\n' >"$tmp/src/tests/T.cpp"
}

failures=0
# name | file | line added to it ("" for none) | expected: pass, or the text the failure names
cases=(
  'all allowed||'"|pass"
  'model includes the panel|model/M.h|#include "panel/P.h"|model/M.h (model/, floor 1) includes panel/P.h'
  'platform includes the model|platform/printing/R.h|#include "model/M.h"|platform/printing/R.h (platform/, floor 0) includes model/M.h'
  'panel includes presets_pdf through ..|panel/Q.h|#include "../presets_pdf/S.h"|panel/Q.h (panel/, floor 2) includes presets_pdf/S.h'
  'spaces around the hash|model/M.h|  #  include "panel/Q.h"|model/M.h (model/, floor 1) includes panel/Q.h'
  'the library includes a test|presets_pdf/S.h|#include "tests/T.cpp"|presets_pdf/S.h (presets_pdf/, floor 5) includes tests/T.cpp'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file line expected <<<"$c"
  clean_tree
  [[ -n $file ]] && printf '%s\n' "$line" >>"$tmp/src/$file"
  rm -f "$tmp/stamp"
  out=$(cmake -DSOURCE_DIR="$tmp/src" -DSTAMP="$tmp/stamp" -P "$CHECK" 2>&1)
  rc=$?
  if [[ $expected == pass ]]; then
    if (( rc != 0 )) || [[ ! -f $tmp/stamp ]]; then
      echo "FAIL $name: refused a tree without upward includes:"; echo "$out"; failures=$((failures + 1))
    fi
  elif (( rc == 0 )) || [[ -f $tmp/stamp ]] || [[ $out != *"$expected"* ]]; then
    echo "FAIL $name: expected a failure naming '$expected', got (exit $rc):"; echo "$out"; failures=$((failures + 1))
  fi
done
(( failures == 0 )) && echo "ok: ${#cases[@]} cases"
exit $(( failures > 0 ))
