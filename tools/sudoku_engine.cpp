// SPDX-License-Identifier: GPL-3.0-or-later

// sudoku-engine: the puzzle engine on the command line, for batch use, tests
// and benchmarks. The commands are in engine_tool.cpp (see kUsage there).

#include "engine_tool.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    static char outBuf[1 << 16];
    std::setvbuf(stdout, outBuf, _IOFBF, sizeof outBuf);
    return enginetool::Run(std::vector<std::string>(argv + 1, argv + argc), stdin, stdout, stderr);
}
