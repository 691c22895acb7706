# The two commands of the README: `make demo` and `make test`.
BUILD      ?= build
TEST_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
INSTALL_BUILD ?= build-release
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# A compiler cache, when the machine has one, makes rebuilds in fresh build folders cheap.
CMAKE_GEN  += $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps configure build demo test tsan bench install clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target mmdb-tool
	$(BUILD)/tools/mmdb/mmdb demo

test: deps
	cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMMDB_SANITIZE=ON -DMMDB_WARNINGS_AS_ERRORS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer: the library, the suites whose cases run several threads or processes on one
# database (ctest label `threads`) and the mixed load, on both back ends; a report fails the test.
# Not part of `make test`. Warnings stay warnings here: GCC's uninitialised-use analysis reports
# false positives under -fsanitize=thread, and `make test` holds the code to them.
tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DMMDB_SANITIZE=thread -DMMDB_WARNINGS_AS_ERRORS=OFF -DMMDB_BUILD_BENCH=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target mmdb_threaded_suites mmdb-load
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L threads

# The pairs (embedded and server), the mixed load on both, then the scale table; each starts a
# PostgreSQL server of its own unless MMDB_BENCH_POSTGRESQL_ENV names one. LOAD_SECONDS sets the
# mixed load's time; MMDB_SCALE the large site's size against the full one (0.01: a quick run).
LOAD_SECONDS ?= 20
bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DMMDB_BUILD_BENCH=ON -DMMDB_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target mmdb-bench mmdb-load mmdb-scale
	$(BENCH_BUILD)/bench/mmdb-bench
	$(BENCH_BUILD)/bench/mmdb-load --seconds $(LOAD_SECONDS)
	$(BENCH_BUILD)/bench/mmdb-scale $(if $(MMDB_SCALE),--scale $(MMDB_SCALE))

# A release build of the library and the tool alone (no tests), installed without symbols.
install: deps
	cmake -S . -B $(INSTALL_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DMMDB_BUILD_TESTS=OFF
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --strip --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(INSTALL_BUILD)
