# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts that run the sanitizer build (build/asan). Any report
# fails the process that caused it: ASan and UBSan stop at the first error (the
# code is also built with -fno-sanitize-recover), and LeakSanitizer checks every
# process at its exit.
orvo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$orvo_root/tests/memcheck/lsan.supp:print_suppressions=0"
unset orvo_root
