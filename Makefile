# Vantrel: `make run` opens the program, `make test` runs every test suite.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps interface native clean

run: native
	./$(BUILD)/src/vantrel

test: native
	tools/run-tests.sh $(BUILD)

# Benchmarks against native peers (not part of the tests).
bench: native
	BUILD=$(BUILD) bench/run-all.sh

deps:
	tools/install-deps.sh

interface: deps
	cd interface && { [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }
	tools/make-sample-media.sh interface/public/fixtures interface/.sample-media-stamp
	cd interface && npx vite build --config vite.sentry.config.ts --logLevel warn && npx vite build --logLevel warn

native: interface
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) interface/dist interface/dist-browser-script interface/public/fixtures interface/.sample-media-stamp
