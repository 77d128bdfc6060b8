# The project's commands. `make test` and `make run` are all a newcomer needs.
BUILD_DIR      ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS           ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS    ?=
CTEST_FLAGS    ?= --output-on-failure -j$(JOBS) --timeout 300

.PHONY: all deps configure build test test-plain test-asan bench run screenshots clean
.PHONY: test-tsan clean-tsan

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

# ThreadSanitizer: every Qt-free library and test program built with
# -fsanitize=thread in its own build directory (Qt is not instrumented, so the
# window's threads are covered through their Qt-free parts). The end-to-end
# tests start the ovconfigctl and ovterminal-sim of this build, so races in
# their threads are caught too. Every report of any process lands in
# $(TSAN_BUILD_DIR)/tsan-reports; one report fails the run.
TSAN_BUILD_DIR ?= build-tsan
TSAN_REPORTS    = $(abspath $(TSAN_BUILD_DIR))/tsan-reports
test: test-tsan
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOV_WERROR=ON -DOV_TSAN=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD_DIR) -j$(JOBS)
	@rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS)
	@cd $(TSAN_BUILD_DIR) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan/suppressions.txt:log_path=$(TSAN_REPORTS)/report:exitcode=66:second_deadlock_stack=1" \
	  ctest $(CTEST_FLAGS); status=$$?; \
	  if ls $(TSAN_REPORTS)/report.* >/dev/null 2>&1; then \
	    cat $(TSAN_REPORTS)/report.*; echo "test-tsan: ThreadSanitizer reported the races above"; exit 1; \
	  fi; exit $$status
clean: clean-tsan
clean-tsan:
	rm -rf $(TSAN_BUILD_DIR)

# Lint gate: clang-tidy (.clang-tidy) and cppcheck over src/; any finding fails.
.PHONY: lint
test: lint
lint: deps
	@lint/run-lint

# Fuzzing (fuzz/): libFuzzer targets for every parser of outside input, built
# with clang in their own build directory. `make fuzz` runs each for
# FUZZ_SECONDS; make test runs each for FUZZ_BRIEF_SECONDS over its seeds.
FUZZ_BUILD_DIR     ?= build-fuzz
FUZZ_SECONDS       ?= 60
FUZZ_BRIEF_SECONDS ?= 3

fuzz-build: deps
	@cmake -S fuzz -B $(FUZZ_BUILD_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j$(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzz $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

test-fuzz-brief: fuzz-build
	@scripts/run-fuzz $(FUZZ_BUILD_DIR) $(FUZZ_BRIEF_SECONDS) --brief

clean-fuzz:
	rm -rf $(FUZZ_BUILD_DIR)

test: test-fuzz-brief
clean: clean-fuzz
.PHONY: fuzz fuzz-build test-fuzz-brief clean-fuzz

# Windows: the support layer and its tests cross-built with mingw-w64 and run
# under wine. Where those tools cannot be installed it says so and passes.
WINDOWS_BUILD_DIR ?= build-windows
test: test-windows
.PHONY: test-windows
test-windows:
	@scripts/install-deps --windows
	@if ! scripts/install-deps --windows --check; then \
	  echo "test-windows: skipped: mingw-w64, wine64 or the GoogleTest sources are missing"; \
	else \
	  cmake -S windows -B $(WINDOWS_BUILD_DIR) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/windows/mingw-w64-x86_64.cmake >/dev/null && \
	  cmake --build $(WINDOWS_BUILD_DIR) -j$(JOBS) && \
	  windows/run-tests $(WINDOWS_BUILD_DIR) $(WINDOWS_BUILD_DIR)/support_tests.exe --gtest_brief=1; \
	fi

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
