/*
 * Checks the step from YAML text to node tree, and the compiled form of such a tree. The parser
 * tests look at node kinds, quoting, line and column marks, alias copies and the errors for text
 * that is refused. The last test parses a text, compiles the tree together with that text and
 * reads it back: the same text must give an equal tree, a changed text or a shortened tree must
 * give none.
 */
#include "platform/scene_file/yaml_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene_file/compiled_tree.h"
#include "platform/scene_file/scene_file.h"

namespace somnia {
namespace {

std::string errorOf(const std::string& text) {
  try {
    parseYamlText(text, "test.yaml");
  } catch (const SceneFileError& e) {
    // The cast makes the compiler look up what() in std::exception, whatever SceneFileError
    // declares under that name.
    return static_cast<const std::exception&>(e).what();
  }
  return "no error";
}

TEST(YamlParser, KindsMarksAndQuotes) {
  SceneNode root = parseYamlText(
      "objects:\n"
      "  - name: \"Lamp\"\n"
      "    position: [1, 2.5, -3]\n"
      "    note: 'null'\n"
      "    empty:\n"
      "    tilde: ~\n"
      "    text: |\n"
      "      two\n"
      "      lines\n",
      "test.yaml");
  ASSERT_TRUE(root.isMap());
  EXPECT_EQ(root.keys()[0].text(), "objects");
  const SceneNode& lamp = root["objects"][0];
  ASSERT_TRUE(lamp.isMap());
  EXPECT_EQ(lamp.mark().line, 2);
  // A map is marked at its first key and not at the dash, so this one starts at column 5. A quoted
  // value is marked at its opening quote, hence column 11 for "Lamp".
  EXPECT_EQ(lamp.mark().column, 5);
  EXPECT_EQ(lamp["name"].text(), "Lamp");
  EXPECT_TRUE(lamp["name"].quoted());
  EXPECT_EQ(lamp["name"].mark().column, 11);
  const SceneNode& position = lamp["position"];
  ASSERT_TRUE(position.isSequence());
  ASSERT_EQ(position.size(), 3u);
  EXPECT_EQ(position[1].text(), "2.5");
  EXPECT_FALSE(position[1].quoted());
  EXPECT_EQ(position.mark().line, 3);
  EXPECT_EQ(position.mark().column, 15);
  EXPECT_EQ(position[2].mark().column, 24);
  EXPECT_TRUE(lamp["note"].isScalar()) << "a quoted null is text";
  // A key without a value and a ~ both read as null, yet both are present. A key that isn't there
  // gives an undefined node instead, as the last check shows.
  EXPECT_TRUE(lamp["empty"].isNull());
  EXPECT_TRUE(lamp["tilde"].isNull());
  EXPECT_EQ(lamp["text"].text(), "two\nlines\n");
  EXPECT_EQ(lamp.keys()[2].text(), "note") << "keys in file order";
  EXPECT_FALSE(lamp["missing"].isDefined());
}

TEST(YamlParser, EmptyTextsAndLaterDocuments) {
  EXPECT_TRUE(parseYamlText("", "test.yaml").isNull());
  EXPECT_TRUE(parseYamlText("# only a comment\n", "test.yaml").isNull());
  // The node returned is the first document, so a is found at its top level even though another
  // document follows.
  EXPECT_EQ(parseYamlText("a: 1\n---\nb: 2\n", "test.yaml")["a"].text(), "1");
}

TEST(YamlParser, AliasesAreCopiesWithinLimits) {
  SceneNode root = parseYamlText("base: &b {x: 1, y: [2]}\nagain: *b\nword: &w hello\necho: *w\n", "test.yaml");
  EXPECT_EQ(root["again"]["y"][0].text(), "2");
  EXPECT_EQ(root["echo"].text(), "hello");

  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // l0 has ten letters and each level ten times as many as the one before, so l9 would stand for
  // 10^10 letters in a text of ten lines.
  std::string bomb = "l0: &l0 [a, b, c, d, e, f, g, h, i, j]\n";
  for (int level = 1; level <= 9; ++level) {
    bomb += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [";
    for (int i = 0; i < 10; ++i) bomb += (i ? ", *l" : "*l") + std::to_string(level - 1);
    bomb += "]\n";
  }
  // For the unknown anchor only the file and line are fixed; the column and wording may change
  // without breaking the case.
  const Case cases[] = {
      {"alias inside its anchor", "objects: &o\n  - children: *o\n",
       "test.yaml:2:15: the alias *o stands inside the node it names"},
      {"unknown anchor", "a: *nowhere\n", "test.yaml:1:"},
      {"expansion without end", bomb, "aliases expand the document to more than 1000000 nodes"},
  };
  for (const Case& c : cases) EXPECT_THAT(errorOf(c.text), ::testing::HasSubstr(c.error)) << c.what;
}

TEST(YamlParser, SyntaxErrorsNameTheFileLineAndColumn) {
  EXPECT_THAT(errorOf("objects:\n  - name: [unclosed\n"), ::testing::StartsWith("test.yaml:3:1: flow sequence without a closing bracket"));
  EXPECT_THAT(errorOf("a: 1\n b: 2\n"), ::testing::StartsWith("test.yaml:1:4: "));
  EXPECT_THAT(errorOf("a: [1, 2\nb: 3\n"), ::testing::MatchesRegex("test\\.yaml:[0-9]+:[0-9]+: .+"));
  EXPECT_THAT(errorOf("{a: 1}: 2\n"), ::testing::HasSubstr("a key must be plain text"));
  // 0xCC opens a two-byte sequence and y can't be its second byte. Column 7 is the 0xCC byte
  // itself, after the six characters before it.
  EXPECT_EQ(errorOf("a: 1\nb: pre\xcc" "yap\n"), "test.yaml:2:7: the text is not UTF-8");
  EXPECT_THAT(errorOf("%YAML 1.2\n---\na: 1\n"), ::testing::StartsWith("test.yaml:1:1: YAML directives are not read here"));
  EXPECT_EQ(errorOf("a: b\x01\n"), "test.yaml:1:5: a control character (0x01) in the text");
  EXPECT_EQ(errorOf("name: \"caf\xc3\xa9\"\n"), "no error") << "UTF-8 is fine";
}

}  // namespace
}  // namespace somnia

namespace somnia {
namespace {

// Compares node by node, depth first. Sizes and key counts are compared before the loops, so the
// indexes stay within both trees. Keys are compared in order, so a map with two keys swapped
// counts as different.
bool sameTree(const SceneNode& a, const SceneNode& b) {
  if (a.kind() != b.kind() || a.text() != b.text() || a.quoted() != b.quoted() || a.mark().line != b.mark().line ||
      a.mark().column != b.mark().column || a.size() != b.size() || a.keys().size() != b.keys().size())
    return false;
  for (std::size_t i = 0; i < a.keys().size(); ++i)
    if (!sameTree(a.keys()[i], b.keys()[i])) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameTree(a[i], b[i])) return false;
  return true;
}

TEST(CompiledTree, StandsInForItsOwnTextOnly) {
  const std::string text = "objects:\n  - name: 'Lamp'\n    position: [1, 2, 3]\n    empty:\n    note: |\n      long text\n";
  const SceneNode parsed = parseYamlText(text, "a.yaml");
  const std::string tree = compileTree(parsed, text);
  auto back = readCompiledTree(tree, text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(sameTree(*back, parsed)) << "kinds, texts, quotes and marks survive";

  std::string edited = text;
  // Offset 20 is the L of Lamp. The edit keeps the length, so comparing lengths alone would not
  // tell the two texts apart.
  edited[20] = 'X';
  EXPECT_FALSE(readCompiledTree(tree, edited)) << "a tree of another text is not used";
  // The cuts run from an empty tree to one that lacks only its last byte, and each must give no
  // tree.
  for (std::size_t cut : {std::size_t(0), std::size_t(12), tree.size() / 2, tree.size() - 1})
    EXPECT_FALSE(readCompiledTree(tree.substr(0, cut), text)) << "cut at " << cut;
  std::string garbled = tree;
  // Damage inside a tree of full length only has to pass without an exception; whether a tree
  // comes back is left open.
  garbled[30] = static_cast<char>(0x7f);
  garbled[31] = static_cast<char>(0xff);
  EXPECT_NO_THROW(readCompiledTree(garbled, text));
}

}  // namespace
}  // namespace somnia
