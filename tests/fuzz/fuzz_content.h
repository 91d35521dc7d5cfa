/*
 * Builds a temporary folder of small content files once per process and hands out its path and an
 * engine configuration rooted there. A harness either writes its input into the folder with
 * write() or loads text whose references lead to the files already in it. The folder is shared by
 * successive inputs, so a file written for one stays until it is overwritten.
 */
#pragma once
// The fuzzers' own content folder: prefabs (nested, overridden, one that includes itself, one that is not
// YAML, one that leads out of the folder), a text asset, a texture, a material and a sprite.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/engine.h"

namespace somnia::fuzz {

// Owns the directory from construction to destruction. Use it by reference: a copy's destructor
// would delete the folder under the original.
class ContentFolder {
 public:
  ContentFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "somnia-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name, and each fuzzing
    // process gets a folder of its own.
    if (!mkdtemp(pattern.data())) abort();
    root_ = pattern;
    write("notes/hello.txt", "hello");
    // The crate and its lid refer to each other by id, so neither reference can be resolved until
    // both objects exist.
    write("prefabs/crate.yaml",
          "object:\n"
          "  name: Crate\n"
          "  id: crate\n"
          "  components:\n"
          "    - type: Test_Probe\n"
          "      target: {ref: lid}\n"
          "      note: notes/hello.txt\n"
          "  children:\n"
          "    - name: Lid\n"
          "      id: lid\n"
          "      components: [{type: Test_Marker, probes: [{ref: crate}]}]\n");
    write("prefabs/shelf.yaml",
          "object:\n"
          "  name: Shelf\n"
          "  children:\n"
          "    - prefab: prefabs/crate.yaml\n"
          "      overrides: [{path: Lid, active: false, components: [{type: Test_Probe, speed: 2}]}]\n"
          "    - prefab: prefabs/crate.yaml\n"
          "      position: [1, 0, 0]\n");
    // Two shelves of two crates each: one room holds four crates, all with the same ids inside.
    write("prefabs/room.yaml",
          "object:\n"
          "  name: Room\n"
          "  components: [{type: Test_Probe, tint: [1, 0, 0], turn: [0, 90, 0]}]\n"
          "  children: [{prefab: prefabs/shelf.yaml}, {prefab: prefabs/shelf.yaml, id: second}]\n");
    for (int i = 0; i < 8; ++i)  // a chain: deep nesting within the limit
      write("prefabs/chain" + std::to_string(i) + ".yaml",
            "object:\n  name: Link" + std::to_string(i) +
                (i < 7 ? "\n  children: [{prefab: prefabs/chain" + std::to_string(i + 1) + ".yaml}]" : "") + "\n");
    write("prefabs/loop.yaml", "object:\n  name: Loop\n  children:\n    - prefab: prefabs/loop.yaml\n");
    write("prefabs/broken.yaml", "object: [\n");
    // Where links cannot be made the folder simply lacks these two files, and construction goes
    // on.
    std::error_code ignored;
    std::filesystem::create_symlink("/etc/hostname", root_ / "prefabs/outside.yaml", ignored);
    // This device never reports an end, so a reader that followed the link and read to the end
    // would not finish.
    std::filesystem::create_symlink("/dev/zero", root_ / "prefabs/zero.yaml", ignored);
    // The length is given because the bytes contain zeros, at which a plain C string would stop;
    // the 1 taken off is the closing null.
    write("textures/red.png", std::string(kRedPng, sizeof kRedPng - 1));
    write("materials/red.yaml", "shader: unlit\ncolors: {_Color: [1, 0, 0]}\ntextures: {_MainTex: ../textures/red.png}\n");
    write("sprites/red.yaml", "texture: ../textures/red.png\nrect: [0, 0, 2, 2]\npivot: [0.5, 0.5]\n");
    write("scenes/one.yaml", "objects:\n  - prefab: prefabs/room.yaml\n");
  }
  ~ContentFolder() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor. Links are
    // removed themselves, not followed.
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }
  void write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // loader opens it. An absolute path would replace root_ in the join, so relative must not
    // start with a slash.
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  // A 4 x 4 red PNG.
  static constexpr char kRedPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06\x00"
      "\x00\x00\xa9\xf1\x9e\x7e\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x19\x33\x90\x2e\x00"
      "\x00\x3c\x40\x1f\xe1\xe0\x81\x77\xb4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  std::filesystem::path root_;
};

inline ContentFolder& content() {
  static ContentFolder folder;
  return folder;
}

// A headless engine on the fuzzers' folder.
inline EngineConfig engineConfig() {
  EngineConfig config;
  config.contentRoot = content().root();
  return config;
}

}  // namespace somnia::fuzz
