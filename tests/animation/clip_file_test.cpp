/*
 * Feeds clip text to the loader and checks either the AnimationClip that comes out or the error
 * that takes its place. parseClip gets the text plus a file name, which serves error messages and
 * the fallback clip name; loadClipFile reads from disk and clipFilesIn serves a folder by relative
 * name, so their tests write real files into a TempFolder. A result is tested for success before
 * its value is used, because value() on a failed one throws. Bad input goes through one
 * parameterised test, where a BadClip row pairs a text with the place, field and message it must
 * give.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animation/test_support.h"
#include "platform/animation/clip_file.h"
#include "support/temp_folder.h"

namespace somnia {
namespace {

TEST(ClipFile, ReadsEveryPart) {
  // Both key forms are mixed in one list: the short [time, value] and the map that can also carry
  // tangents and its own interpolation. The events are written out of time order, which the checks
  // at the end rely on.
  const auto loaded = parseClip(R"(
name: door_open
length: 2
wrap: ping-pong
curves:
  - path: Hinge/Panel
    property: rotation.y
    interpolation: smooth
    keys:
      - [0, 0]
      - { time: 1, value: 45, tangent: 10 }
      - { time: 2, value: 90, in: 0, out: 5, interpolation: constant }
  - property: material._Color.a
    keys: [[0, 1]]
events:
  - { time: 1.5, method: Creak }
  - { time: 0.5, method: Volume, float: 0.25 }
  - { time: 0.5, method: Count, int: 3 }
  - { time: 2, method: Say, string: "the door opens" }
)",
                                "door.anim.yaml");
  ASSERT_TRUE(loaded) << loaded.error().describe();
  const AnimationClip& clip = loaded.value();
  EXPECT_EQ(clip.name(), "door_open");
  EXPECT_FLOAT_EQ(clip.length(), 2.0f);
  EXPECT_EQ(clip.wrapMode(), WrapMode::PingPong);

  ASSERT_EQ(clip.curves().size(), 2u);
  const ClipCurve& hinge = clip.curves()[0];
  EXPECT_EQ(hinge.property.path, "Hinge/Panel");
  EXPECT_EQ(hinge.property.target.kind, PropertyKind::Rotation);
  // Channels count from x as 0, so the y of rotation.y is 1.
  EXPECT_EQ(hinge.property.target.channel, 1);
  const auto& keys = hinge.curve.keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].interpolation, Interpolation::Smooth);  // from the curve
  EXPECT_EQ(keys[2].interpolation, Interpolation::Constant);
  // A single tangent sets both sides of a key, here 10 and 10, while in and out set one side each,
  // 0 and 5 on the last key.
  EXPECT_FLOAT_EQ(hinge.curve.inTangent(1), 10.0f);
  EXPECT_FLOAT_EQ(hinge.curve.outTangent(1), 10.0f);
  EXPECT_FLOAT_EQ(hinge.curve.inTangent(2), 0.0f);
  EXPECT_FLOAT_EQ(hinge.curve.outTangent(2), 5.0f);
  // A curve without a path is accepted and keeps an empty one.
  EXPECT_EQ(clip.curves()[1].property.path, "");
  EXPECT_EQ(clip.curves()[1].property.target.owner, "_Color");

  // The written times 1.5, 0.5, 0.5, 2 become 0.5, 0.5, 1.5, 2: Volume stays ahead of Count, and
  // Creak moves to third place. A sort that does not keep ties in order could swap the first two.
  ASSERT_EQ(clip.events().size(), 4u);  // in time order, ties as written
  EXPECT_EQ(clip.events()[0].method, "Volume");
  // std::get throws when the variant holds another type, so these lines check the kind of argument
  // as well as its value.
  EXPECT_EQ(std::get<float>(clip.events()[0].argument), 0.25f);
  EXPECT_EQ(std::get<int>(clip.events()[1].argument), 3);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(clip.events()[2].argument));
  EXPECT_EQ(std::get<std::string>(clip.events()[3].argument), "the door opens");
}

TEST(ClipFile, TakesItsNameFromTheFileWhenNoneIsGiven) {
  // The fallback name drops the folders and the whole .anim.yaml ending; cutting only the last
  // extension would leave lamp_flicker.anim.
  const auto loaded = parseClip("curves: [{property: scale.x, keys: [[0, 1]]}]", "content/anim/lamp_flicker.anim.yaml");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.value().name(), "lamp_flicker");
  EXPECT_EQ(loaded.value().wrapMode(), WrapMode::Once);
}

// One bad text and the error it must give. The text has to hold a single mistake, since only one
// error is compared.
struct BadClip {
  const char* what;
  const char* yaml;
  // Line and column both count from 1, unlike the list indexes in field, which count from 0.
  int line;
  int column;
  const char* field;
  // Only a fragment of the message, so the rest of the wording can change without touching the
  // row.
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's label; without it a
// failure would show the struct in a generic form. It has to stay in the namespace of BadClip.
void PrintTo(const BadClip& c, std::ostream* os) { *os << c.what; }

class ClipFileErrors : public ::testing::TestWithParam<BadClip> {};

TEST_P(ClipFileErrors, NameTheFilePlaceAndField) {
  const BadClip& c = GetParam();
  const auto loaded = parseClip(c.yaml, "bad.anim.yaml");
  ASSERT_FALSE(loaded) << c.what;
  const LoadError& e = loaded.error();
  EXPECT_EQ(e.file, "bad.anim.yaml");
  // The full description is added to each check, because a wrong line or column alone does not
  // tell which mistake the loader reported.
  EXPECT_EQ(e.line, c.line) << c.what << ": " << e.describe();
  EXPECT_EQ(e.column, c.column) << c.what << ": " << e.describe();
  EXPECT_EQ(e.field, c.field) << c.what << ": " << e.describe();
  EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.describe();
  // With a start of 0, rfind can match only at index 0, so this tests that the description begins
  // with file and line.
  EXPECT_EQ(e.describe().rfind("bad.anim.yaml:" + std::to_string(c.line) + ":", 0), 0u) << e.describe();
}

// A wrong value is reported where the value starts: in "wrap: bounce" that is column 7. An unknown
// field is reported at its key, so "lenght" gives column 1. A missing field has no place of its
// own and gets the start of the map that lacks it, as in the curve without a property at 2:5. A
// key out of time order is reported at its opening bracket, column 41, though the field named is
// its time.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipFileErrors,
    ::testing::Values(
        BadClip{"broken YAML", "curves: [\n  {property: position.x\n", 3, 1, "", "end of map flow"},
        BadClip{"empty file", "", 1, 1, "", "empty"},
        BadClip{"not a map", "- 1\n- 2\n", 1, 1, "", "expected a map"},
        BadClip{"misspelt field", "name: a\nlenght: 2\n", 2, 1, "lenght", "unknown field"},
        BadClip{"unknown wrap mode", "wrap: bounce\n", 1, 7, "wrap", "unknown wrap mode 'bounce'"},
        BadClip{"negative length", "length: -1\n", 1, 9, "length", "negative"},
        BadClip{"curves not a list", "curves: {property: position.x}\n", 1, 9, "curves", "expected a list"},
        BadClip{"curve without property", "curves:\n  - keys: [[0, 1]]\n", 2, 5, "curves[0].property", "missing"},
        BadClip{"unknown property", "curves:\n  - { property: position.w, keys: [[0, 1]] }\n", 2, 17,
                "curves[0].property", "unknown property 'position.w'"},
        BadClip{"path with an empty part", "curves:\n  - { path: a//b, property: scale.x, keys: [[0, 1]] }\n", 2, 13,
                "curves[0].path", "empty part"},
        BadClip{"no keys", "curves:\n  - { property: scale.x, keys: [] }\n", 2, 32, "curves[0].keys", "at least one key"},
        BadClip{"time is not a number", "curves:\n  - property: scale.x\n    keys:\n      - [0, 1]\n      - [soon, 2]\n",
                5, 10, "curves[0].keys[1].time", "expected a number, got 'soon'"},
        BadClip{"infinite value", "curves:\n  - { property: scale.x, keys: [[0, .inf]] }\n", 2, 37,
                "curves[0].keys[0].value", "finite"},
        BadClip{"short key with three numbers", "curves:\n  - { property: scale.x, keys: [[0, 1, 2]] }\n", 2, 33,
                "curves[0].keys[0]", "[time, value]"},
        BadClip{"keys out of order", "curves:\n  - { property: scale.x, keys: [[1, 0], [0.5, 1]] }\n", 2, 41,
                "curves[0].keys[1].time", "increasing time order"},
        BadClip{"unknown interpolation", "curves:\n  - { property: scale.x, interpolation: cubic, keys: [[0, 1]] }\n", 2,
                41, "curves[0].interpolation", "unknown interpolation 'cubic'"},
        BadClip{"two curves for one property",
                "curves:\n  - { property: scale.x, keys: [[0, 1]] }\n  - { property: scale.x, keys: [[0, 2]] }\n", 3, 5,
                "curves[1]", "a second curve"},
        BadClip{"tangent and in together", "curves:\n  - property: scale.x\n    keys: [{time: 0, value: 1, tangent: 1, in: 2}]\n",
                3, 41, "curves[0].keys[0].tangent", "not both"},
        BadClip{"event without method", "events:\n  - { time: 0 }\n", 2, 5, "events[0].method", "missing"},
        BadClip{"event with two arguments", "events:\n  - { time: 0, method: A, int: 1, string: b }\n", 2, 5, "events[0]",
                "at most one argument"},
        BadClip{"event int argument not whole", "events:\n  - { time: 0, method: A, int: 1.5 }\n", 2, 32,
                "events[0].int", "whole number"},
        BadClip{"event after the end", "length: 1\nevents:\n  - { time: 2, method: Late }\n", 3, 13, "events[0].time",
                "after the end"}));

TEST(ClipFile, DeepNestingIsAnErrorNotACrash) {
  // The brackets balance, so an unclosed list cannot be the reason for the error. A parser that
  // recurses once per bracket without a limit could run out of stack here and take the whole test
  // program down.
  const std::string yaml = "curves: " + std::string(5000, '[') + std::string(5000, ']') + "\n";
  const auto loaded = parseClip(yaml, "deep.anim.yaml");
  ASSERT_FALSE(loaded);
  EXPECT_GT(loaded.error().line, 0);
}

TEST(ClipFile, LoadingNamesTheFileInErrors) {
  testing::TempFolder files;
  const std::filesystem::path& folder = files.path();
  const auto bad = folder / "broken.anim.yaml";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(bad) << "wrap: loop\ncurves:\n  - { property: scale.q, keys: [[0, 1]] }\n";

  const auto broken = loadClipFile(bad);
  ASSERT_FALSE(broken);
  // Pins the layout of a description: path, line, column, field, message. Column 17 is where
  // scale.q starts.
  EXPECT_EQ(broken.error().describe().rfind(bad.string() + ":3:17: curves[0].property: unknown property", 0), 0u)
      << broken.error().describe();

  const auto missing = loadClipFile(folder / "nowhere.anim.yaml");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().describe().find("nowhere.anim.yaml: cannot open"), std::string::npos)
      << missing.error().describe();

  EXPECT_FALSE(loadClipFile(folder));  // a folder is not a clip
  // Asking a failed result for its clip throws instead of handing back an empty one.
  EXPECT_THROW((void)missing.value(), std::logic_error);
}

TEST(ClipFolder, ReadsEachFileOnceAndReportsBadOnes) {
  testing::TempFolder files;
  const std::filesystem::path& folder = files.path();
  std::filesystem::create_directories(folder / "door");
  std::ofstream(folder / "door" / "open.anim.yaml") << "curves: [{property: rotation.y, keys: [[0, 0], [1, 90]]}]\n";
  std::ofstream(folder / "bad.anim.yaml") << "wrap: sideways\n";

  testing::WarningLog warnings;
  // The returned source is called with a name relative to the folder; problems go to the sink, and
  // the caller just gets null.
  const ClipSource clips = clipFilesIn(folder, warnings.sink());
  const auto first = clips("door/open.anim.yaml");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "open");
  // Compares the pointers, not the contents: the second request must return the clip already
  // loaded.
  EXPECT_EQ(clips("door/open.anim.yaml"), first);

  EXPECT_EQ(clips("bad.anim.yaml"), nullptr);
  // Asked for twice so that the count below shows the failure is reported once, not once per
  // request.
  EXPECT_EQ(clips("bad.anim.yaml"), nullptr);
  ASSERT_EQ(warnings.lines.size(), 1u);
  EXPECT_TRUE(warnings.mentions("bad.anim.yaml:1:7: wrap: unknown wrap mode 'sideways'"));
}

}  // namespace
}  // namespace somnia
