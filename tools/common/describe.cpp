/*
 * Turns a description file into a list of non-blank lines, each split into whitespace-separated
 * words with anything after '#' removed. Callers then check each line with tool_Expect and
 * tool_Number, and tool_LineFail ends the tool with a "file:line:" prefix.
 */
#include "describe.h"

#include <cstdlib>
#include <sstream>

#include "common.h"

std::vector<ToolLine> tool_ReadDescription(const std::string& path)
{
    std::vector<uint8_t> bytes = tool_ReadFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<ToolLine> lines;
    std::string text;
    // n counts blank and comment-only lines too, so the stored numbers match the file's own lines.
    for (int n = 1; std::getline(in, text); n++) {
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        ToolLine line{path, n, {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
}

void tool_LineFail(const ToolLine& line, const char* message)
{
    tool_Fail("%s:%d: %s", line.file.c_str(), line.number, message);
}

void tool_Expect(const ToolLine& line, size_t count)
{
    // words[0] always exists, because tool_ReadDescription keeps only non-empty lines.
    if (line.words.size() != count + 1) {
        std::string m = "'" + line.words[0] + "' takes " + std::to_string(count) + " numbers";
        tool_LineFail(line, m.c_str());
    }
}

double tool_Number(const ToolLine& line, size_t i)
{
    const std::string& w = line.words.at(i);
    char* end;
    double v = strtod(w.c_str(), &end);
    // The whole word must parse: "12x" fails, while "1e3" gives 1000.
    if (w.empty() || *end) tool_LineFail(line, ("not a number: " + w).c_str());
    return v;
}
