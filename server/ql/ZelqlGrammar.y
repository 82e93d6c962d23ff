/* The grammar of ZELQL, and of a result-set expression, which is a select list on its own.
   docs/zelql.md teaches both by example. */

%define api.prefix {zelql}
%define api.pure full
%define api.value.type union
%define parse.error custom
%param {void* a_pScanner}
%parse-param {CZelqlQueryParse& parse}

/* No operator has a precedence. Where a text can be grouped in two ways the parser shifts, so OR, AND and UNION group
   from the right, and NOT covers all that follows it. These are the conflicts: NOT, OR and AND before OR or AND, and
   both unions before UNION. */
%expect 8

%code requires {
#include "CZelqlQueryParse.h"
}

%code provides {
int zelqllex(ZELQLSTYPE* a_pValue, void* a_pScanner);
}

%code {
#include "base/Text.h"

// The most states that may be pending. It bounds the depth of every condition and union.
#define YYMAXDEPTH 10000

using Node = CZelqlConditionNode;

// Syntax errors go to yyreport_syntax_error, which leaves this one.
static void zelqlerror(void*, CZelqlQueryParse& a_oParse, const char*)
{
    a_oParse.reportStackOverflow();
}
}

%token SELECT "SELECT" FROM "FROM" AS "AS" WHERE "WHERE" CODE "CODE" QUERY "QUERY" COUNT "COUNT(*)"
%token ARRAY "ARRAY" ORDERED_ARRAY "O_ARRAY" UNION "UNION" ALL "ALL"
%token ORDER "ORDER" GROUP "GROUP" BY "BY" ASC "ASC" DESC "DESC" LIMIT "LIMIT" OFFSET "OFFSET"
%token LOGICAL_OR "OR" LOGICAL_AND "AND" NOT "NOT" LIKE "LIKE" IN_OP "IN"
%token LESS_THEN "<" MORE_THEN ">" EQUAL "=" DIFFERENT "<>"
%token COMMA "," O_PAR "(" C_PAR ")" DOLLAR "$" ASTERISK "*" COLON ":" HIPHEN "-"

%token <CZelqlToken> START_ALPHABEIT "word"             /* name, 10          */
%token <CZelqlToken> REFERENCE_START_ALPHABEIT "@word"  /* @owner, a\@owner  */
%token <CZelqlToken> FIELD_PATH_START_ALPHABEIT "a\\b"  /* a\b, @owner\name  */
%token <CZelqlToken> QUOTED_STRING "'text'"             /* with its quotes   */

/* The scanner opens a result-set expression with this token. */
%token RESULT_SET_EXPRESSION
/* Tokens that no production takes. */
%token BRACKET CLASS_DEFINITION

%type <IZelQueryDefinition*> limit_query order_by_query compound_query simple_query
%type <CZelqlToken> table_name ref_indicator code_query guid_or_progid path plain_path comparison_element name
%type <CZelqlColumnType> type array_type
%type <CZelqlConditionNode*> condition input_var value_list
%type <CZelqlConditionNode::EAction> comparison

%%

expr
    : limit_query                                       { parse.setResult($1); }
    | RESULT_SET_EXPRESSION result_set_elements
    | error                                             /* reads on to the end, for the scanner's messages */
    ;

/* Statements */

limit_query
    : order_by_query
    | order_by_query "LIMIT" "word"                     { $$ = parse.limit($1, $3, nullptr); }
    | order_by_query "LIMIT" "word" "OFFSET" "word"     { $$ = parse.limit($1, $3, &$5); }
    | order_by_query "LIMIT" "word" "," "word"          { $$ = parse.limit($1, $5, &$3); }
    ;

order_by_query
    : compound_query
    | compound_query "ORDER" "BY" order_by_list         { $$ = parse.order($1); }
    ;

compound_query
    : simple_query
    | compound_query "UNION" "ALL" compound_query       { $$ = parse.unionAll($1, $4); }
    | compound_query "UNION" compound_query             { $$ = nullptr; parse.reportError("UNION is not supported"); }
    ;

/* A SELECT is made once it is complete, and filled in the order of its clauses. */
simple_query
    : "SELECT" result_set table_name                        { $$ = parse.selectFromTable(nullptr, $3, nullptr); }
    | "SELECT" result_set table_name group_by               { $$ = parse.selectFromTable(nullptr, $3, nullptr); }
    | "SELECT" result_set table_name "WHERE" condition      { $$ = parse.selectFromTable(nullptr, $3, $5); }
    | "SELECT" result_set table_name group_by "WHERE" condition
                                                            { $$ = parse.selectFromTable(nullptr, $3, $6); }
    | "SELECT" result_set code_query                        { $$ = parse.selectFromCode(nullptr, $3); }
    | "SELECT" "*" ref_indicator table_name                 { $$ = parse.selectFromTable(&$3, $4, nullptr); }
    | "SELECT" "*" ref_indicator table_name "WHERE" condition
                                                            { $$ = parse.selectFromTable(&$3, $4, $6); }
    | "SELECT" "*" ref_indicator code_query                 { $$ = parse.selectFromCode(&$3, $4); }
    ;

