# The two entry points of the README: `make play` and `make test`; `make gallery`
# writes a picture of every screen and contact sheets (GALLERY_LANG=ar for Arabic).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
GALLERY_LANG ?= en

.PHONY: deps configure build play test bench gallery clean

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

bench: build
	$(BUILD)/bench/dustvale_bench

gallery: build
	$(BUILD)/dustvale --gallery $(BUILD)/gallery/$(GALLERY_LANG) --lang $(GALLERY_LANG)

clean:
	rm -rf $(BUILD)
