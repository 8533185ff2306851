// Window placement of version 0.9: x, y, W and H are asked once per outer
// request, so a request from inside the window's own chain cuts exactly the
// region that the outer request pastes over; " H=" defaults to 240.
#include "convert.h"
#include "window.h"

const float Window::defaultH = 240;

void Window::place()
{
    if (busy) return;
    X = plg_Int(plg_Value(x));
    Y = plg_Int(plg_Value(y));
    WW = plg_Int(plg_Value(W));
    HH = plg_Int(plg_Value(H));
}
