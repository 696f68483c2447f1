#!/usr/bin/env bash
# Compiler launcher. Every compilation goes through ccache except a
# precompiled header: clang writes the absolute paths of the clone into it, so
# a header cached by another clone would name that clone's files. Beside each
# header it writes a checksum that no path enters (the flags with the tree's
# path taken out, and the contents of every header it read); ccache hashes
# that checksum instead of the header, so sources that use it hit the cache
# in any clone.
top="$1"
ccache="$2"
shift 2
args=()
pch=0
prev=""
for arg in "$@"; do
  case "$arg" in
  -emit-pch) pch=1 ;;
  esac
  # ccache makes the paths of the tree relative in the options it knows, but
  # not in the header that clang is handed behind -Xclang -include.
  if [ "$prev" = "-Xclang" ] && [ "${arg#"$top"/}" != "$arg" ] && [ "${arg%cmake_pch.hxx}" != "$arg" ]; then
    arg="$(realpath -m --relative-to=. "$arg")"
  fi
  args+=("$arg")
  prev="$arg"
done
if [ "$pch" = 0 ]; then
  exec "$ccache" "${args[@]}"
fi
"${args[@]}" || exit $?
out=""
dep=""
prev=""
for arg in "${args[@]}"; do
  case "$prev" in
  -o) out="$arg" ;;
  -MF) dep="$arg" ;;
  esac
  prev="$arg"
done
[ -n "$out" ] && [ -n "$dep" ] && [ -f "$dep" ] || exit 0
{
  printf '%s\n' "${args[@]}" | sed "s|$top||g"
  # The depfile names the target first, then every file read.
  sed -e 's/\\$//' -e 's/^[^:]*://' "$dep" | tr ' ' '\n' | grep -v '^$' | sort -u | while read -r f; do
    printf '%s\n' "${f#"$top"}"
    cat "$f"
  done
} | sha256sum > "$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
