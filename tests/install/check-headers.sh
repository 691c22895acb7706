#!/usr/bin/env bash
# Compiles every installed header alone (a unit that includes that header and nothing else)
# against an installed tree, with only the flags that pkg-config gives a user (the C++ standard
# among them). A header that includes one not installed, or that uses a name only its includers
# happen to declare first, fails here. Syntax only.
#
#   check-headers.sh prepare <build dir> <work dir> <C++ compiler> [hub]
#       installs the build tree under <work dir> and plans the work
#   check-headers.sh compile <work dir> <C++ compiler> <shard> <shards>
#       compiles the planned headers of one shard (every <shards>-th, from <shard>)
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
#
# Loading the precompiled hub is then most of a header's cost, so the declarations (a table,
# procedure or cursor header X that includes the hub alone and holds only `#define X_…` lists
# and one MMDB_TABLE / MMDB_PROCEDURE / MMDB_CURSOR line for X) share units: a unit holds the
# hub and several such headers, none of which names another's object. Every name such a header
# declares begins with its X (X, X_t, X_t2, X_traits, X_COLUMNS, …; the row model's templates
# are specialised on X), so a header that mentions no identifier beginning with another's X
# cannot use what that one declares, and compiles in the unit exactly as alone. A unit that
# fails is compiled again one header at a time, which names the culprit.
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

  # One line per header: "=header" for a declaration (see the head), "+header" when the hub may
  # go before it, else "header". The file "touches" lists, for each declaration, the others
  # whose object it names or that name its own: those never share a unit.
  # shellcheck disable=SC2046
  awk -v hub="$hub" -v touches="$work/touches" '
    function reaches(h,   parts, k, m) {
      if (h in memo) return memo[h]
      memo[h] = 0
      m = split(deps[h], parts, " ")
      for (k = 1; k <= m; k++)
        if (parts[k] == hub || reaches(parts[k])) { memo[h] = 1; break }
      return memo[h]
    }
    # The identifiers of a line, string literals and comments left out, into the file'"'"'s set.
    function collect(line,   word) {
      gsub(/"([^"\\]|\\.)*"/, " ", line)
      sub(/\/\/.*/, "", line)
      while (match(line, /[A-Za-z_][A-Za-z0-9_]*/)) {
        word = substr(line, RSTART, RLENGTH)
        if (!((name, word) in seen)) { seen[name, word] = 1; words[name] = words[name] " " word }
        line = substr(line, RSTART + RLENGTH)
      }
    }
    # Whether the text of a declaration (MMDB_… through its closing ");") is one statement that
    # declares the header'"'"'s own object.
    function declaresOwn(text) {
      gsub(/"([^"\\]|\\.)*"/, "", text)
      gsub(/[ \t]/, "", text)
      sub(/^MMDB_[A-Z]+\(/, "", text)
      return index(text, baseOf[name] ",") == 1 && gsub(/;/, ";", text) == 1 && text ~ /\);$/
    }
    FNR == 1 {
      name = FILENAME; names[++n] = name; leading = 1; pure[name] = 1
      base = name; sub(/^.*\//, "", base); sub(/\.h$/, "", base); baseOf[name] = base
      shape[name] = 1; declarations[name] = 0; inDefine = 0; inCall = 0
    }
    inDefine { collect($0); if ($0 !~ /\\[ \t]*$/) inDefine = 0; next }
    inCall {
      collect($0); callText = callText $0
      if ($0 ~ /\);[ \t]*$/) { inCall = 0; if (!declaresOwn(callText)) shape[name] = 0 }
      next
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      if (!leading) pure[name] = 0
      if (match($0, /"[^"]+"/)) deps[name] = deps[name] " " substr($0, RSTART + 1, RLENGTH - 2)
      else shape[name] = 0
      next
    }
    /^[ \t]*$/ || /^[ \t]*\/\// || /^[ \t]*#[ \t]*pragma[ \t]+once[ \t]*$/ { next }
    { leading = 0 }
    index($0, "#define " baseOf[name] "_") == 1 {
      collect($0); if ($0 ~ /\\[ \t]*$/) inDefine = 1
      next
    }
    /^MMDB_(TABLE|PROCEDURE|CURSOR)\(/ {
      declarations[name]++; collect($0); callText = $0
      if ($0 ~ /\);[ \t]*$/) { if (!declaresOwn(callText)) shape[name] = 0 }
      else inCall = 1
      next
    }
    { shape[name] = 0 }
    END {
      for (i = 1; i <= n; i++) {
        h = names[i]
        declaration[h] = hub != "" && pure[h] && shape[h] && declarations[h] == 1 && deps[h] == " " hub
        if (declaration[h]) holders[baseOf[h]] = holders[baseOf[h]] " " h
      }
      # A declaration touches another when one of its identifiers begins with the other'"'"'s object.
      for (i = 1; i <= n; i++) {
        h = names[i]
        if (!declaration[h]) continue
        m = split(words[h], list, " ")
        for (k = 1; k <= m; k++)
          for (len = 1; len <= length(list[k]); len++) {
            prefix = substr(list[k], 1, len)
            if (!(prefix in holders)) continue
            c = split(holders[prefix], others, " ")
            for (j = 1; j <= c; j++)
              if (others[j] != h) { touch[h, others[j]] = 1; touch[others[j], h] = 1 }
          }
      }
      for (i = 1; i <= n; i++) {
        h = names[i]
        if (!declaration[h]) continue
        line = h
        for (j = 1; j <= n; j++) if ((h, names[j]) in touch) line = line " " names[j]
        print line > touches
        print "=" h
      }
      for (i = 1; i <= n; i++) {
        h = names[i]
        if (!declaration[h]) print (hub != "" && pure[h] && reaches(h) ? "+" : "") h
      }
    }
  ' $(cat "$work/headers") >"$work/plan"
  touch "$work/touches"

  if [ -n "$hub" ]; then
    printf '%s\n' "$hub" >"$work/hub"
    # shellcheck disable=SC2086
    "$cxx" $cflags -x c++-header "$hub" -o "$hub.gch" 2>/dev/null || rm -f "$hub.gch"
  fi
  echo "$count installed headers planned ($(grep -c '^=' "$work/plan" || true) declarations sharing units," \
       "$(grep -c '^+' "$work/plan" || true) more after the precompiled ${hub:-hub})"
}

