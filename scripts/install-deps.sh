#!/usr/bin/env bash
# Installs the Debian packages one use of the tree needs, when any is missing: run (build and
# run the program), web (also the web page), package (also the Debian package), test (also
# every test).
# Usage: install-deps.sh run|web|package|test
set -euo pipefail

# Building and running the program.
run_packages=(
  cmake make g++ pkg-config
  libpng-dev libfreetype-dev libsdl2-dev libx11-dev libncurses-dev
  fonts-pc fonts-pc-extra
)
# The web page: Debian's emscripten (it brings clang, node and acorn).
web_packages=(emscripten)
# The Debian package: CPack's dependency list comes from dpkg-shlibdeps.
package_packages=(dpkg-dev)
# The tests: GoogleTest and Google Benchmark, the terminal and window runs (tmux, Xvfb, xwd),
# the browser tests (chromium, node's package tool), the fuzz targets (clang), clang-tidy
# (make tidy), the script checks, the zips that publish writes (unzip), and Debian's checkers
# of the package and the desktop's files.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  tmux xvfb x11-apps python3
  chromium nodejs
  clang-14 clang-tidy-14 shellcheck unzip
  lintian desktop-file-utils appstream
)

case "${1-}" in
  run) packages=("${run_packages[@]}") ;;
  web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${web_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 run|web|package|test" >&2
    exit 2
    ;;
esac
# npm comes with some builds of nodejs; Debian's own is a package of its own.
if [ "$1" = test ] && ! command -v npm >/dev/null; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "These Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' node modules (puppeteer-core, which drives Debian's chromium, and pngjs),
# as the lock file has them; nothing is fetched once they are there.
web_tests=$(dirname "$0")/../frontends/web/tests
if [ "$1" = test ] &&
   { [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
     [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; }; then
  npm ci --prefix "$web_tests" --no-audit --no-fund --loglevel=error
fi
