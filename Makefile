# velmora: build, run, test and benchmark. `make run` and `make test` set up everything they need.
SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c

XVFB := xvfb-run -a -s "-screen 0 1280x800x24"

.PHONY: deps webui build run test bench

deps:
	scripts/install-deps

webui: deps
	cd webui && npm run build

build: webui
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	ninja -C build

# velmora against the development account service, which runs as long as velmora does.
run: build
	scripts/run-dev build/bin/velmora

test: build
	ctest --test-dir build --output-on-failure --timeout 120 -j16
	cd webui && npm test
	if [ -x scripts/fuzz-smoke ]; then scripts/fuzz-smoke; fi
	rm -rf build/e2e-artefacts
	$(XVFB) dbus-run-session -- python3 tests/e2e/run.py --binary build/bin/velmora --logs build/e2e-artefacts

bench: webui
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	ninja -C build-release
	for program in $$(sed -n 's/^[[:space:]]*add_executable([[:space:]]*\([A-Za-z0-9_.-]*\).*/\1/p' bench/*/CMakeLists.txt 2>/dev/null); do \
	  echo "== $$program"; build-release/bin/$$program; \
	done
	if node -e 'process.exit(require("./webui/package.json").scripts?.bench ? 0 : 1)'; then cd webui && npm run bench; fi
	$(XVFB) dbus-run-session -- python3 bench/e2e/bench.py --binary build-release/bin/velmora
