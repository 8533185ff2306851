// Line-based text descriptions for the show-data writers: each line is a
// keyword and its numbers; '#' starts a comment. Errors name the file and
// line and end the tool.
#pragma once

#include <string>
#include <vector>

struct ToolLine {
    std::string file;
    int number;                       // 1-based line number
    std::vector<std::string> words;   // keyword first
};

std::vector<ToolLine> tool_ReadDescription(const std::string& path);
// Word i of the line as a number; `count` words after the keyword are required.
void tool_Expect(const ToolLine& line, size_t count);
double tool_Number(const ToolLine& line, size_t i);
[[noreturn]] void tool_LineFail(const ToolLine& line, const char* message);
