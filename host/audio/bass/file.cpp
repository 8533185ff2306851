// Whole files into memory, so that a missing file, a short read and a file
// that is too large each give an error of their own before a player sees
// the bytes.
#include <sys/stat.h>

#include <cstdio>

#include "bass.h"
#include "channels.h"

constexpr long MAX_FILE_BYTES = 64L << 20;

int bass_ReadFile(const char* name, std::vector<unsigned char>& data)
{
    if (!name) return BASS_ERR_FILEOPEN;
    FILE* f = fopen(name, "rb");
    if (!f) return BASS_ERR_FILEOPEN;
    struct stat st;
    int code = BASS_OK;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) code = BASS_ERR_FILEOPEN;
    else if (st.st_size > MAX_FILE_BYTES) code = BASS_ERR_TOOLARGE;
    else {
        data.resize(st.st_size);
        if (fread(data.data(), 1, data.size(), f) != data.size()) code = BASS_ERR_FILEREAD;
    }
    fclose(f);
    return code;
}
