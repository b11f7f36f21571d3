#!/usr/bin/env bash
# Runs a 64-bit ARM Linux program of the build on this machine, under qemu's user-mode emulation.
#
# The loader and the C library must come from one build of glibc: they share private state whose
# layout changes between Debian's revisions. Given the cross packages' folder (-L
# /usr/aarch64-linux-gnu), qemu took the loader from there (libc6-arm64-cross) and the C library
# from the multiarch folder (libc6:arm64, which the arm64 -dev packages bring), and the first
# thread started after another had ended walked a list it read at the wrong place, for ever.
# The machine's own root gives both from libc6:arm64, as on a Debian arm64 machine.
exec qemu-aarch64-static -L / "$@"
