/*
 * Checks visiter_code, which turns the JSON text of a legal code into a slug, a version, sections
 * and articles, or into an error text with a line and a column. The first tests read back accepted
 * values, in object form and in positional array form. The others compare the wording of the
 * errors, so a changed message or a column shifted by one makes them fail. Each call stands alone,
 * with no state passed from one case to the next.
 */
#include "codes/code.h"

#include <gtest/gtest.h>

namespace ordalis::codes {
namespace {

// Unknown keys such as nom and ref are skipped, nested values included, and the known keys need no
// fixed order. Articles stay raw JSON, so the null and the bare string count too, which gives 4
// entries.
TEST(VisiterCode, FormesAcceptees) {
  auto objet = visiter_code(
      R"({"nom":"Code x","articles":[["1","a",null,"0",0],null,"x",{"k":[1,2]}],"version":"2026-01-01",)"
      R"("sections":[["A",-1],["B",0]],"slug":"x","ref":{"deep":[[[]]]}})");
  ASSERT_TRUE(objet.est_ok()) << objet.texte();
  EXPECT_EQ(objet.valeur().slug, "x");
  EXPECT_EQ(objet.valeur().version, "2026-01-01");
  ASSERT_EQ(objet.valeur().sections.size(), 2u);
  EXPECT_EQ(objet.valeur().sections[1].titre, "B");
  EXPECT_EQ(objet.valeur().sections[0].parent, -1);
  ASSERT_EQ(objet.valeur().articles.size(), 4u);
  EXPECT_EQ(objet.valeur().articles[0][1], "a");
  EXPECT_TRUE(objet.valeur().articles[1].is_null());

  // In array form the position decides the field: slug, version, sections, articles. The escapes
  // become UTF-8, the pair d83d and de00 being joined into the one character U+1F600, and blanks
  // around the document are accepted.
  auto tableau = visiter_code(" [\"s\", \"v\", [[\"t\\u00e9\\ud83d\\ude00\", 9223372036854775807]], []] \n\t");
  ASSERT_TRUE(tableau.est_ok()) << tableau.texte();
  EXPECT_EQ(tableau.valeur().slug, "s");
  EXPECT_EQ(tableau.valeur().sections[0].titre, "té\U0001F600");
  EXPECT_EQ(tableau.valeur().sections[0].parent, INT64_MAX);
}

TEST(VisiterCode, NombresGardesDansLesArticles) {
  auto code = visiter_code(R"({"slug":"s","version":"v","sections":[],"articles":[[3, 3.0, 1e0, 18446744073709551615, -4]]})");
  ASSERT_TRUE(code.est_ok()) << code.texte();
  // Numbers inside articles keep the kind they were written in: 3.0 and 1e0 stay floating point
  // although both are whole, and 18446744073709551615, too large for a signed 64-bit integer,
  // stays unsigned.
  const auto& a = code.valeur().articles[0];
  EXPECT_TRUE(a[0].is_number_integer());
  EXPECT_TRUE(a[1].is_number_float());
  EXPECT_TRUE(a[2].is_number_float());
  EXPECT_TRUE(a[3].is_number_unsigned());
  EXPECT_EQ(a[4].get<std::int64_t>(), -4);
}

TEST(VisiterCode, Fautes) {
  struct Cas { std::string texte, erreur; };
  // Columns count from 1. A wrong length is reported at the closing bracket: ["s","v",[]] has 12
  // characters, hence column 12. A number of the wrong type is reported at its first digit, so the
  // 2 of 2.0 gives column 44. Empty text gives column 0, and when slug and version are both
  // missing, slug is the one named.
  const Cas cas[] = {
      {R"(["s","v",[]])", "invalid length 3, expected struct Code with 4 elements at line 1 column 12"},
      {R"(["s","v",[],[],5])", "invalid length 5, expected struct Code with 4 elements at line 1 column 17"},
      {R"([])", "invalid length 0, expected struct Code with 4 elements at line 1 column 2"},
      {R"({"slug":"a","slug":"b","version":"v","sections":[],"articles":[]})",
       "duplicate field `slug` at line 1 column 18"},
      {"{\"slug\":\"a\",\n\"version\":\"v\",\n\"sections\":[]}", "missing field `articles` at line 3 column 14"},
      {R"({})", "missing field `slug` at line 1 column 2"},
      {R"({"articles":[],"sections":[]})", "missing field `slug` at line 1 column 29"},
      {R"({"slug":"s","version":"v","sections":[],"articles":[]} x)", "trailing characters at line 1 column 56"},
      {R"({"slug":"s","version":"v","sections":[["t",2.0]],"articles":[]})",
       "invalid type: floating point `2.0`, expected i64 at line 1 column 44"},
      {R"({"slug":"s","version":"v","sections":[["t",1e0]],"articles":[]})",
       "invalid type: floating point `1e0`, expected i64 at line 1 column 44"},
      {R"({"slug":"s","version":"v","sections":[["t",9223372036854775808]],"articles":[]})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 44"},
      {R"({"slug":"s","version":"v","sections":[["t"]],"articles":[]})",
       "invalid length 1, expected a section [title, parent] at line 1 column 43"},
      {R"({"slug":"s","version":"v","sections":[["t",1,2]],"articles":[]})",
       "invalid length 3, expected a section [title, parent] at line 1 column 47"},
      {R"({"slug":5,"version":"v","sections":[],"articles":[]})", "invalid type: number, expected a string at line 1 column 9"},
      {R"({"slug":"s","version":"v","sections":[],"articles":{}})",
       "invalid type: map, expected a sequence of articles at line 1 column 52"},
      {R"("code")", "invalid type: string, expected struct Code at line 1 column 1"},
      {R"({"slug":"s","version":"v","sections":[],"articles":[1,]})", "trailing comma at line 1 column 55"},
      {R"({"slug":"s","version":"v","sections":[],"articles":[01]})", "expected `,` or `]` at line 1 column 54"},
      {R"({"slug":"s","version":"v","sections":[],"articles":["a)", "EOF while parsing a string at line 1 column 54"},
      {"{\"slug\":\"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {R"({"slug":"\ud800","version":"v","sections":[],"articles":[]})",
       "unexpected end of hex escape at line 1 column 16"},
      {"{\"slug\":\"\xC3\x28\"}", "invalid unicode code point at line 1 column 10"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const Cas& c : cas) {
    auto r = visiter_code(c.texte);
    ASSERT_FALSE(r.est_ok()) << c.texte;
    EXPECT_EQ(r.texte(), c.erreur) << c.texte;
  }
}

TEST(VisiterCode, ImbricationBornee) {
  // The 200 nested brackets are balanced, so the refusal comes from the depth alone and not from
  // malformed text.
  std::string profond = R"({"slug":"s","version":"v","sections":[],"articles":[)" + std::string(200, '[') +
                        std::string(200, ']') + "]}";
  auto r = visiter_code(profond);
  ASSERT_FALSE(r.est_ok());
  // rfind with position 0 is a prefix test: it returns 0 when the text starts that way. The column
  // is left open, so the test does not fix the exact depth of the limit.
  EXPECT_EQ(r.texte().rfind("recursion limit exceeded at line 1 column", 0), 0u) << r.texte();
}

}  // namespace
}  // namespace ordalis::codes
