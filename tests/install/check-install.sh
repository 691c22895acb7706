#!/usr/bin/env bash
# Installs a build tree under a fresh prefix and uses it as a user would: the tool runs from
# there, and a small program builds against it with find_package(mmdb) and with pkg-config,
# taking the C++ standard from the package (it names none of its own). The exported headers are
# installed and the private ones are not, and the package asks for nothing they do not use.
# usage: check-install.sh <build dir> <source dir> <C++ compiler> [extra compile/link flags]
set -euo pipefail
build=$1 source=$2 cxx=$3 flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
unset LD_LIBRARY_PATH

cmake --install "$build" --prefix "$prefix" >/dev/null

includedir=$prefix/include/mmdb
# The exported interface is installed whole: every table, procedure and cursor declaration, the
# data-access classes, the logger, events and alerts, and the error tables (but for the headers
# declared private); no private header is.
missing=0
for folder in Db/Tbl Db/Proc Db/Cursor HistoryDB/Tbl MediaManager/DBInterface Platform/Log Platform/Events Platform/Error; do
  for header in "$source/$folder"/*.h; do
    header=${header#"$source/"}
    if [ ! -f "$includedir/$header" ] && ! grep -qx "$header" "$build/private-headers.txt"; then
      echo "exported, but not installed: $header"; missing=1
    fi
  done
done
while read -r header; do
  if [ -n "$header" ] && [ -e "$includedir/$header" ]; then echo "installed, but private: $header"; missing=1; fi
done <"$build/private-headers.txt"
[ "$missing" -eq 0 ]
# shellcheck disable=SC2046
if grep -li boost $(find "$prefix" -name '*.cmake' -o -name '*.pc'); then echo "the package asks for Boost"; exit 1; fi

# The tool finds its library relative to itself.
printf '[Database]\nMainDB=%s/tool.db\n' "$work" >"$work/settings.ini"
MMDB_CONFIG=$work/settings.ini "$prefix/bin/mmdb" schema create

# find_package(mmdb)
cmake -S "$source/tests/install/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_BUILD_RPATH="$(dirname "$(find "$prefix" -name 'libmmdb.so' | head -1)")" \
  >/dev/null
cmake --build "$work/cmake-build" >"$work/cmake-build.log" 2>&1 || { cat "$work/cmake-build.log"; exit 1; }
mkdir "$work/one"
"$work/cmake-build/consumer" "$work/one"

# pkg-config mmdb
pcdir=$(dirname "$(find "$prefix" -name mmdb.pc | head -1)")
libdir=$(PKG_CONFIG_PATH=$pcdir pkg-config --variable=libdir mmdb)
# shellcheck disable=SC2046,SC2086
"$cxx" $flags $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags mmdb) \
  "$source/tests/install/consumer/main.cpp" -o "$work/pc-consumer" \
  $(PKG_CONFIG_PATH=$pcdir pkg-config --libs mmdb) -Wl,-rpath,"$libdir"
mkdir "$work/two"
"$work/pc-consumer" "$work/two"
echo "installed tree works"