table_name
    : "FROM" "word"                                         { $$ = $2; }
    ;

ref_indicator
    : "AS" "word"                                           { $$ = $2; }
    ;

code_query
    : "FROM" "CODE" "QUERY" guid_or_progid                  { $$ = $4; }
    ;

guid_or_progid
    : "word"
    | "word" "-" "word" "-" "word" "-" "word" "-" "word"
        {
            $$ = parse.keep(vxJoin({$1.text(), $3.text(), $5.text(), $7.text(), $9.text()}, "-"));
        }
    ;

group_by
    : "GROUP" "BY" group_by_list
    ;

/* Columns */

result_set
    : result_set_elements
    | count
    | count "," result_set_elements
    ;

count
    : "COUNT(*)"                                        { parse.addCountColumn(); }
    ;

result_set_elements
    : result_set_element
    | result_set_elements "," result_set_element
    ;

result_set_element
    : path                                              { parse.addColumn($1, nullptr, nullptr); }
    | path "AS" "word"                                  { parse.addColumn($1, &$3, nullptr); }
    | path "AS" "word" ":" type                         { parse.addColumn($1, &$3, &$5); }
    | plain_path ":" type                               { parse.addColumn($1, nullptr, &$3); }
    | "@word" ":" array_type                            { parse.addColumn($1, nullptr, &$3); }
    ;

path
    : plain_path
    | "@word"
    ;

plain_path
    : "word"
    | "a\\b"
    ;

type
    : "word"                                            { $$ = {$1, false, false}; }
    | array_type
    ;

array_type
    : "ARRAY" "<" "word" ">"                            { $$ = {$3, true, false}; }
    | "O_ARRAY" "<" "word" ">"                          { $$ = {$3, true, true}; }
    ;

/* Conditions */

condition
    : comparison_element comparison comparison_element  { $$ = parse.node($1, $2, $3); }
    | comparison_element comparison input_var           { $$ = parse.node($1, $2, $3); }
    | comparison_element "<>" comparison_element        { $$ = parse.different($1, $3); }
    | comparison_element "<>" input_var                 { $$ = parse.different($1, $3); }
    | comparison_element "LIKE" comparison_element      { $$ = parse.node($1, Node::LIKE, $3); }
    | comparison_element "IN" "(" value_list ")"        { $$ = parse.node($1, Node::IN, $4); }
    | comparison_element "NOT" "IN" "(" value_list ")"  { $$ = parse.node(Node::NOT, parse.node($1, Node::IN, $5)); }
    | "(" condition ")"                                 { $$ = parse.node(Node::PARS, $2); }
    | "NOT" comparison_element                          { $$ = parse.node(Node::NOT, $2); }
    | "NOT" condition                                   { $$ = parse.node(Node::NOT, $2); }
    | condition "OR" condition                          { $$ = parse.node($1, Node::OR, $3); }
    | condition "AND" condition                         { $$ = parse.node($1, Node::AND, $3); }
    ;

comparison
    : "<"                                               { $$ = Node::LESS; }
    | ">"                                               { $$ = Node::MORE; }
    | "="                                               { $$ = Node::EQUAL; }
    ;

comparison_element
    : "'text'"
    | "a\\b"
    | name
    ;

input_var
    : "$" "word"                                        { $$ = parse.node($2); }
    | "$" "word" "(" "word" ")"                         { $$ = parse.node($2, $4); }
    ;

value_list
    : %empty                                            { $$ = parse.node(Node::VALUE_LIST); }
    | "'text'"                                          { $$ = parse.node(Node::VALUE_LIST); $$->addLiteral($1); }
    | input_var                                         { $$ = parse.node(Node::VALUE_LIST); $$->addItem($1); }
    | value_list "," "'text'"                           { $$ = $1; $$->addLiteral($3); }
    | value_list "," input_var                          { $$ = $1; $$->addItem($3); }
    ;

/* Order and groups */

order_by_list
    : order_by_element
    | order_by_list "," order_by_element
    ;

order_by_element
    : name                                              { parse.addOrderBy($1, true); }
    | name "ASC"                                        { parse.addOrderBy($1, true); }
    | name "DESC"                                       { parse.addOrderBy($1, false); }
    ;

group_by_list
    : name                                              { parse.addGroupBy($1); }
    | group_by_list "," name                            { parse.addGroupBy($3); }
    ;

name
    : "word"                                            { $$ = parse.replaceThisWithName($1); }
    | "@word"                                           { $$ = parse.replaceThisWithName($1); }
    ;

%%

static int yyreport_syntax_error(const yypcontext_t*, void*, CZelqlQueryParse& a_oParse)
{
    a_oParse.reportSyntaxError();
    return 0;
}
