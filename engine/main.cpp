// morvek-x11: plays Ralvento from the files in the current directory.
#include "driver.h"

int main()
{
    return morvek_Main();
}
