// PNG output for the example hosts (the library itself reads and writes no files).
#ifndef QUORVEL_EXAMPLES_PNG_FILE_H
#define QUORVEL_EXAMPLES_PNG_FILE_H

#include "quorvel.h"

// Writes width x height premultiplied pixels, top row first, as an RGBA PNG (PNG keeps
// straight alpha, so colours are divided by alpha). False when the file cannot be made.
bool WritePng(const char* path, const Pixel* pixels, int width, int height);

// The same for an image.
bool WritePng(const char* path, const Image* image);

#endif
