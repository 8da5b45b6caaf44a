#!/bin/sh
# The Debian package: made by cpack from the build tree into a folder of its own, its contents
# listed and checked (every program on PATH, a man page for each where man looks, the data, no
# tests or benchmarks, dependencies computed from the programs, no program that needs a terminal
# library), and lintian's errors, if lintian is there, fail the test.
#   debian_package.sh BUILD_TREE CPACK
set -eu
build=$1
cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/desk_*.deb)
echo "package: $deb"
dpkg-deb -I "$deb" | sed -n 's/^ *\(Package\|Version\|Depends\|Description\):/&/p'
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' | tee "$work/contents"

status=0
expect() {
  grep -q " \./$1\$" "$work/contents" || { echo "missing from the package: $1"; status=1; }
}
for name in dkcfg teledit pageman pagemanw spl splc tel telrestr telcsv pagedoc helpbuild deskprint; do
  expect "usr/bin/$name"
  expect "usr/share/man/man1/$name.1.gz"
done
expect usr/share/man/man7/desk.7.gz
for f in DESK.CON DESK.LUT DESK.QTA DKCFG.HLP samples/DK.EXE samples/TEL.DAT; do expect "usr/share/desk/$f"; done
for f in copyright changelog.gz README.md; do expect "usr/share/doc/desk/$f"; done
expect usr/lib/desk/desk-printers.so
# Nothing but programs and tools on PATH (no test, benchmark or probe): each has its man page.
for program in $(sed -n 's|^.* \./usr/bin/\(.\{1,\}\)$|\1|p' "$work/contents"); do
  grep -q " \./usr/share/man/man1/$program\.1\.gz\$" "$work/contents" || { echo "no man page for usr/bin/$program"; status=1; }
done
# The dependencies come from what the programs need: the C library at least.
dpkg-deb -f "$deb" Depends | grep -q libc6 || { echo "no dependency on the C library (libc6): not computed from the programs"; status=1; }
# The programs read terminfo entries themselves: none needs the terminal library.
if command -v readelf >/dev/null; then
  dpkg-deb -x "$deb" "$work/root"
  for f in "$work"/root/usr/bin/* "$work"/root/usr/lib/desk/*.so; do
    needed=$(readelf -d "$f" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    case $needed in
      *libtinfo*|*libncurses*) echo "${f#"$work"/root/} needs a terminal library: $(echo $needed)"; status=1 ;;
    esac
  done
else
  echo "readelf is not there: the programs' libraries are not checked"
fi

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
  cat "$work/lintian"
  if grep -q '^E:' "$work/lintian"; then
    echo "lintian found errors"
    status=1
  fi
fi
exit $status
