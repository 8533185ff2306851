// Calculator: the value plug-in of a "[" parameter value. It compiles the
// text once, when the scene is compiled, into an expression tree whose
// identifiers are bound to the scene's plug-ins, and answers every value
// request with the tree's value, computed anew.
#pragma once

#include "expression.h"
#include "morvek.h"

class Calculator : public Value {
public:
    Expression* root;   // null until the compile is done
    // `text` is the value as written, from its "[" to the next blank.
    Calculator(Script* script, PlugIn* next, const char* text);
    using Value::Plug;
    float Plug() override;
    ~Calculator() override;
};

// The current token of a compile. Kinds: 0 "+", 1 "-", 2 "*", 3 "/", 4 "%",
// 5 "^", 6 "(", 7 sin, 8 cos, 9 log, 10 ")", 11 "<", 12 ">", 13 "<=",
// 14 ">=", 15 "!", 16 "|", 17 "&", 18 "=", 19 number, 20 identifier,
// 21 anything else.
struct ExpToken {
    int kind;
    float value;
    char* name;   // an identifier's text, null otherwise
};

// The state of one compile. A lookup of an identifier may build plug-ins
// whose own values compile meanwhile; each compile has its own state, so
// the outer one goes on exactly where it was.
class ExpCompile {
public:
    ExpCompile(Script* script, const char* text);
    Expression* exp_Compile();

private:
    Script* exp_Script;   // the declaration whose parameter is compiled
    const char* exp_Text; // the value after its "["
    int exp_Len;          // length of the value with its "[": the lexer reads up to its NUL
    int exp_Pos;
    ExpToken exp_Token;
    char name_text[256];  // where an identifier token's name lives

    int exp_Read();
    int exp_Lex(ExpToken* t);   // 0 when it met "]" and left the token as it was
    void exp_Next();            // releases the name, reads the next token
    void exp_Operand();         // the same after a prefix operator or "(": an operand must follow
    [[noreturn]] void exp_Strange();
    Expression* exp_Compare();
    Expression* exp_Logic();
    Expression* exp_Add();
    Expression* exp_Mul();
    Expression* exp_Primary();
};
