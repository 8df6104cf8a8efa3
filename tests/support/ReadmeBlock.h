// ReadmeBlock: the README's examples, read as they stand there, so that tests run them. Header-only.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The first fenced block of a README section ("## " line) opened by exactly `fence` ("```" for a block
// that names no language, "```ini" for an INI file), without its fences; empty when there is none.
inline std::string ReadmeBlock(const std::string& section, const std::string& fence)
{
    const char* source = std::getenv("SOL_SOURCE_DIR");  // set by CTest; else the tree of this header
    const std::string root =
        source != nullptr ? source : std::filesystem::path(__FILE__).parent_path().string() + "/../..";
    std::ifstream readme(root + "/README.md");
    std::string line, block;
    for (bool inSection = false, fenced = false, wanted = false; std::getline(readme, line);) {
        if (!fenced && line.rfind("## ", 0) == 0)
            inSection = line == section;
        if (line.rfind("```", 0) == 0) {
            if (wanted)
                return block;
            fenced = !fenced;
            wanted = fenced && inSection && line == fence;
            continue;
        }
        if (wanted)
            block += line + "\n";
    }
    return block;
}
