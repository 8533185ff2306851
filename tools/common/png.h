// A minimal PNG writer for the show tools: 8-bit grey (colour type 0),
// 8-bit palette (type 3) and 8-bit RGB (type 2), not interlaced, filter 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> tool_EncodePng(int width, int height, int color_type, const uint8_t* pixels,
                                    const std::vector<uint8_t>& palette_rgb = {});
void tool_WritePng(const std::string& path, int width, int height, int color_type, const uint8_t* pixels,
                   const std::vector<uint8_t>& palette_rgb = {});
