#!/usr/bin/env bash
# Installs a build tree under a fresh prefix and compiles every installed header alone (a unit
# that includes that header and nothing else) against the installed tree, with the flags that
# pkg-config gives a user. A header that includes one not installed, or that uses a name only its
# includers happen to declare first, fails here. Syntax only, all cores in parallel.
#
# Speed: most headers include one large shared header (the hub), whose parse is most of their
# cost. It is precompiled once, and put before a header that includes it anyway (directly or
# through others) and whose leading lines are only comments, `#pragma once` and includes: such a
# header then sees exactly what it sees alone, as the hub's second inclusion is empty and the
# header's own text starts after all its includes. Every other header is compiled as it is.
# (The headers have no conditional includes, so their include lists are read from the text.)
# usage: check-headers.sh <build dir> <C++ compiler> [hub, relative to the include folder]
set -euo pipefail
build=$1 cxx=$2 hub=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
mkdir "$work/errors"

cmake --install "$build" --prefix "$prefix" >/dev/null

pcdir=$(dirname "$(find "$prefix" -name mmdb.pc | head -1)")
includedir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=includedir mmdb)
cflags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags mmdb)
cd "$includedir"
find . -name '*.h' | sed 's|^\./||' | sort >"$work/headers"
count=$(wc -l <"$work/headers")
[ "$count" -gt 0 ] || { echo "no headers installed under $includedir"; exit 1; }
if [ -n "$hub" ] && [ ! -f "$hub" ]; then
  echo "warning: $hub is not installed; every header is compiled without a precompiled hub" >&2
  hub=""
fi

# One line per header: "+header" when the hub may go before it, else "header".
# shellcheck disable=SC2046
awk -v hub="$hub" '
  function reaches(h,   parts, k, m) {
    if (h in memo) return memo[h]
    memo[h] = 0
    m = split(deps[h], parts, " ")
    for (k = 1; k <= m; k++)
      if (parts[k] == hub || reaches(parts[k])) { memo[h] = 1; break }
    return memo[h]
  }
  FNR == 1 { name = FILENAME; names[++n] = name; leading = 1; pure[name] = 1 }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    if (!leading) pure[name] = 0
    if (match($0, /"[^"]+"/)) deps[name] = deps[name] " " substr($0, RSTART + 1, RLENGTH - 2)
    next
  }
  /^[ \t]*$/ || /^[ \t]*\/\// || /^[ \t]*#[ \t]*pragma[ \t]+once[ \t]*$/ { next }
  { leading = 0 }
  END { for (i = 1; i <= n; i++) print (hub != "" && pure[names[i]] && reaches(names[i]) ? "+" : "") names[i] }
' $(cat "$work/headers") >"$work/plan"

if [ -n "$hub" ]; then
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 $cflags -x c++-header "$hub" -o "$hub.gch" 2>/dev/null || rm -f "$hub.gch"
fi

# Compiles the headers named as arguments, each alone ("+header": with the hub before it); a
# failing header leaves a file with its name on the first line and the compiler's errors after.
compile_alone() {
  local entry header errors before
  for entry; do
    header=${entry#+}
    before=()
    [ "$entry" = "$header" ] || before=(-include "$PWD/$hub")
    errors=$work/errors/${header//\//_}
    echo "$header" >"$errors"
    # shellcheck disable=SC2086
    printf '#include "%s"\n' "$header" |
      "$cxx" -std=c++20 $cflags "${before[@]}" -fsyntax-only -x c++ - 2>>"$errors" && rm "$errors"
  done
  return 0
}
export -f compile_alone
export cxx cflags work hub
xargs -P "$(nproc)" -n 8 bash -c 'compile_alone "$@"' _ <"$work/plan"

failed=$(find "$work/errors" -type f | sort)
if [ -n "$failed" ]; then
  for file in $failed; do
    echo "== $(head -n 1 "$file") does not compile alone:"
    sed -n 2,6p "$file"
  done
  echo "$(echo "$failed" | wc -l) of $count installed headers do not compile alone"
  exit 1
fi
echo "$count installed headers compile alone ($(grep -c '^+' "$work/plan") after the precompiled $hub)"
