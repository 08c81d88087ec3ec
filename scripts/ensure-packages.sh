# Sourced by the top-level commands: installs the packages of packages.txt that are missing.
missing=""
for p in $(grep -v '^#' packages.txt); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages; as root run:"
    echo "  apt-get update && apt-get install -y$missing"
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends$missing
fi
