/* The grammar of macros: `#(feature|...)[fragment]`, anywhere in a text. They do not nest. */

%define api.prefix {zelmacro}
%define api.pure full
%define api.value.type {CZelqlToken}
%param {void* a_pScanner}
%parse-param {CZelqlMacroParse& parse}
%expect 0

%code requires {
#include "CZelqlMacroParse.h"
}

%code provides {
int zelmacrolex(ZELMACROSTYPE* a_pValue, void* a_pScanner);
}

%code {
// The stack never grows, so every error is a syntax error.
static void zelmacroerror(void*, CZelqlMacroParse& a_oParse, const char*)
{
    a_oParse.reportSyntaxError();
}
}

%token MACRO_START "#" O_FEATURES "(" C_FEATURES ")" OR "|" O_MACRO "[" C_MACRO "]"
%token START_ALPHABEIT "word" START_QUERY_TEXT "text"

%%

query
    : %empty
    | query "text"                                      { parse.addText($2); }
    | query macro
    ;

macro
    : "#" "(" features_list ")" "[" fragment "]"        { parse.endMacro(); }
    ;

features_list
    : "word"                                            { parse.testFeature($1); }
    | features_list "|" "word"                          { parse.testFeature($3); }
    ;

fragment
    : "text"                                            { parse.addFragment($1); }
    | fragment "text"                                   { parse.addFragment($2); }
    ;
