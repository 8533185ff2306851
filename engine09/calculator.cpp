// The expression compiler and the Calculator plug-in. Five grammar levels,
// loosest first: comparisons, "|" and "&", "+" and "-", "*" "/" "%" "^",
// primaries with their prefix operators. Infix operators group to the left;
// a prefix operator binds to the primary after it. Tokens after a complete
// expression are ignored.
#include "calculator.h"

#include <cmath>
#include <cstdio>
#include <cstring>

enum {
    kPlus, kMinus, kTimes, kSlash, kPercent, kCaret, kOpen, kSin, kCos, kLog, kClose,
    kLess, kHigh, kLEqual, kHEqual, kBang, kBar, kAmp, kEqual, kNumber, kIdent, kOther
};

// exp_Text skips the "[" but exp_Len counts it, so exp_Text[exp_Len - 1] is the NUL. The lexer
// reads that NUL as a kOther token, and only the read after it returns "]".
ExpCompile::ExpCompile(Script* script, const char* text)
    : exp_Script(script), exp_Text(text + 1), exp_Len((int)strlen(text)), exp_Pos(0)
{
    // An empty value such as "[]" makes the first exp_Lex return 0 and keep this kind, so
    // exp_Primary reports strange syntax instead of reading an unset token.
    exp_Token = {kOther, 0, nullptr};
}

// The next character; past the text's NUL it reads "]" without advancing.
int ExpCompile::exp_Read()
{
    if (exp_Pos >= exp_Len) return ']';
    return (unsigned char)exp_Text[exp_Pos++];
}

static bool is_Letter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static bool is_Digit(int c)
{
    return c >= '0' && c <= '9';
}

int ExpCompile::exp_Lex(ExpToken* t)
{
    int c;
    do c = exp_Read();
    while (c == ' ');
    if (c == ']') return 0;
    *t = {kOther, 0, nullptr};
    if (is_Digit(c) || c == '.') {
        // A second "." starts the fractions again: 1.5.5 reads as 2.
        float value = 0, divisor = 0;
        for (; is_Digit(c) || c == '.'; c = exp_Read()) {
            if (c == '.') divisor = 10;
            else if (divisor != 0) { value += (c - '0') / divisor; divisor *= 10; }
            else value = value * 10 + (c - '0');
        }
        exp_Pos--;   // the first other character is read again
        t->kind = kNumber;
        t->value = value;
    } else if (is_Letter(c) || c == '_') {
        size_t n = 0;
        // "_" is taken only as the first character, so "a_b" lexes as "a" followed by the
        // identifier "_b", which the parser drops as trailing text. Characters past 255 are read
        // but not stored.
        for (; is_Letter(c) || is_Digit(c) || (n == 0 && c == '_'); c = exp_Read())
            if (n < sizeof name_text - 1) name_text[n++] = (char)c;
        name_text[n] = 0;
        exp_Pos--;   // the first other character is read again
        // "e" and "pi" become numbers, so no label of those names can be reached; "sin", "cos" and
        // "log" become prefix operators.
        if (strcmp(name_text, "e") == 0) *t = {kNumber, (float)M_E, nullptr};
        else if (strcmp(name_text, "pi") == 0) *t = {kNumber, (float)M_PI, nullptr};
        else if (strcmp(name_text, "log") == 0) t->kind = kLog;
        else if (strcmp(name_text, "cos") == 0) t->kind = kCos;
        else if (strcmp(name_text, "sin") == 0) t->kind = kSin;
        else *t = {kIdent, 0, name_text};
    } else if (c == '<' || c == '>') {
        // One character of lookahead makes "<=" a single token; after a lone "<" the step back
        // lets the next exp_Lex read that character again.
        int d = exp_Read();
        if (d == '=') t->kind = c == '<' ? kLEqual : kHEqual;
        else { t->kind = c == '<' ? kLess : kHigh; exp_Pos--; }
    } else {
        static const char singles[] = "+-*/%^()!|&=";
        static const int kinds[] = {kPlus, kMinus, kTimes, kSlash, kPercent, kCaret, kOpen, kClose,
                                    kBang, kBar, kAmp, kEqual};
        // For a NUL, strchr would find the terminator of singles, and that index lies past the end
        // of kinds. The guard makes the closing NUL, like any unlisted character, a kOther token.
        const char* at = c ? strchr(singles, c) : nullptr;
        if (at) t->kind = kinds[at - singles];
    }
    return 1;
}

// The name is cleared first because it points into name_text, which the next identifier
// overwrites.
void ExpCompile::exp_Next()
{
    exp_Token.name = nullptr;
    exp_Lex(&exp_Token);
}

