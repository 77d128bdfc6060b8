#!/usr/bin/env bash
# Folders are layers and includes point downward only. For every folder of
# src/, the folders it may include from; any other "folder/..." include, from
# any layer to any other, is reported. The build enforces the same through
# each layer's include root; this names the offending line. Qt headers belong
# to the views and the window alone.
set -u
src="$1"
status=0
report() { echo "$1"; status=1; }

declare -A may_include=(
  [support]="support"
  [resources]="resources"
  [session]="session support resources"
  [engine]="engine session support resources"
  [models]="models engine session support resources"
  [views]="views models engine session support resources"
  [app]="app views models engine session support resources"
  [cli]="cli models engine session support resources"
  [sim]="sim support"
)

for dir in "$src"/*/; do
  layer=$(basename "$dir")
  if [[ -z "${may_include[$layer]+set}" ]]; then
    report "src/$layer/ is no known layer: add it to this script and to src/CMakeLists.txt"
    continue
  fi
  allowed=" ${may_include[$layer]} "
  while IFS= read -r hit; do
    included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$hit")
    [[ "$allowed" == *" $included "* ]] || report "$layer includes from $included: $hit"
  done < <(grep -rnE '^\s*#\s*include "[^/"]+/' "$dir" --include='*.h' --include='*.cpp')
  if [[ "$layer" != views && "$layer" != app ]]; then
    while IFS= read -r hit; do
      report "Qt outside the views and the window: $hit"
    done < <(grep -rnE '^\s*#\s*include <Q[A-Za-z]*>' "$dir" --include='*.h' --include='*.cpp')
  fi
done

exit $status
