// Window placement of version 0.7: x, y, W and H are asked on every request,
// the window's own inner requests included; " H=" defaults to 200.
#include "convert.h"
#include "window.h"

const float Window::defaultH = 200;

void Window::place()
{
    X = plg_Int(plg_Value(x));
    Y = plg_Int(plg_Value(y));
    WW = plg_Int(plg_Value(W));
    HH = plg_Int(plg_Value(H));
}
