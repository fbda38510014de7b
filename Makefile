# The two entry points of the README: `make play` and `make test`; `make gallery`
# writes a picture of every screen and contact sheets (GALLERY_LANG=ar for Arabic).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
GALLERY_LANG ?= en
# `make fuzz` builds the fuzz targets with clang in their own tree and runs each
# for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-14

.PHONY: deps configure build play test bench gallery fuzz clean web web-play web-check deb \
	deb-check web-archive recipes-check

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	bash scripts/play $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@[ -d build-web/site ] || echo "make test: the browser edition's tests (Web.*) were skipped:" \
	  "they play build-web/site, which \`make web\` builds"

bench: build
	$(BUILD)/bench/dustvale_bench
	$(BUILD)/bench/dustvale_server_bench
	xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD)/bench/dustvale_window_measure

# The browser edition: build it into build-web/site, or build it and play it on loopback.
web:
	bash scripts/build-web

web-play:
	bash scripts/build-web --serve

# Lighthouse's mobile audit of the built page, served as web-play serves it.
web-check: web
	bash scripts/web-check

gallery: build
	$(BUILD)/dustvale --gallery $(BUILD)/gallery/$(GALLERY_LANG) --lang $(GALLERY_LANG)

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DDUSTVALE_FUZZ=ON \
	  -DDUSTVALE_TESTS=OFF -DDUSTVALE_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Debian packages (dustvale, dustvale-data, dustvale-publisher) into build-deb/,
# checked by lintian; `deb-check` then installs them into a fresh Debian chroot and
# plays the game and runs the server there (as root: debootstrap and chroot).
deb: deps
	JOBS=$(JOBS) bash scripts/build-deb

deb-check: deb
	bash scripts/deb-check build-deb

# The browser edition's site as one archive for a web server (after `make web`).
web-archive: web
	bash scripts/web-archive

# CONTRIBUTING.md's text and language recipes, run as written on a copy of the tree.
recipes-check:
	bash tests/contributing/recipes.sh . build-recipes

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) build-deb build-recipes
