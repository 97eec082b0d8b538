# make run: installs what building and running needs when it is missing, builds the program
# and starts the magazine in this terminal.
# make web: also the web toolchain; the magazine as a static web site in build-web/site/
# (WebAssembly, Debian's emscripten); make web ISSUE=DIR: the site of the issue in DIR.
# make publish ISSUE=DIR: the issue built, its site, its export and its zip in one folder.
# make test: also what the tests need; every test, in this tree and in a tree with the
# sanitizers, and the fuzz targets' seeds replayed: the three trees built and tested side by
# side.
# make install: the programs, the issue's files, the manual pages and the desktop's files
# (entry, icons, metainfo, completion) under PREFIX (DESTDIR for a staged install).
# make package: all of that for /usr in a Debian package, $(BUILD)/molvane2_VERSION_ARCH.deb.
# make tidy: clang-tidy-14 over the sources the test tree compiles (.clang-tidy); a finding
# fails it.
# make hooks: this clone's commits checked as CONTRIBUTING.md asks (scripts/hooks/).
# The trees are the presets of CMakePresets.json.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
WEB_BUILD ?= build-web
WEB_SITE ?= $(WEB_BUILD)/site
JOBS ?= $(shell nproc)
# Empty inside make test, whose builds share its job slots.
BUILD_JOBS ?= -j$(JOBS)
PREFIX ?= /usr/local
# Emscripten's optimiser needs Debian's acorn (the web preset sets it for a configure).
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: deps-run deps-web deps-test deps-package program build run install package web publish test test-trees \
        test-fresh test-program test-web test-dev sanitize-program test-sanitize-program test-sanitize test-fuzz \
        tidy hooks clean

deps-run deps-web deps-test deps-package:
	@bash scripts/install-deps.sh $(@:deps-%=%)

# The program's tree, configured when it has no cache yet; make test turns its tests on.
$(BUILD)/CMakeCache.txt: | deps-run
	cmake --preset release -B $(BUILD)

# The program and all it needs to run; the web page's build takes its build-time tools (the
# glyphs' and the pictures' generators, the music module) from here.
program: $(BUILD)/CMakeCache.txt
	+cmake --build $(BUILD) $(BUILD_JOBS) --target molvane2

build: program
	+cmake --build $(BUILD) $(BUILD_JOBS)

# F12's screenshots go under the build tree, out of the work tree.
run: deps-run program
	mkdir -p $(BUILD)/shots
	$(BUILD)/molvane2 --shots $(abspath $(BUILD))/shots

install: deps-run $(BUILD)/CMakeCache.txt
	+cmake --build $(BUILD) $(BUILD_JOBS) --target molvane2 molvane2-tool molvane_desktop_files
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# CPack builds the whole tree first, as cmake --build does.
package: deps-package $(BUILD)/CMakeCache.txt
	cd $(BUILD) && cpack -G DEB

# The web page takes its build-time tools from $(BUILD) and the issue's files from ISSUE (by
# default $(BUILD), where they lie beside the program), built first from its sources when it
# has them; the site, alone in $(WEB_SITE), is what a web server serves.
ISSUE ?= $(BUILD)
web: deps-web program
	+cmake --build $(BUILD) $(BUILD_JOBS) --target molvane2-tool
	scripts/web-issue.sh $(BUILD)/molvane2-tool $(ISSUE)
	cmake --preset web -B $(WEB_BUILD) -DMOLVANE_HOST_BUILD=$(abspath $(BUILD)) \
	  -DMOLVANE_ISSUE=$(abspath $(ISSUE)) -DMOLVANE_WEB_SITE=$(abspath $(WEB_SITE))
	+$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) $(BUILD_JOBS)

# make publish ISSUE=DIR [PUBLISH=DIR2]: the issue built from its sources, then in PUBLISH (by
# default DIR/published) its export, a zip of its files with a FILE_ID.DIZ and its web site.
PUBLISH ?= $(ISSUE)/published
publish: program
	+cmake --build $(BUILD) $(BUILD_JOBS) --target molvane2-tool
	$(BUILD)/molvane2-tool publish $(ISSUE) $(PUBLISH)
	+$(MAKE) --no-print-directory web ISSUE=$(ISSUE) WEB_SITE=$(abspath $(PUBLISH))/site

# The program's tree is configured first, alone, so that it is built by one make at a time.
test: deps-test
	cmake --preset dev -B $(BUILD) -DMOLVANE_WEB_SITE=$(abspath $(WEB_SITE))
	+$(MAKE) --no-print-directory -j$(JOBS) BUILD_JOBS= test-trees

# In each tree the tests labelled `program` (the real-time runs, which need molvane2 alone)
# and `site` (the browser tests, which also need the web site) start as soon as those are
# built, while the rest of the tree builds; the sanitizer tree first, as it takes longest.
# Those labelled `fresh` (make run in a build directory of their own) need nothing built and
# start at once.
test-trees: test-fresh test-sanitize test-sanitize-program test-fuzz test-web test-program test-dev
CTEST = ctest --output-on-failure -j$(JOBS) --test-dir

test-fresh:
	$(CTEST) $(BUILD) -L '^fresh$$'

test-program: program
	$(CTEST) $(BUILD) -L '^program$$'

test-web: web
	$(CTEST) $(BUILD) -L '^site$$'

# After the site too, for a test that needs it without the label.
test-dev: build web
	$(CTEST) $(BUILD) -LE '^(fresh|program|site)$$'

sanitize-program:
	cmake --preset sanitizer -B $(SANITIZE_BUILD)
	+cmake --build $(SANITIZE_BUILD) $(BUILD_JOBS) --target molvane2

test-sanitize-program: sanitize-program
	$(CTEST) $(SANITIZE_BUILD) -L '^program$$'

test-sanitize: sanitize-program
	+cmake --build $(SANITIZE_BUILD) $(BUILD_JOBS)
	$(CTEST) $(SANITIZE_BUILD) -LE '^program$$'

test-fuzz:
	cmake --preset fuzz -B $(FUZZ_BUILD)
	+cmake --build $(FUZZ_BUILD) $(BUILD_JOBS) --target molvane_fuzzers
	$(CTEST) $(FUZZ_BUILD)

# The test tree's compile commands name every source, the tests' and benchmarks' among them.
tidy: deps-test
	cmake --preset dev -B $(BUILD)
	bash scripts/tidy.sh $(BUILD) $(JOBS)

# Git runs the hooks of the checkout's own scripts/hooks/, so they change with the tree.
hooks:
	git config core.hooksPath scripts/hooks

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
