// SPDX-License-Identifier: GPL-3.0-or-later

// The engine tool's commands (solve, check, seed, generate, --help,
// --version), run over the streams given: sudoku-engine's main passes its
// own, the fuzz targets temporary files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace enginetool {

// Runs the command in args (the arguments after the program's name) and
// returns the exit status. Standard C streams rather than iostreams: the
// messages of a failed read or write carry the errno it left.
int Run(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace enginetool
