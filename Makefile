# Thin wrapper over CMake. `make run` builds the compiler and compiles and
# runs the example; `make test` builds and runs every test; `make fuzz` runs
# the fuzz target and `make fuzz-lsp` the language server's. Each installs
# what it needs and the machine lacks.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The fuzz target: its clang build, how long and on how many workers it runs,
# where its corpus grows, and extra libFuzzer flags (say -max_len=500).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 4
FUZZ_CORPUS ?= $(FUZZ_BUILD)/corpus
FUZZ_FLAGS ?=
# The language server's fuzz target takes the same variables but keeps its
# corpus apart from the compiler's.
FUZZ_LSP_CORPUS ?= $(FUZZ_BUILD)/lsp-corpus

.PHONY: all setup test-setup configure test-configure build run test test-sanitize fuzz-setup \
  fuzz fuzz-lsp bench bench-kernels bench-scaling bench-optimise-cost bench-explorer install clean

all: build

setup:
	@bash scripts/setup.sh

test-setup:
	@bash scripts/setup.sh --test

# A build directory configured here first leaves the tests out, so that
# building and running the compiler needs none of their packages;
# `make test` turns them on.
$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja -DVORNCC_TESTS=OFF $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

test-configure: test-setup
	@grep -qs '^VORNCC_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja -DVORNCC_TESTS=ON $(CMAKE_FLAGS)

build: setup configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-example.sh $(BUILD) examples/hello.vn

test: test-configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SANITIZE_BUILD)/build.ninja: | test-setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DVORNCC_SANITIZE=ON -DVORNCC_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

test-sanitize: test-setup $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-setup:
	@bash scripts/setup.sh --fuzz

$(FUZZ_BUILD)/build.ninja: | fuzz-setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVORNCC_FUZZ=ON -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVORNCC_TESTS=OFF -DVORNCC_BENCH=OFF $(CMAKE_FLAGS)

fuzz: fuzz-setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target vorn_fuzz vorncc
	bash tests/fuzz/libfuzzer/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_CORPUS) $(FUZZ_FLAGS)

fuzz-lsp: fuzz-setup $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target vorn_lsp_fuzz
	bash tests/fuzz/lsp/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_LSP_CORPUS) $(FUZZ_FLAGS)

# Google Benchmark comes with the tests' packages, which `make run` leaves out.
bench: test-configure
	cmake --build $(BUILD) -j $(JOBS) --target codegen_bench
	$(BUILD)/bench/codegen_bench

# Compiled kernels against their C twins at gcc -O0 and -O2.
bench-kernels: build
	python3 bench/kernels.py --vorncc $(BUILD)/vorncc

# Compile time and memory of generated sources at two sizes ten times apart;
# SCALING_FLAGS passes options (e.g. --runs 5, --shapes locals, --scale 0.1).
bench-scaling: build
	python3 bench/scaling.py --vorncc $(BUILD)/vorncc $(SCALING_FLAGS)

# What -O costs at compile time: large generated sources with and without it.
bench-optimise-cost: build
	python3 bench/optimiseCost.py --vorncc $(BUILD)/vorncc

# The explorer page of a generated program of EXPLORER_FUNCTIONS functions:
# compile time with and without --explore, and opening time in Chromium
# (the browser test's Playwright, which `make test` installs).
EXPLORER_FUNCTIONS ?= 2000
bench-explorer: build
	NODE_PATH=$(BUILD)/tests/explorer-node/node_modules node bench/explorerPage.js \
	  --vorncc $(BUILD)/vorncc --functions $(EXPLORER_FUNCTIONS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
