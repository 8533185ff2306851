// Expression trees of "[" parameter values: a Calculator owns one and asks
// its root for a value at every request. Values are floats; Power asks its
// right operand first, Or and And may skip theirs, comparisons with a NaN
// operand give 1 (Equal gives 0), and every float-to-int step truncates.
#pragma once

class PlugIn;
class Script;

class Expression {
public:
    virtual ~Expression() {}
    virtual float Eval() = 0;
};

class Unary : public Expression {
public:
    Expression* operand;
    explicit Unary(Expression* operand) : operand(operand) {}
    ~Unary() override;
};

class Binary : public Expression {
public:
    Expression* left;
    Expression* right;
    Binary(Expression* left, Expression* right) : left(left), right(right) {}
    ~Binary() override;
};

class Const : public Expression {
public:
    float value;
    explicit Const(float value) : value(value) {}
    float Eval() override;
};

// A label of the scene, bound when the expression is compiled: the plug-in is
// asked for its value at every evaluation and belongs to its declaration.
class Ident : public Expression {
public:
    PlugIn* plugin;
    Ident(Script* compiling, const char* name);
    float Eval() override;
};

class UnMinus : public Unary {
public:
    using Unary::Unary;
    float Eval() override;
};

class Not : public Unary {
public:
    using Unary::Unary;
    float Eval() override;
};

class Sinus : public Unary {
public:
    using Unary::Unary;
    float Eval() override;
};

class Cosinus : public Unary {
public:
    using Unary::Unary;
    float Eval() override;
};

class Logarithm : public Unary {
public:
    using Unary::Unary;
    float Eval() override;
};

class Plus : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Minus : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Multiply : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Divide : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Modulo : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Power : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Less : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class High : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class LEqual : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class HEqual : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Equal : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class Or : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};

class And : public Binary {
public:
    using Binary::Binary;
    float Eval() override;
};
