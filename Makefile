# The commands of the README: `make run`, `make test` and `make install`. Each installs what
# is missing, configures and builds, then runs (or installs into PREFIX).
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASAN      ?= build-asan
FUZZBUILD ?= build-fuzz
TSAN      ?= build-tsan
FUZZ_SECONDS ?= 20
WERROR    ?= $(if $(CI),ON,OFF)
PREFIX    ?= /usr/local

.PHONY: all deps configure build run test test-release test-asan test-fuzz bench clean format lint install

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVENNA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)

test: deps
	@scripts/test.sh

# The two programs, the fontconfig file, the demo data, the desktop entry with its icon and
# the manual pages, into PREFIX (a user's own, such as $$HOME/.local, needs no root).
install: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVENNA_WERROR=$(WERROR) \
	  -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target marvenna marvenna-nmea
	@cmake --install $(BUILD) --prefix "$(PREFIX)"

bench: build
	@for b in $$(find $(BUILD)/bench -type f -executable -name 'bench_*' | sort); do $$b; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy with the checks of .clang-tidy over the program's sources (the Release build's
# compile commands); any finding fails.
lint: configure
	@git ls-files '*.cpp' | grep -v '^\(tests\|bench\|fuzz\)/' | \
	  xargs run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet >$(BUILD)/lint.log 2>&1 || \
	  { grep -A3 'error:\|warning:' $(BUILD)/lint.log | grep -v 'warnings generated'; exit 1; }
	@echo "lint: no findings"

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZBUILD) $(TSAN)
