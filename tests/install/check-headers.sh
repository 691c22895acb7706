#!/usr/bin/env bash
# Compiles every installed header alone (a unit that includes that header and nothing else)
# against an installed tree, with only the flags that pkg-config gives a user (the C++ standard
# among them). A header that includes one not installed, or that uses a name only its includers
# happen to declare first, fails here. Syntax only.
#
#   check-headers.sh prepare <build dir> <work dir> <C++ compiler> [hub]
#       installs the build tree under <work dir> and plans the work
#   check-headers.sh compile <work dir> <C++ compiler> <shard> <shards>
#       compiles the planned headers of one shard (every <shards>-th, from <shard>), one at a time
#   check-headers.sh cleanup <work dir>
#
# The shards are tests of their own, so `ctest -j` runs them beside the other suites.
#
# Speed: most headers include one large shared header (the hub), whose parse is much of their
# cost. It is precompiled once, and put before a header that includes it anyway (directly or
# through others) and whose leading lines are only comments, `#pragma once` and includes: such a
# header then sees exactly what it sees alone, as the hub's second inclusion is empty and the
# header's own text starts after all its includes. Every other header is compiled as it is.
# (The headers have no conditional includes, so their include lists are read from the text.)
set -euo pipefail

usage() { echo "usage: see the head of $0" >&2; exit 2; }

prepare() {
  local build=$1 work=$2 cxx=$3 hub=${4:-}
  rm -rf "$work"
  mkdir -p "$work"
  cmake --install "$build" --prefix "$work/prefix" >/dev/null

  local pcdir includedir cflags count
  pcdir=$(dirname "$(find "$work/prefix" -name mmdb.pc | head -1)")
  includedir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=includedir mmdb)
  cflags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags mmdb)
  printf '%s\n' "$includedir" >"$work/includedir"
  printf '%s\n' "$cflags" >"$work/cflags"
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
    printf '%s\n' "$hub" >"$work/hub"
    # shellcheck disable=SC2086
    "$cxx" $cflags -x c++-header "$hub" -o "$hub.gch" 2>/dev/null || rm -f "$hub.gch"
  fi
  echo "$count installed headers planned ($(grep -c '^+' "$work/plan" || true) after the precompiled ${hub:-hub})"
}

compile() {
  local work=$1 cxx=$2 shard=$3 shards=$4
  local includedir cflags hub="" entry header before errors failed=0 done=0
  [ -f "$work/plan" ] || { echo "$work holds no plan: run the prepare step first"; exit 1; }
  includedir=$(cat "$work/includedir")
  cflags=$(cat "$work/cflags")
  [ -f "$work/hub" ] && hub=$(cat "$work/hub")
  cd "$includedir"
  while read -r entry; do
    header=${entry#+}
    before=()
    [ "$entry" = "$header" ] || before=(-include "$PWD/$hub")
    # shellcheck disable=SC2086
    if ! errors=$(printf '#include "%s"\n' "$header" |
                  "$cxx" $cflags "${before[@]}" -fsyntax-only -x c++ - 2>&1); then
      echo "== $header does not compile alone:"
      printf '%s\n' "$errors" | head -n 5
      failed=$((failed + 1))
    fi
    done=$((done + 1))
  done < <(awk -v shard="$shard" -v shards="$shards" '(NR - 1) % shards == shard' "$work/plan")
  if [ "$failed" -gt 0 ]; then
    echo "$failed of $done installed headers of shard $shard do not compile alone"
    exit 1
  fi
  echo "$done installed headers of shard $shard compile alone"
}

[ $# -ge 1 ] || usage
command=$1
shift
case $command in
  prepare) [ $# -ge 3 ] || usage; prepare "$@" ;;
  compile) [ $# -eq 4 ] || usage; compile "$@" ;;
  cleanup) [ $# -eq 1 ] || usage; rm -rf "$1" ;;
  *) usage ;;
esac
