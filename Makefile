# The two commands of the README: `make run` and `make test`. Each installs what is missing,
# configures and builds, then runs.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASAN      ?= build-asan
FUZZBUILD ?= build-fuzz
TSAN      ?= build-tsan
FUZZ_SECONDS ?= 20
WERROR    ?= $(if $(CI),ON,OFF)

.PHONY: all deps configure build run test test-release test-asan test-fuzz bench clean format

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

bench: build
	@for b in $$(find $(BUILD)/bench -type f -executable -name 'bench_*' | sort); do $$b; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZBUILD) $(TSAN)
