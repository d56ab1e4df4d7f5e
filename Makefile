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

.PHONY: all setup deps build build-native build-sanitize build-windows test test-native-rings test-native test-sanitize test-windows run dist clean bench fuzz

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

# The native rings run beside the Windows one, at a lower priority: they need the cores for
# seconds, while the Windows ring mostly waits on its programs. Their output follows its own.
test: build
	@$(MAKE) --no-print-directory test-native-rings >$(BUILD)/test-native.log 2>&1 & native=$$!; \
	$(MAKE) --no-print-directory test-windows; windows=$$?; \
	wait $$native; native=$$?; cat $(BUILD)/test-native.log; \
	[ $$windows -eq 0 ] && [ $$native -eq 0 ]

test-native-rings:
	@nice -n 10 $(MAKE) --no-print-directory test-native test-sanitize

test-native:
	@cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	@cd $(SANITIZE) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Each Windows test runs in a Wine prefix of its own (cmake/WineTests.cmake), WINE_JOBS of them
# at a time: most of their time is waiting, so more than the cores.
WINE_JOBS ?= 3
test-windows:
	@cd $(WINDOWS) && ctest --output-on-failure -j $(WINE_JOBS)

# Figures only; nothing fails here. The preview benchmark's wallpapers are made once, with
# ImageMagick, into BENCH_IMAGES (never committed).
BENCH_IMAGES ?= $(BUILD)/bench-images
bench: build-native
	@scripts/bench-images.sh $(BENCH_IMAGES)
	@for b in $(NATIVE)/bench/vistrel_bench_*; do VISTREL_BENCH_IMAGES=$(abspath $(BENCH_IMAGES)) $$b; done

# libFuzzer targets for what parses user files and texts, each run for FUZZ_SECONDS. To add one:
# its name in FUZZ_TARGETS, its sources (and flags) in FUZZ_<name>, libFuzzer options in
# FUZZ_<name>_RUN; committed seed inputs, if any, go into fuzz/seeds/<name>/. UBSan stops at its
# first report, so that undefined behaviour counts as a finding like a crash.
FUZZ_SECONDS ?= 60
FUZZ_DIR     := $(BUILD)/fuzz
FUZZ_CXX     := clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I.
FUZZ_TARGETS := ini rotation environment paths image theme pack
FUZZ_ini     := fuzz/IniFuzz.cpp common/IniDocument.cpp common/Cp1252Text.cpp common/Cp1252.cpp
FUZZ_ini_RUN := -max_len=4096
FUZZ_rotation := fuzz/RotationFuzz.cpp launcher/Rotation.cpp launcher/LauncherSettings.cpp common/IniFile.cpp \
  common/SealedCopy.cpp common/PathText.cpp \
  common/IniDocument.cpp common/Cp1252Text.cpp common/Cp1252.cpp tests/native/FakeFileStorage.cpp
FUZZ_rotation_RUN := -max_len=4096
FUZZ_environment := fuzz/EnvironmentFuzz.cpp common/EnvironmentExpansion.cpp common/Cp1252Text.cpp
FUZZ_environment_RUN := -max_len=4096 -timeout=10
FUZZ_theme   := fuzz/ThemeFileFuzz.cpp common/ThemeFile.cpp common/Cp1252.cpp common/IniDocument.cpp \
  common/Cp1252Text.cpp common/PathRules.cpp common/PathText.cpp
FUZZ_theme_RUN := -max_len=4096
FUZZ_paths   := fuzz/PathFuzz.cpp common/PathRules.cpp common/Cp1252Text.cpp
FUZZ_paths_RUN := -max_len=1024
# The whole image pipeline with its libraries; theme packs read their theme file with the
# core's theme file rules.
FUZZ_IMAGE_PIPELINE := $(wildcard image/*.cpp) common/ThemeFile.cpp common/IniDocument.cpp common/Cp1252Text.cpp common/PathText.cpp \
  common/Cp1252.cpp common/PathRules.cpp -DOPJ_STATIC -DSPNG_STATIC -isystem $(DEPS)/native/include \
  -isystem $(DEPS)/native/include/openjpeg-2.5 $(DEPS)/native/lib/libjpeg.a $(DEPS)/native/lib/libopenjp2.a \
  $(DEPS)/native/lib/libspng_static.a $(DEPS)/native/lib/libz.a $(DEPS)/native/lib/libmspack.a -lpthread -lm
FUZZ_image   := fuzz/ImageFuzz.cpp $(FUZZ_IMAGE_PIPELINE)
FUZZ_image_RUN := -max_len=65536 -timeout=10 -rss_limit_mb=2048
FUZZ_pack    := fuzz/PackFuzz.cpp $(FUZZ_IMAGE_PIPELINE)
FUZZ_pack_RUN := -max_len=65536 -timeout=10 -rss_limit_mb=2048

define fuzz-target
	@$(FUZZ_CXX) $(FUZZ_$(1)) -o $(FUZZ_DIR)/$(1)_fuzz
	@mkdir -p $(FUZZ_DIR)/$(1)-corpus
	@$(FUZZ_DIR)/$(1)_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_$(1)_RUN) $(FUZZ_DIR)/$(1)-corpus $(wildcard fuzz/seeds/$(1))

endef

fuzz: deps
	@mkdir -p $(FUZZ_DIR)
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz-target,$(target)))

run: build-windows
	@scripts/run.sh $(WINDOWS)/bin/Vistrel.exe $(BUILD)/run

dist: build-windows
	@mkdir -p dist && cp $(WINDOWS)/dist/* dist/ && ls -l dist | awk 'NR > 1 {print $$5, "dist/" $$9}'

clean:
	rm -rf $(NATIVE) $(WINDOWS) $(SANITIZE) $(BUILD)/run dist
