// The compiler that built the program, as the start-up banners name it.
#pragma once

#define MORVEK_STR2(x) #x
#define MORVEK_STR(x) MORVEK_STR2(x)
#if defined(__clang__)
#define MORVEK_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#define MORVEK_COMPILER "gcc " MORVEK_STR(__GNUC__) "." MORVEK_STR(__GNUC_MINOR__) "." MORVEK_STR(__GNUC_PATCHLEVEL__)
#else
#define MORVEK_COMPILER "an unknown compiler"
#endif
