# make run   installs what is missing, builds build/boolcalc and starts it
#            (make run FILE=path runs that command file)
# make test  installs what is missing, builds the sanitized test build and runs every test
# make install   builds build/boolcalc and installs it, its man page and the examples
#                under PREFIX (default /usr/local); make uninstall PREFIX=... removes
#                them from that PREFIX, and the folders install made there once empty
# make bench installs what is missing, builds build-bench (Release) and prints the benchmark
#            table (takes minutes; make bench BENCH_ARGS=--help lists the options)

JOBS   ?= 2
PREFIX ?= /usr/local
# The release build that run and install use.
BUILD  ?= build
INSTALL_DIR = $(abspath $(PREFIX))
STAGE = $(abspath $(BUILD))/stage
FILE   ?=
BENCH_ARGS ?=
.PHONY: run test build deps clean bench bench-deps install uninstall

run: build
	./$(BUILD)/boolcalc $(FILE)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# A staged install first tells what install makes under the prefix: the files,
# by their paths below it (the same for every prefix), and the folders that did
# not exist yet, kept by their full paths across installs. uninstall takes back
# exactly these under its own PREFIX, whatever other prefix was installed last.
install: build
	rm -rf $(STAGE)
	DESTDIR=$(STAGE) cmake --install $(BUILD) --prefix $(INSTALL_DIR) >/dev/null
	cd $(STAGE)$(INSTALL_DIR) && find . -type f | sed 's|^\./||' | sort \
	  > $(abspath $(BUILD))/install_files.txt
	cd $(STAGE)$(INSTALL_DIR) && find . -type d | sed 's|^\.||' | while read -r d; do \
	  test -d "$(INSTALL_DIR)$$d" || echo "$(INSTALL_DIR)$$d"; done \
	  >> $(abspath $(BUILD))/install_dirs.txt
	rm -rf $(STAGE)
	cmake --install $(BUILD) --prefix $(INSTALL_DIR)

uninstall:
	@test -f $(BUILD)/install_files.txt || { echo "nothing installed from $(BUILD)/"; exit 1; }
	while read -r f; do rm -f "$(INSTALL_DIR)/$$f"; done < $(BUILD)/install_files.txt
	touch $(BUILD)/install_dirs.txt
	awk -v p='$(INSTALL_DIR)' '$$0 == p || index($$0, p "/") == 1' $(BUILD)/install_dirs.txt | sort -r | \
	  while read -r d; do rmdir "$$d" 2>/dev/null || true; done
	while read -r d; do test -d "$$d" && echo "$$d"; done < $(BUILD)/install_dirs.txt \
	  | sort -u > $(BUILD)/install_dirs.new; mv $(BUILD)/install_dirs.new $(BUILD)/install_dirs.txt

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DBOOLCALC_SANITIZE=ON \
	      -DBOOLCALC_WERROR=ON -DBOOLCALC_TESTS=ON \
	      -DPYTHON_FOR_TESTS=$$(for p in python3 /usr/bin/python3; do \
	          $$p -c 'import pexpect' >/dev/null 2>&1 && { command -v $$p; break; }; done) >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps bench-deps
	cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j $(JOBS)
	python3 -m unittest discover -s bench -p 'test_*.py'
	python3 bench/run.py $(BENCH_ARGS)

# The reference package of the benchmark, BuDDy.
bench-deps:
	@test -f /usr/include/bdd.h || { \
	  echo "installing: libbdd-dev"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -q >/dev/null && apt-get install -y -q libbdd-dev >/dev/null; }

# Installs with apt-get only the packages whose files are missing.
deps:
	@missing=""; \
	command -v g++ >/dev/null || missing="$$missing g++"; \
	command -v cmake >/dev/null || missing="$$missing cmake"; \
	command -v bison >/dev/null || missing="$$missing bison"; \
	test -f /usr/include/readline/readline.h || missing="$$missing libreadline-dev"; \
	test -f /usr/include/gtest/gtest.h || missing="$$missing libgtest-dev"; \
	command -v python3 >/dev/null || missing="$$missing python3"; \
	command -v dot >/dev/null || missing="$$missing graphviz"; \
	{ python3 -c 'import pexpect' 2>/dev/null || /usr/bin/python3 -c 'import pexpect' 2>/dev/null; } \
	  || missing="$$missing python3-pexpect"; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -q >/dev/null && apt-get install -y -q $$missing >/dev/null; \
	fi

clean:
	rm -rf build build-test
