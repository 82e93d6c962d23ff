// The grammar of both forms of a condition. The scanner gives their operators the same tokens.

%require "3.8"
%language "c++"
%define api.namespace {novix::engine}
%define api.parser.class {ConditionParser}
%define api.prefix {condition_}
%define api.token.constructor
%define api.value.type variant
%define api.value.automove
%define parse.error detailed

%param {ConditionScan& scan}

%code requires {
#include "db/engine/Condition.h"

namespace novix::engine
{
/// What a parser reads from, a scanner of the text, and what it makes of it.
struct ConditionScan
{
    void* scanner = nullptr;
    Condition result;
};
} // namespace novix::engine
}

%code provides {
novix::engine::ConditionParser::symbol_type condition_lex(novix::engine::ConditionScan& scan);
}

%code {
#include "db/engine/Failure.h"

using Kind = novix::engine::Condition::Kind;
}

%token END 0 "end of text"
%token AND "AND" OR "OR" NOT "NOT" IN "IN" ESCAPE "ESCAPE"
%token LESS "<" MORE ">" EQUAL "=" COMMA "," OPEN "(" CLOSE ")" OPEN_LIST "{" CLOSE_LIST "}"
%token <Operand> OPERAND "name or value"

%nterm <Condition> condition comparison
%nterm <std::vector<Operand>> list values some_values

%left OR
%left AND
%precedence NOT

%%

text:
    condition                       { scan.result = $1; }
;

condition:
    condition OR condition          { $$ = Condition::join(Kind::Or, $1, $3); }
|   condition AND condition         { $$ = Condition::join(Kind::And, $1, $3); }
|   NOT condition                   { $$ = Condition::negate($2); }
|   "(" condition ")"               { $$ = $2; }
|   comparison                      { $$ = $1; }
;

comparison:
    OPERAND                         { $$ = {Kind::IsTrue, $1}; }
|   OPERAND "<" OPERAND             { $$ = {Kind::Less, $1, {$3}}; }
|   OPERAND ">" OPERAND             { $$ = {Kind::More, $1, {$3}}; }
|   OPERAND "=" OPERAND             { $$ = {Kind::Equal, $1, {$3}}; }
|   OPERAND "=" OPERAND ESCAPE      { $$ = {Kind::EqualEscaped, $1, {$3}}; }
|   OPERAND "=" list                { $$ = {Kind::In, $1, $3}; }
|   OPERAND IN list                 { $$ = {Kind::In, $1, $3}; }
;

list:
    "{" values "}"                  { $$ = $2; }
|   "(" values ")"                  { $$ = $2; }
;

values:
    %empty                          { $$ = {}; }
|   some_values                     { $$ = $1; }
;

some_values:
    OPERAND                         { $$.push_back($1); }
|   some_values "," OPERAND         { $$ = $1; $$.push_back($3); }
;

%%

void novix::engine::ConditionParser::error(const std::string& message)
{
    fail(NOVI_E_BAD_CONDITION, "The condition does not parse: %s", message);
}
