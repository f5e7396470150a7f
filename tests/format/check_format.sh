#!/bin/sh
# Fails, naming each file and line, when a C++ file of the tree is not laid out as
# .clang-format says. Usage: check_format.sh ROOT
set -e
cd "$1"
if [ -d .git ] || [ -f .git ]; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
