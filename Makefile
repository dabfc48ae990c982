# Thin front end over the bootstrap, CMake and ctest. See docs/build.md.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PYTHON3 ?= $(shell command -v /usr/bin/python3 || command -v python3)

.PHONY: all bootstrap configure build test demo bench dist fuzz clean

all: build

bootstrap:
	@bash tools/bootstrap.sh

configure: bootstrap
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The Windows build's resource file hands the Wine tests their prefix pairs (docs/testbed.md).
WINEBED_RESOURCES = $(abspath $(BUILD)/win/winebed/resources.json)
test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600 \
	  $$(test -f $(WINEBED_RESOURCES) && echo --resource-spec-file $(WINEBED_RESOURCES))

demo: build
	bash tools/demo.sh $(BUILD)

bench: build
	bash bench/run.sh $(BUILD)

# The builder with the finished stub for release engineers: a versioned archive and a wheel in
# $(BUILD)/dist (tools/make-dist.py).
dist: build
	$(PYTHON3) tools/make-dist.py $(BUILD)/win $(BUILD)/dist

# Every target at once; FUZZ_RUNS=N stops each after N executions, FUZZ_FORKS=N gives each N workers.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
FUZZ_FORKS ?= 1
fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DQARN_FUZZ=ON -DQARN_WITH_WINDOWS=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_FORKS=$(FUZZ_FORKS) bash tools/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz
