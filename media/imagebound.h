// The largest image the engine makes: 16M pixels, as many as the console
// of version 0.9 holds in one surface (every version 0.9 image is one). The
// version 0.7 screen and the turning squares of sprites keep to it too, so
// no scene or file can ask either program for gigabytes in one image.
#pragma once

const long kMaxImagePixels = 16L << 20;
