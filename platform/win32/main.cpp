// morvek-w32: plays Ralvento from the files in the current directory, on the
// Win32 runtime's clock (wall time in milliseconds).
#include "crtdll.h"
#include "driver.h"
#include "morvek.h"

int main()
{
    plg_Clock = crtdll::clock;
    return morvek_Main();
}
