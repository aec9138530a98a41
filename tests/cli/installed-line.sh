#!/bin/sh
# Installs the build under a fresh prefix and draws a line graph with the installed
# kestrova-cli, which has to find its picture program there.
set -eu
build=$1
sample=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/kestrova-cli" line "$sample" BatAVol "$prefix/graph.png"
test "$(head -c 4 "$prefix/graph.png" | tail -c 3)" = PNG
