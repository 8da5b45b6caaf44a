#!/bin/sh
# Every built man page through mandoc's linter. scdoc starts each paragraph with .P, also where
# mandoc finds one needless ("skipping paragraph macro"); that is its way of writing, not a fault
# of a page. Anything else at the level of a warning or above fails.
#   man_pages_lint.sh FOLDER   (the build tree's share/man)
set -eu
pages=$(find "$1" -type f -name '*.[1-9]' | sort)
[ -n "$pages" ] || { echo "no man pages under $1"; exit 1; }
status=0
for page in $pages; do
  problems=$(mandoc -T lint -W warning "$page" 2>&1 | grep -v 'skipping paragraph macro' || true)
  if [ -n "$problems" ]; then
    echo "$problems"
    status=1
  fi
done
for name in dkcfg teledit pageman pagemanw spl splc tel telrestr telcsv pagedoc helpbuild; do
  [ -f "$1/man1/$name.1" ] || { echo "no man page for $name"; status=1; }
done
[ -f "$1/man7/desk.7" ] || { echo "no desk(7)"; status=1; }
exit $status
