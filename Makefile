# The three entry points. Each one installs what is missing, configures and builds first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)

.PHONY: run test build deps configure fuzz package bundle

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEYRA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build
	@scripts/run-main $(BUILD_DIR)

# The Debian package (build/package/) and the Veyra.app bundle with its zip and manifest (build/bundle/).
package: build
	@cmake --build $(BUILD_DIR) --target package

bundle: build
	@cmake --build $(BUILD_DIR) --target bundle

# Fuzzes the readers of the user's files; FUZZ_SECONDS per target (default 20).
fuzz: deps
	@scripts/fuzz $(or $(FUZZ_SECONDS),20)
