#!/usr/bin/env bash
# Checks that the folders under src/ include only downwards: every quoted
# #include of a source under src/ must name a file of its own room or of a room
# the table below lets it use. Run from the project root, without arguments;
# exits 1 and lists the offending lines when any include points elsewhere.
#
# A room is the first folder below src/ (interfaces/ counts as one room). Each
# room may use only rooms listed on earlier lines, so the table itself can hold
# no loop, and no include that passes it can close one.
set -euo pipefail

# room         may include
read -r -d '' LAYERS <<'EOF' || true
platform
linalg
runtime      platform linalg
cosim        runtime platform linalg
expressions  cosim runtime platform linalg
tables       expressions runtime platform linalg
tpf          tables expressions runtime platform linalg
thh          tables expressions runtime platform linalg
th           tpf thh tables expressions runtime platform linalg
solvers      runtime platform linalg
model        solvers th tpf thh tables expressions cosim runtime platform linalg
circuit      model solvers th tpf thh tables expressions cosim runtime platform linalg
interfaces   model solvers expressions cosim runtime platform linalg
EOF

if [[ ! -d src ]]; then
  echo "check_layers: run from the project root (no src/ here)" >&2
  exit 2
fi

# Source files under src/, then their quoted includes as file:line:target.
files=$(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) | sort)
includes=$(printf '%s\n' "$files" | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null || true)

awk -v layers="$LAYERS" -v files="$files" '
function room(path,   parts) {
  split(path, parts, "/")
  return parts[2]
}
# Folds "." and ".." out of a relative path.
function normal(path,   n, parts, out, i, k) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
    out[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}
BEGIN {
  nfiles = split(files, list, "\n")
  for (i = 1; i <= nfiles; i++) exists[list[i]] = 1
  nrows = split(layers, rows, "\n")
  bad = 0
  for (r = 1; r <= nrows; r++) {
    n = split(rows[r], word, /[ \t]+/)
    if (n == 0 || word[1] == "") continue
    if (word[1] in defined) { printf "check_layers: room %s is listed twice\n", word[1]; bad = 1 }
    for (i = 2; i <= n; i++) {
      if (!(word[i] in defined)) {
        printf "check_layers: %s may use %s, which is not listed above it (a loop)\n", word[1], word[i]
        bad = 1
      }
      allowed[word[1], word[i]] = 1
    }
    defined[word[1]] = 1
  }
  for (i = 1; i <= nfiles; i++) {
    r = room(list[i])
    if (list[i] != "" && !(r in defined) && !(r in unknown)) {
      unknown[r] = 1
      printf "check_layers: src/%s is not in the table\n", r
      bad = 1
    }
  }
}
{
  # file:line:text
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
  dir = file; sub(/\/[^\/]*$/, "", dir)
  # Resolved as the compiler does: beside the file, then from src/ and from
  # the host interface folder.
  resolved = ""
  split(dir "|src|src/interfaces/standalonesimulator", bases, "|")
  for (b = 1; b <= 3; b++) {
    candidate = normal(bases[b] "/" target)
    if (candidate in exists) { resolved = candidate; break }
  }
  if (resolved == "") next
  from = room(file); to = room(resolved)
  if (from == to || ((from, to) in allowed)) next
  printf "%s:%s: %s includes %s (%s may not use %s)\n", file, line, from, resolved, from, to
  bad = 1
}
END { exit bad }
' <<<"$includes" && status=0 || status=$?

if [[ $status -ne 0 ]]; then
  echo "check_layers: includes that do not point down (table in scripts/check_layers.sh)" >&2
  exit 1
fi
echo "check_layers: every include under src/ points down"
