# Set-up commands. `make test` and `make demo` install what is missing first.
.PHONY: deps i686-wine build test dist demo screenshots clean

WINE_PREFIX := $(CURDIR)/build/win64/wineprefix
WINE_SESSION := scripts/wine-session $(WINE_PREFIX)
WINE32_SESSION := scripts/wine32-session $(CURDIR)/build/win32/wineprefix

deps:
	@bash scripts/deps.sh

# The 32-bit Wine of the i686 tier (downloaded once, kept outside the tree).
i686-wine: deps
	@bash scripts/i686-wine-setup.sh

build: deps
	cmake --preset host
	cmake --build --preset host
	cmake --preset win64
	cmake --build --preset win64
	cmake --preset win32-release
	cmake --build --preset win32-release
	cmake --preset win32
	cmake --build --preset win32

test: build i686-wine
	bash scripts/dist.sh
	ctest --preset host
	ctest --preset win32-release
	$(WINE_SESSION) ctest --preset win64
	$(WINE32_SESSION) ctest --preset win32

# The release: dist/setup-<version>.zip from the release presets.
dist: deps
	bash scripts/dist.sh

demo: deps
	cmake --preset win64
	cmake --build --preset win64 --target setup setup-check setup-pack setup-starter fakeprog e2erun sample_medium
	$(WINE_SESSION) scripts/demo.sh build/win64/bin

# Pictures of every dialog at 96 and 144 DPI, in build/win64/screenshots/96 and
# .../144 (not part of test).
screenshots: deps
	@command -v convert >/dev/null || { [ "$$(id -u)" -eq 0 ] && apt-get install -y -q imagemagick; } || \
		{ echo "screenshots: needs imagemagick (convert)" >&2; exit 1; }
	cmake --preset win64
	cmake --build --preset win64 --target dialogshot
	$(WINE_SESSION) scripts/screenshots.sh build/win64/bin build/win64/screenshots

clean:
	rm -rf build
