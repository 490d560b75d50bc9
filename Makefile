# Quillhaven: Folioverse — `make run` builds and starts the app, `make test`
# builds and runs every test suite. Both install what is missing first.

BUILD ?= build
RELEASE_DIR := $(BUILD)/release
TEST_DIR := $(BUILD)/test
JOBS ?= $(shell nproc)
APP := quillhaven-folioverse

DEBIAN_PACKAGES := build-essential cmake pkg-config nodejs \
	qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-webengine-dev-tools libgl-dev \
	libbrotli-dev libgtest-dev libicu-dev \
	chromium xvfb xauth x11-utils xdotool openbox dbus gnome-keyring \
	desktop-file-utils hicolor-icon-theme libglib2.0-bin qtkeychain-qt6-dev libsodium-dev minisign fonts-noto-color-emoji \
	qpdf poppler-utils libcups2-dev cups-daemon cups-client

# Chromium refuses its sandbox as root (CI runs as root).
ROOT_ENV := $(if $(filter 0,$(shell id -u)),QTWEBENGINE_DISABLE_SANDBOX=1,)

.PHONY: all deps build build-test run test test-host-unit test-unit test-browser test-host bench install clean

all: build

deps: $(BUILD)/.debian-deps node_modules/.package-lock.json

$(BUILD)/.debian-deps: Makefile
	@missing=$$(for p in $(DEBIAN_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
		$$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@mkdir -p $(BUILD) && touch $@

node_modules/.package-lock.json: package-lock.json
	npm ci --no-audit --no-fund

build: deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DFOLIO_TEST_BUILD=OFF >/dev/null
	cmake --build $(RELEASE_DIR) -j$(JOBS)

build-test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIO_TEST_BUILD=ON >/dev/null
	cmake --build $(TEST_DIR) -j$(JOBS)

run: build
	$(ROOT_ENV) ./$(RELEASE_DIR)/$(APP)

test: build-test build
	$(MAKE) --no-print-directory test-host-unit test-unit test-browser test-host

test-host-unit:
	cd $(TEST_DIR) && ctest --output-on-failure -j$(JOBS)

test-unit:
	npx tsc --noEmit -p tsconfig.json
	npx vitest run --config vitest.config.ts

test-browser:
	FOLIO_WEB_DIST=$(TEST_DIR)/web-dist npx vitest run --config e2e/vitest.browser.config.ts

test-host:
	$(ROOT_ENV) FOLIO_APP=$(TEST_DIR)/$(APP) npx vitest run --config e2e/vitest.host.config.ts

bench: build-test
	$(ROOT_ENV) FOLIO_APP=$(TEST_DIR)/$(APP) FOLIO_WEB_DIST=$(TEST_DIR)/web-dist node e2e/bench/run.mjs

# For the current user; the .desktop entry makes the program the handler of
# folioverse: links (desktop shortcuts open notebooks through them).
install: build
	cmake --install $(RELEASE_DIR) --prefix $(HOME)/.local
	-update-desktop-database $(HOME)/.local/share/applications 2>/dev/null
	-xdg-mime default $(APP).desktop x-scheme-handler/folioverse 2>/dev/null

clean:
	rm -rf $(BUILD) dist
