// somnia_compile_content CONTENT OUT: writes the compiled tree of every YAML file below CONTENT to OUT
// (the same relative path with ".tree" added), rewriting only trees that changed. A file that does not
// parse gets no tree, and the game reports its error from the text when it loads it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scene_file/compiled_tree.h"
#include "platform/scene_file/scene_file.h"
#include "platform/scene_file/yaml_parser.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: somnia_compile_content CONTENT OUT\n");
    return 2;
  }
  const fs::path content = argv[1], out = argv[2];
  int written = 0, problems = 0;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(content, error)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".yaml") continue;
    const std::string relative = fs::relative(entry.path(), content).generic_string();
    const std::string text = readAll(entry.path());
    std::string tree;
    try {
      tree = somnia::compileTree(somnia::parseYamlText(text, relative), text);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "somnia_compile_content: %s\n", e.what());
      ++problems;
      continue;
    }
    const fs::path target = somnia::compiledTreePath(out, relative);
    if (fs::exists(target) && readAll(target) == tree) continue;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << tree;
    ++written;
  }
  if (written) std::printf("somnia_compile_content: %d compiled trees written, %d files left to the text\n", written, problems);
  return 0;
}
