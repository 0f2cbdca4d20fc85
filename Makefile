# Thin wrappers over CMake for the README's two commands.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: build run test clean deps

# CMake's own progress lines of a configure run are held back; its notices
# (what was left out and why) and its warnings are shown. A failed configure
# shows everything.
CONFIGURE_NOISE = ^-- (The [A-Z]+ compiler|Detecting|Check for|Checking for|Performing Test|Looking for|Found |Configuring done|Generating done|Build files)

build:
	@$(if $(DEPS),tools/deps.sh $(DEPS))
	@mkdir -p $(BUILD)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TESTS_OPTION) $(CMAKE_ARGS) >$(BUILD)/configure.log 2>&1 \
	  || { cat $(BUILD)/configure.log; exit 1; }
	@grep -v -E '$(CONFIGURE_NOISE)' $(BUILD)/configure.log || true
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages of tools/debian-packages that this machine lacks are
# installed first (with sudo when not root); where they cannot be, the build
# goes on without what they serve and says which command would install them.
deps:
	@tools/deps.sh test

run: DEPS = run
run: build
	./$(BUILD)/dubsort $(ARGS)

# The tests need GoogleTest: without it the configure run stops, naming the
# package.
test: TESTS_OPTION = -DDUBSORT_TESTS=ON
test: DEPS = test
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
