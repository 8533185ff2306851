// meshwrite SHAPE SIZE DETAIL OUT: writes a procedural mesh member for the
// object renderer. SHAPE is torus (ring radius SIZE, tube 0.4 SIZE), sphere
// (radius SIZE), cube (half edge SIZE) or knot (a (2, 3) torus knot about
// SIZE across its ring); DETAIL sets the tessellation. Faces are wound to
// face outward; the same arguments always give the same bytes.
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "meshgen.h"

int main(int argc, char** argv)
{
    if (argc != 5) tool_Fail("usage: meshwrite torus|sphere|cube|knot SIZE DETAIL OUT");
    const char* shape = argv[1];
    double size = atof(argv[2]);
    int detail = atoi(argv[3]);
    if (size <= 0 || size > 16000) tool_Fail("SIZE must be above 0 and at most 16000");
    if (detail < 1 || detail > 128) tool_Fail("DETAIL must be 1 to 128");
    ToolMesh m;
    if (strcmp(shape, "torus") == 0) m = tool_Torus(size, size * 0.4, 2 * detail, detail);
    else if (strcmp(shape, "sphere") == 0) m = tool_Sphere(size, detail, 2 * detail);
    else if (strcmp(shape, "cube") == 0) m = tool_Cube(size, detail);
    else if (strcmp(shape, "knot") == 0) m = tool_Knot(size, size * 0.15, 8 * detail, detail);
    else tool_Fail("unknown shape '%s'", shape);
    tool_WriteFile(argv[4], tool_EncodeMesh(m));
    return 0;
}
