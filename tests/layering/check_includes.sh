#!/usr/bin/env bash
# Folders are layers and includes point downward only. The window (src/app/) is
# the top: nothing else in src/ may include from it, the session layer includes
# no page, and the support layer includes nothing but itself.
set -u
src="$1"
status=0
report() { echo "$1"; status=1; }

while IFS= read -r hit; do
  report "includes the window's folder: $hit"
done < <(grep -rn '#include "app/' "$src" --include='*.h' --include='*.cpp' | grep -v "^$src/app/")

while IFS= read -r hit; do
  report "the support layer includes from above it: $hit"
done < <(grep -rnE '#include "(session|pages|cli|sim|app|resources)/' "$src/support")

while IFS= read -r hit; do
  report "the session layer includes from above it: $hit"
done < <(grep -rnE '#include "(pages|cli|sim|app)/' "$src/session")

while IFS= read -r hit; do
  report "the simulator uses the tool's own request builders or parsers: $hit"
done < <(grep -rnE '#include "(session|pages|cli|app)/' "$src/sim")

exit $status