// exp_Next lets "]" end quietly, but here it is an error: a "-" or "(" with nothing after it.
void ExpCompile::exp_Operand()
{
    exp_Token.name = nullptr;
    if (!exp_Lex(&exp_Token)) exp_Strange();
}

void ExpCompile::exp_Strange()
{
    exp_Script->Error("strange syntax");
}

Expression* ExpCompile::exp_Compile()
{
    exp_Lex(&exp_Token);
    Expression* root = exp_Compare();
    exp_Token.name = nullptr;
    return root;
}

Expression* ExpCompile::exp_Compare()
{
    Expression* left = exp_Logic();
    for (;;) {
        int op = exp_Token.kind;
        if (op != kLess && op != kHigh && op != kLEqual && op != kHEqual && op != kEqual) return left;
        exp_Next();
        Expression* right = exp_Logic();
        if (op == kLess) left = new Less(left, right);
        else if (op == kHigh) left = new High(left, right);
        else if (op == kLEqual) left = new LEqual(left, right);
        else if (op == kHEqual) left = new HEqual(left, right);
        else left = new Equal(left, right);
    }
}

// "|" and "&" share one level, so "1|0&0" builds And(Or(1,0),0) and gives 0, not 1.
Expression* ExpCompile::exp_Logic()
{
    Expression* left = exp_Add();
    for (;;) {
        int op = exp_Token.kind;
        if (op != kBar && op != kAmp) return left;
        exp_Next();
        Expression* right = exp_Add();
        if (op == kBar) left = new Or(left, right);
        else left = new And(left, right);
    }
}

Expression* ExpCompile::exp_Add()
{
    Expression* left = exp_Mul();
    for (;;) {
        int op = exp_Token.kind;
        if (op != kPlus && op != kMinus) return left;
        exp_Next();
        Expression* right = exp_Mul();
        if (op == kPlus) left = new Plus(left, right);
        else left = new Minus(left, right);
    }
}

// "^" shares this level and groups left, so "2*3^2" builds Power(Multiply(2,3),2), which is 36,
// and "2^3^2" gives 64.
Expression* ExpCompile::exp_Mul()
{
    Expression* left = exp_Primary();
    for (;;) {
        int op = exp_Token.kind;
        if (op != kTimes && op != kSlash && op != kPercent && op != kCaret) return left;
        exp_Next();
        Expression* right = exp_Primary();
        if (op == kTimes) left = new Multiply(left, right);
        else if (op == kSlash) left = new Divide(left, right);
        else if (op == kPercent) left = new Modulo(left, right);
        else left = new Power(left, right);
    }
}

// Prefixes recurse, so they stack: "sin x+1" is sin(x)+1, "--2" is 2, and "-2*3" multiplies -2 by
// 3.
Expression* ExpCompile::exp_Primary()
{
    switch (exp_Token.kind) {
    case kMinus: exp_Operand(); return new UnMinus(exp_Primary());
    case kBang: exp_Operand(); return new Not(exp_Primary());
    case kSin: exp_Operand(); return new Sinus(exp_Primary());
    case kCos: exp_Operand(); return new Cosinus(exp_Primary());
    case kLog: exp_Operand(); return new Logarithm(exp_Primary());
    case kOpen: {
        exp_Operand();
        Expression* inner = exp_Compare();
        if (exp_Token.kind != kClose) exp_Strange();
        exp_Next();
        return inner;
    }
    case kNumber: {
        Expression* c = new Const(exp_Token.value);
        exp_Next();
        return c;
    }
    // The Ident is built before exp_Next because its name lives in name_text. Its lookup may build
    // plug-ins whose own values compile in their own ExpCompile.
    case kIdent: {
        Expression* i = new Ident(exp_Script, exp_Token.name);
        exp_Next();
        return i;
    }
    default: exp_Strange();
    }
}

Calculator::Calculator(Script* script, PlugIn* next, const char* text) : Value(script, next), root(nullptr)
{
    plg_Printf(" \376 %s:%s ", script->label, script->type);
    printf("%s\n", text);
    ExpCompile compile(script, text);
    root = compile.exp_Compile();
}

float Calculator::Plug()
{
    // Only while the scene is built: a plug-in asking, at its construction,
    // for a value that leads back to an expression still being compiled.
    if (!root) Error("value request on an expression that is still being compiled");
    // Eval asks Ident plug-ins, which may be Calculators in turn, so labels that lead back to each
    // other would recurse until this check stops them.
    if (plg_DeepStack()) Error("value requests nest without end");
    return root->Eval();
}

Calculator::~Calculator()
{
    // This frees the whole tree through the Unary and Binary destructors; the plug-ins that Idents
    // point at are not deleted here.
    delete root;
}
