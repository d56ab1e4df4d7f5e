# The two commands of the README, and the steps they are made of.
#   make run   - build, then start the settings program under Wine
#   make test  - build everything and run every test ring
# Both install what is missing first (Debian 12; as root or through password-less sudo).

BUILD      ?= build
DEPS       ?= $(BUILD)/deps
NATIVE     := $(BUILD)/native
WINDOWS    := $(BUILD)/windows
SANITIZE   := $(BUILD)/native-sanitize
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: lint all setup deps build build-native build-sanitize build-windows test test-native test-sanitize test-windows run dist clean bench build-fuzz fuzz

all: build

setup:
	@scripts/setup-debian.sh

deps: setup
	@scripts/build-deps.sh native $(DEPS)/native
	@scripts/build-deps.sh mingw $(DEPS)/mingw

build: build-native build-sanitize build-windows

build-native: deps
	@cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_PREFIX_PATH=$(abspath $(DEPS)/native) >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

# The same core and tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
build-sanitize: deps
	@cmake -S . -B $(SANITIZE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVISTREL_SANITIZE=ON \
	  -DCMAKE_PREFIX_PATH=$(abspath $(DEPS)/native) >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)

build-windows: deps
	@cmake -S . -B $(WINDOWS) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) \
	  -DCMAKE_FIND_ROOT_PATH=$(abspath $(DEPS)/mingw) >/dev/null
	@cmake --build $(WINDOWS) -j $(JOBS)

# The native rings first: beside the Windows ring on a busy machine their test discovery (a
# listing of the sanitized executable, bounded to 5 s) was seen to time out.
test: build
	@$(MAKE) --no-print-directory test-native test-sanitize test-windows

test-native:
	@cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	@cd $(SANITIZE) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Each Windows test runs in a Wine prefix of its own (cmake/WineTests.cmake), WINE_JOBS of them
# at a time: most of their time is waiting, so more than the cores.
WINE_JOBS ?= 4
test-windows:
	@cd $(WINDOWS) && ctest --output-on-failure -j $(WINE_JOBS)

# clang-tidy (checks in .clang-tidy) over every project source of the native build. Not part of
# test: it takes minutes on two cores.
lint: build-native
	@scripts/lint.sh $(NATIVE) $(JOBS)

# Figures only; nothing fails here. The preview benchmark's wallpapers are made once, with
# ImageMagick, into BENCH_IMAGES (never committed).
BENCH_IMAGES ?= $(BUILD)/bench-images
bench: build-native
	@scripts/bench-images.sh $(BENCH_IMAGES)
	@for b in $(NATIVE)/bench/vistrel_bench_*; do VISTREL_BENCH_IMAGES=$(abspath $(BENCH_IMAGES)) $$b; done

# libFuzzer targets for what parses user files and texts, each run for FUZZ_SECONDS. They are
# CMake targets (cmake/Fuzz.cmake) of a clang build of their own, made from the same libraries
# as everything else. To add one: its target in cmake/Fuzz.cmake, its name in FUZZ_TARGETS,
# libFuzzer options in FUZZ_<name>_RUN; committed seed inputs, if any, go into
# fuzz/seeds/<name>/. Inputs stay small (-max_len) so that each target runs thousands a second.
FUZZ_SECONDS ?= 60
FUZZ_DIR     := $(BUILD)/fuzz
FUZZ_TARGETS ?= ini rotation environment paths image theme pack
FUZZ_ini_RUN := -max_len=4096
FUZZ_rotation_RUN := -max_len=4096
FUZZ_environment_RUN := -max_len=1024 -timeout=10
FUZZ_theme_RUN := -max_len=4096
FUZZ_paths_RUN := -max_len=1024
FUZZ_image_RUN := -max_len=16384 -timeout=10 -rss_limit_mb=2048
FUZZ_pack_RUN := -max_len=65536 -timeout=10 -rss_limit_mb=2048

define fuzz-target
	@mkdir -p $(FUZZ_DIR)/$(1)-corpus
	@$(FUZZ_DIR)/$(1)_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_$(1)_RUN) $(FUZZ_DIR)/$(1)-corpus $(wildcard fuzz/seeds/$(1))

endef

build-fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DVISTREL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_PREFIX_PATH=$(abspath $(DEPS)/native) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

fuzz: build-fuzz
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz-target,$(target)))

run: build-windows
	@scripts/run.sh $(WINDOWS)/bin/Vistrel.exe $(BUILD)/run

dist: build-windows
	@mkdir -p dist && cp $(WINDOWS)/dist/* dist/ && ls -l dist | awk 'NR > 1 {print $$5, "dist/" $$9}'

clean:
	rm -rf $(NATIVE) $(WINDOWS) $(SANITIZE) $(BUILD)/run dist
