# The project's commands. `make test` and `make run` are all a newcomer needs.
BUILD_DIR      ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS    ?=
CTEST_FLAGS    ?= --output-on-failure -j$(JOBS) --timeout 300

.PHONY: all deps configure build test test-plain test-asan bench run screenshots clean

all: build

# Installs missing Debian packages; quiet and quick when everything is there.
deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

test: test-plain test-asan

test-plain: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest $(CTEST_FLAGS)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DOV_WERROR=ON -DOV_SANITIZE=ON \
	  -DOV_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j$(JOBS)
	@cd $(ASAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS)

# Every benchmark measures its subject against a baseline in the same run and prints the ratio.
bench: build
	@set -e; for b in $(BUILD_DIR)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$(basename $$b)"; QT_QPA_PLATFORM=offscreen "$$b"; done

# The Debian package: build/ovconfigtool_VERSION_ARCH.deb, dependencies computed from the
# programs' shared libraries. The tests that unpack and run it are in the plain suite.
.PHONY: package
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# Starts the window with three simulated terminals on 127.0.0.2-127.0.0.4; they
# stop when the window closes.
run: build
	@scripts/run-demo $(BUILD_DIR)

# Every page in every layout language as PNG files under build/screenshots/.
screenshots: build
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/render_screenshots $(BUILD_DIR)/screenshots

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