# The compile step's state, shared by the functions below: the compiler, its flags, the hub, and
# the counts of headers compiled and failed.
cxx="" cflags="" hub="" done=0 failed=0

# Compiles a unit that includes the given headers, after the hub when asked; prints the first
# lines of the compiler's complaint when it fails.
compile_unit() {
  local hub_first=$1
  shift
  local before=() errors
  [ "$hub_first" = no ] || before=(-include "$PWD/$hub")
  # shellcheck disable=SC2086
  if ! errors=$(printf '#include "%s"\n' "$@" | "$cxx" $cflags "${before[@]}" -fsyntax-only -x c++ - 2>&1); then
    printf '%s\n' "$errors" | head -n 5
    return 1
  fi
}

compile_alone() {
  local header=$1 hub_first=$2 errors
  if ! errors=$(compile_unit "$hub_first" "$header"); then
    echo "== $header does not compile alone:"
    printf '%s\n' "$errors"
    failed=$((failed + 1))
  fi
  done=$((done + 1))
}

compile() {
  local work=$1 shard=$3 shards=$4
  local includedir entry header units=0 batched=0
  local -a declarations=() members=()
  cxx=$2
  [ -f "$work/plan" ] || { echo "$work holds no plan: run the prepare step first"; exit 1; }
  includedir=$(cat "$work/includedir")
  cflags=$(cat "$work/cflags")
  [ -f "$work/hub" ] && hub=$(cat "$work/hub")
  cd "$includedir"
  while read -r entry; do
    case $entry in
      =*) declarations+=("${entry#=}") ;;
      +*) compile_alone "${entry#+}" yes ;;
      *) compile_alone "$entry" no ;;
    esac
  done < <(awk -v shard="$shard" -v shards="$shards" '(NR - 1) % shards == shard' "$work/plan")

  # The shard's declarations into units, each into the first unit holding none it touches.
  local unit=-1
  while read -r index header; do
    if [ "$index" != "$unit" ]; then
      [ ${#members[@]} -eq 0 ] || check_unit "${members[@]}"
      members=()
      unit=$index
      units=$((units + 1))
    fi
    members+=("$header")
    batched=$((batched + 1))
  done < <(printf '%s\n' "${declarations[@]}" | awk -v touches="$work/touches" '
    BEGIN { while ((getline line < touches) > 0) { split(line, f, " "); others[f[1]] = line } }
    NF {
      m = split(others[$1], list, " ")
      for (u = 0; u < units; u++) {
        clash = 0
        for (k = 2; k <= m && !clash; k++) if ((u, list[k]) in holds) clash = 1
        if (!clash) break
      }
      if (u == units) units++
      holds[u, $1] = 1
      members[u] = members[u] " " $1
    }
    END { for (u = 0; u < units; u++) { c = split(members[u], list, " "); for (k = 1; k <= c; k++) print u, list[k] } }')
  [ ${#members[@]} -eq 0 ] || check_unit "${members[@]}"

  if [ "$failed" -gt 0 ]; then
    echo "$failed of $done installed headers of shard $shard do not compile alone"
    exit 1
  fi
  echo "$done installed headers of shard $shard compile alone ($batched declarations in $units shared units)"
}

# A unit of declarations; when it fails, each of its headers alone.
check_unit() {
  if compile_unit yes "$@" >/dev/null; then
    done=$((done + $#))
    return
  fi
  local header
  for header in "$@"; do compile_alone "$header" yes; done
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
