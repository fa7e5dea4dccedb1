#!/bin/bash
# Installs everything the build and the tests need on a fresh Debian 12
# machine, then builds: the Linux build (build/), the sanitizer build
# (build-asan/) and the Windows cross build (build-win/).
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=
[ "$(id -u)" = 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build python3 \
    libgtest-dev libgmock-dev libbenchmark-dev \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    libjpeg-turbo-progs openssl snmpd snmp libsnmp-dev \
    libcairo2-dev libpixman-1-dev libfreetype-dev libfontconfig-dev \
    libpng-dev libjpeg-dev libsqlite3-dev python3-fonttools \
    fonts-liberation2 fonts-urw-base35 fonts-ipafont-gothic fonts-ipafont-mincho \
    fonts-dejavu-core wine64 xvfb xauth ghostscript lld clang libclang-rt-14-dev >/dev/null

JOBS=$(nproc)
# The builds and tests run Debian's Python (the one with fontTools above),
# whatever other interpreter comes first on the PATH.
PY=-DPython3_EXECUTABLE=/usr/bin/python3
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_TESTS=release "$PY"
cmake --build build -j "$JOBS"
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DPD_HOST_BIN_DIR="$PWD/build/bin" "$PY"
cmake --build build-win -j "$JOBS"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DPD_SANITIZE=ON "$PY"
cmake --build build-asan -j "$JOBS"
