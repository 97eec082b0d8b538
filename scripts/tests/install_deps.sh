#!/usr/bin/env bash
# The set-up step of make run, make web and make test, with stand-ins for dpkg-query,
# apt-get, sudo and npm that record what they are asked: each use asks for the packages it
# needs and none that only a larger one needs, only the missing ones, nothing when all are
# there; only make test sets up the browser tests' node modules.
# Usage: install_deps.sh SOURCE_DIRECTORY
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- asked ---" >&2
  cat "$work/asked" >&2 2>/dev/null || true
  exit 1
}

# A copy of the tree's parts that the set-up reads, so that node_modules can be faked.
mkdir -p "$work/tree/scripts" "$work/tree/frontends/web/tests" "$work/bin"
cp "$source/Makefile" "$work/tree/"
cp "$source/scripts/install-deps.sh" "$work/tree/scripts/"
cp "$source/frontends/web/tests/package-lock.json" "$work/tree/frontends/web/tests/"

# The stand-ins: a package is installed when it is listed in $work/installed.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
grep -qxF -- "${!#}" "$MOLVANE_FAKE/installed" || exit 1
echo "install ok installed"
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$MOLVANE_FAKE/asked"
EOF
cat >"$work/bin/npm" <<'EOF'
#!/usr/bin/env bash
echo "npm $*" >>"$MOLVANE_FAKE/asked"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
"$@"
EOF
chmod +x "$work/bin"/*

# set_up TARGET: make TARGET's set-up step with the stand-ins first on the path; what it
# asked apt-get to install is then in $asked_install, one package a line.
set_up() {
  rm -f "$work/asked"
  touch "$work/asked"
  PATH="$work/bin:$PATH" MOLVANE_FAKE="$work" make -s -C "$work/tree" "$1" >"$work/out" 2>&1 ||
    fail "make $1 failed: $(cat "$work/out")"
  asked_install=$(sed -n 's/^apt-get install .*--no-install-recommends //p' "$work/asked" | tr ' ' '\n')
}
asks_for() { grep -qxF -- "$1" <<<"$asked_install"; }
npm_ci_ran() { grep -q '^npm ci --prefix .*/frontends/web/tests' "$work/asked"; }

# Nothing installed: each use asks for the packages it needs, and for no other.
run_needs=(cmake make g++ pkg-config libsdl2-dev libpng-dev libfreetype-dev libx11-dev libncurses-dev
           fonts-pc fonts-pc-extra)
web_only=(emscripten)
package_only=(dpkg-dev)
test_only=(libgtest-dev libgmock-dev libbenchmark-dev tmux xvfb x11-apps python3 chromium nodejs clang-14
           clang-tidy-14 shellcheck unzip lintian desktop-file-utils appstream)
cases=(
  "deps-run|${run_needs[*]}"
  "deps-web|${run_needs[*]} ${web_only[*]}"
  "deps-package|${run_needs[*]} ${package_only[*]}"
  "deps-test|${run_needs[*]} ${web_only[*]} ${package_only[*]} ${test_only[*]}"
)
: >"$work/installed"
for case in "${cases[@]}"; do
  IFS='|' read -r target needs <<<"$case"
  read -ra needs <<<"$needs"
  set_up "$target"
  for p in "${needs[@]}"; do asks_for "$p" || fail "$target did not ask for $p"; done
  while read -r p; do
    grep -qxF -- "$p" <<<"$(printf '%s\n' "${needs[@]}")" || fail "$target asked for $p, which it does not need"
  done <<<"$asked_install"
  grep -q '^apt-get update' "$work/asked" || fail "$target did not update the package lists first"
  if [ "$target" = deps-test ]; then
    npm_ci_ran || fail "$target did not set up the browser tests' node modules"
  elif npm_ci_ran; then
    fail "$target set up the browser tests' node modules"
  fi
done

# One package missing: only it is asked for.
printf '%s\n' "${run_needs[@]}" | grep -vxF libsdl2-dev >"$work/installed"
set_up deps-run
[ "$asked_install" = libsdl2-dev ] || fail "with only libsdl2-dev missing, deps-run asked for: $asked_install"

# Everything there and the node modules as the lock file has them: nothing is asked at all.
printf '%s\n' "${run_needs[@]}" "${web_only[@]}" "${package_only[@]}" "${test_only[@]}" >"$work/installed"
mkdir -p "$work/tree/frontends/web/tests/node_modules"
touch "$work/tree/frontends/web/tests/node_modules/.package-lock.json"
set_up deps-test
[ ! -s "$work/asked" ] || fail "with everything there, deps-test still asked"

# A use the set-up does not know is refused with the usage.
if bash "$work/tree/scripts/install-deps.sh" everything >"$work/out" 2>&1; then fail "an unknown use was accepted"; fi
grep -qF "usage:" "$work/out" || fail "an unknown use did not print the usage"
echo "the set-up asks for what each use needs"
