#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says: lists each file that
# clang-format would change, with the number of its lines that would change, and fails if there is one.
# Usage: format-check.sh [--fix] [source folder]   (--fix rewrites the files in place instead)
# Exit status: 0 all formatted (or fixed); 1 files to format; 77 no clang-format 19 here (a test
# runner counts that as skipped: another version formats differently).
set -euo pipefail
fix=false
if [ "${1:-}" = "--fix" ]; then
  fix=true
  shift
fi
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"

formatter=""
for candidate in clang-format-19 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 19\.'; then
    formatter="$candidate"
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "cannot check the format here: no clang-format 19 (Debian 12's clang-format-19 package)"
  exit 77
fi

# The project's own C++ files: the tracked ones in a git checkout, else every one outside build folders.
if git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1; then
  mapfile -t files < <(git -C "$root" ls-files -- '*.cpp' '*.h' '*.inc' '*.c')
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./out -prune -o \
                         \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.c' \) -type f -print | sed 's|^\./||' | sort)
fi

unformatted=0
changed_lines=0
for file in "${files[@]}"; do
  if $fix; then
    "$formatter" -i --style=file "$file"
    continue
  fi
  lines="$("$formatter" --style=file "$file" | diff --unchanged-line-format= --old-line-format='%L' --new-line-format= "$file" - | wc -l || true)"
  if [ "$lines" -gt 0 ]; then
    echo "$file: $lines lines to format"
    unformatted=$((unformatted + 1))
    changed_lines=$((changed_lines + lines))
  fi
done

if $fix; then
  echo "formatted ${#files[@]} files with $formatter"
  exit 0
fi
if [ "$unformatted" -gt 0 ]; then
  echo "$unformatted of ${#files[@]} files are not formatted ($changed_lines lines); run: bash tools/format-check.sh --fix"
  exit 1
fi
echo "all ${#files[@]} files are formatted ($formatter)"
