#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in content service on loopback and the program
# against it. The service stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
service=build/standin/kvr-content-service
program=build/shell/KelVaRon
for f in "$service" "$program"; do
  if [ ! -x "$f" ]; then
    echo "$f is not built yet." >&2
    exit 1
  fi
done
export KVR_HOME="${KVR_HOME:-$HOME/.local/share/kelvaron}"
mkdir -p "$KVR_HOME"
fifo=$(mktemp -u)
mkfifo "$fifo"
"$service" --port 0 >"$fifo" &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; rm -f "$fifo"' EXIT
read -r endpoint <"$fifo"
echo "content service: $endpoint"
KVR_SERVICE_ENDPOINT="$endpoint" "$program" "$@"
