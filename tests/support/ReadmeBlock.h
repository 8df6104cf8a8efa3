// ReadmeBlock: the README's examples as they stand there, so that tests run them. Header-only.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>

// The first fenced block opened by exactly `fence` ("```" for one that names no language, "```ini" for an
// INI file) after the README's heading `section`, without its fences; empty when there is none.
inline std::string ReadmeBlock(const std::string& section, const std::string& fence)
{
    const char* source = std::getenv("SOL_SOURCE_DIR");  // set by CTest
    std::ifstream readme(std::string(source != nullptr ? source : "../../..") + "/README.md");
    std::string line, block;
    for (bool inSection = false, fenced = false, wanted = false; std::getline(readme, line);) {
        inSection = inSection || line == section;
        if (line.rfind("```", 0) == 0) {
            if (wanted)
                return block;
            fenced = !fenced;
            wanted = fenced && inSection && line == fence;
        } else if (wanted) {
            block += line + "\n";
        }
    }
    return block;
}
