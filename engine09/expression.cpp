// Evaluation of expression nodes. Comparisons are written so that a NaN
// operand gives 1 for <, >, <= and >= and 0 for =; Modulo of a zero divisor,
// or of INT_MIN by -1, gives 0 instead of a fault.
#include "expression.h"

#include <climits>
#include <cmath>

#include "convert.h"
#include "morvek.h"

// Each node owns its operands, so deleting a root frees the tree bottom up.
Unary::~Unary()
{
    delete operand;
}

Binary::~Binary()
{
    delete left;
    delete right;
}

float Const::Eval()
{
    return value;
}

// The label is resolved once, through the master of the declaration being compiled, and this
// lookup may itself build the plug-in.
Ident::Ident(Script* compiling, const char* name) : plugin(compiling->master->plg_Get(name)) {}

float Ident::Eval()
{
    return plg_Value(plugin);
}

float UnMinus::Eval()
{
    return -operand->Eval();
}

float Not::Eval()
{
    // A value between -1 and 1 truncates to zero, so !0.5 gives 1.
    return plg_Int(operand->Eval()) == 0 ? 1 : 0;
}

float Sinus::Eval()
{
    return (float)sin((double)operand->Eval());
}

float Cosinus::Eval()
{
    return (float)cos((double)operand->Eval());
}

float Logarithm::Eval()
{
    return (float)log((double)operand->Eval());
}

float Plus::Eval()
{
    float a = left->Eval();
    return a + right->Eval();
}

float Minus::Eval()
{
    float a = left->Eval();
    return a - right->Eval();
}

float Multiply::Eval()
{
    float a = left->Eval();
    return a * right->Eval();
}

float Divide::Eval()
{
    float a = left->Eval();
    return a / right->Eval();
}

// Both operands truncate and the sign follows C++: 7.9 % 3 is 7 % 3 = 1, and -7 % 3 is -1.
float Modulo::Eval()
{
    int a = plg_Int(left->Eval());
    int b = plg_Int(right->Eval());
    if (b == 0 || (a == INT_MIN && b == -1)) return 0;
    return (float)(a % b);
}

float Power::Eval()
{
    float b = right->Eval();
    float a = left->Eval();
    // The result is computed as e^(b ln a): a zero base with a positive exponent gives 0, and a
    // negative base gives NaN.
    return (float)exp(log((double)a) * b);
}

float Less::Eval()
{
    float a = left->Eval();
    return !(a >= right->Eval());
}

float High::Eval()
{
    float a = left->Eval();
    return !(a <= right->Eval());
}

float LEqual::Eval()
{
    float a = left->Eval();
    return !(a > right->Eval());
}

float HEqual::Eval()
{
    float a = left->Eval();
    return !(a < right->Eval());
}

float Equal::Eval()
{
    float a = left->Eval();
    return a == right->Eval();
}

// The result is 0 or 1, never an operand's value, and 0.5 counts as false, so 0.5|0 gives 0.
float Or::Eval()
{
    if (plg_Int(left->Eval()) != 0) return 1;
    return plg_Int(right->Eval()) != 0;
}

float And::Eval()
{
    if (plg_Int(left->Eval()) == 0) return 0;
    return plg_Int(right->Eval()) != 0;
}
