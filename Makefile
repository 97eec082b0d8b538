# make run: installs what is missing, builds what running needs, and starts the magazine in
# this terminal.
# make test: the same set-up, then every test, also in a build with the sanitizers.
# make web: the magazine as a static web site in build-web/site/ (WebAssembly, Debian's
# emscripten); make web ISSUE=DIR: the site of the issue in DIR.
# make install: the programs, the issue's files and the manual pages under PREFIX (DESTDIR
# for a staged install).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
WEB_BUILD ?= build-web
WEB_SITE ?= $(WEB_BUILD)/site
JOBS ?= $(shell nproc)
# Emscripten's optimiser needs Debian's acorn.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
PREFIX ?= /usr/local

.PHONY: deps configure build run install test web clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: configure
	cmake --build $(BUILD) -j$(JOBS) --target molvane2
	$(BUILD)/molvane2

install: configure
	cmake --build $(BUILD) -j$(JOBS) --target molvane2 molvane2-tool
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The web page takes its build-time tools (glyphs, pictures) from $(BUILD), and the issue's
# files from ISSUE (by default $(BUILD), where they lie beside the program); the site, alone
# in $(WEB_SITE), is what a web server serves.
ISSUE ?= $(BUILD)
web: build
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel -DMOLVANE_HOST_BUILD=$(abspath $(BUILD)) \
	  -DMOLVANE_ISSUE=$(abspath $(ISSUE)) -DMOLVANE_WEB_SITE=$(abspath $(WEB_SITE))
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

# The browser tests run in $(BUILD)'s ctest, on the site in $(WEB_SITE).
test: build web
	cmake -S . -B $(BUILD) -DMOLVANE_WEB_SITE=$(abspath $(WEB_SITE))
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVANE_SANITIZE=ON -DMOLVANE_BENCHMARKS=OFF
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)
